#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "duoframe/engine.h"
#include "photo_like.h"

namespace duoframe {
namespace {

// The colour a frame shows at pixel (x, y), read back from the image bytes.
int ShownColour(const IfliImageBytes& image, int frame, int x, int y) {
  const int cx = x / 4, cy = y / 8, line = y % 8, base = frame * 0x4000;
  const int screen = image[base + 0x400 * line + 40 * cy + cx];
  const int bits = image[base + 0x2000 + 320 * cy + 8 * cx + line] >> (6 - 2 * (x % 4)) & 3;
  switch (bits) {
    case 1:
      return screen >> 4;
    case 2:
      return screen & 15;
    case 3:
      return image[0x8000 + 40 * cy + cx] & 15;
    default:
      return 0;
  }
}

bool Written(int offset) {
  if (offset >= 0x8000) return offset < 0x8000 + 1000;
  const int inBank = offset % 0x4000;
  return inBank >= 0x2000 ? inBank < 0x2000 + 8000 : inBank % 0x400 < 1000;
}

float Luminance(int colour) {
  const auto linear = [](int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const PaletteEntry& e = C64Palette[colour];
  return static_cast<float>(0.2126 * linear(e.red) + 0.7152 * linear(e.green) +
                            0.0722 * linear(e.blue));
}

// Mean over the picture of the luminance difference between the two frames,
// each hires column, after a slight blur (binomial, 5 taps each way): the
// difference the eye sees flicker.
double Flicker(const Engine& engine) {
  std::vector<double> difference(kPixelCount), pass(kPixelCount);
  for (int y = 0; y < 200; ++y) {
    for (int c = 1; c < 320; ++c) {
      difference[y * 320 + c] = Luminance(engine.FrameMapA[y * 160 + c / 2]) -
                                Luminance(engine.FrameMapB[y * 160 + (c - 1) / 2]);
    }
  }
  constexpr double kTaps[5] = {1 / 16.0, 4 / 16.0, 6 / 16.0, 4 / 16.0, 1 / 16.0};
  for (int y = 0; y < 200; ++y) {
    for (int x = 2; x < 318; ++x) {
      double s = 0;
      for (int k = 0; k < 5; ++k) s += kTaps[k] * difference[y * 320 + x + k - 2];
      pass[y * 320 + x] = s;
    }
  }
  double sum = 0;
  for (int y = 2; y < 198; ++y) {
    for (int x = 2; x < 318; ++x) {
      double s = 0;
      for (int k = 0; k < 5; ++k) s += kTaps[k] * pass[(y + k - 2) * 320 + x];
      sum += std::fabs(s);
    }
  }
  return sum / (196 * 316);
}

TEST(Interlace, ImageShowsThePlannedFramesForEverySetting) {
  const auto picture = PhotoLike();
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  for (const ConvertSettings& settings : {
           ConvertSettings{ConversionMode::Interlace, 0, 0, 0, 0},
           ConvertSettings{ConversionMode::Interlace, 0, 0, 0, kDefaultFlickerWeight},
           ConvertSettings{ConversionMode::Interlace, 40, -30, 15, kMaxFlickerWeight},
           ConvertSettings{ConversionMode::Interlace, -100, 100, -100, 50},
       }) {
    SCOPED_TRACE(settings.flickerWeight);
    engine->Convert(*picture, settings, *preview);
    const IfliImageBytes& image = engine->IfliImage;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 160; ++x) {
        const int k = y * 160 + x;
        ASSERT_EQ(ShownColour(image, 0, x, y), engine->FrameMapA[k]) << x << "," << y;
        ASSERT_EQ(ShownColour(image, 1, x, y), engine->FrameMapB[k]) << x << "," << y;
        ASSERT_EQ(engine->IndexMap[y * 320 + 2 * x], engine->FrameMapA[k]);
        ASSERT_EQ(engine->IndexMap[y * 320 + 2 * x + 1], engine->FrameMapB[k]);
        if (x < 12 || y < 8 || y >= 192) {
          ASSERT_EQ(engine->FrameMapA[k], 0) << x << "," << y;
          ASSERT_EQ(engine->FrameMapB[k], 0) << x << "," << y;
        }
      }
    }
    for (int i = 0; i < kCellCount; ++i) {
      ASSERT_EQ(image[0x8000 + i], engine->CellColorMap[i]);
      ASSERT_LT(engine->CellColorMap[i], 16);
    }
    for (int i = 0; i < kPixelCount; ++i) {
      const PaletteEntry& e = C64Palette[engine->IndexMap[i]];
      ASSERT_EQ(engine->ReadSourcePixel(i, 0), MakePixel(e.red, e.green, e.blue));
    }
    for (int offset = 0; offset < static_cast<int>(kIfliImageSize); ++offset) {
      if (!Written(offset)) {
        ASSERT_EQ(image[offset], 0) << offset;
      }
    }
  }
}

TEST(Interlace, SameInputGivesTheSameBytes) {
  const auto picture = PhotoLike();
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  const ConvertSettings settings{ConversionMode::Interlace, 10, 0, -10, 30};
  engine->Convert(*picture, settings, *preview);
  const auto first = std::make_unique<IfliImageBytes>(engine->IfliImage);
  const auto firstPreview = std::make_unique<Picture>(*preview);
  auto other = std::make_unique<Picture>();
  other->fill(0x336699);
  engine->Convert(*other, settings, *preview);
  engine->Convert(*picture, settings, *preview);
  EXPECT_EQ(engine->IfliImage, *first);
  EXPECT_EQ(*preview, *firstPreview);
}

TEST(Interlace, PaletteColourPictureIsShownExactly) {
  auto picture = std::make_unique<Picture>();
  const PaletteEntry& cyan = C64Palette[3];
  picture->fill(MakePixel(cyan.red, cyan.green, cyan.blue));
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  engine->Convert(*picture, {ConversionMode::Interlace, 0, 0, 0, 0}, *preview);
  // Next to the blanked border the blend is darker (the border's black frame
  // B pixel covers the first picture column), which the planner may make up
  // for in the first few pixels.
  for (int y = 12; y < 188; ++y) {
    for (int x = 16; x < 160; ++x) {
      ASSERT_EQ(engine->FrameMapA[y * 160 + x], 3) << x << "," << y;
      ASSERT_EQ(engine->FrameMapB[y * 160 + x], 3) << x << "," << y;
    }
  }
}

TEST(Interlace, FlickerWeightLowersTheDifferenceBetweenFrames) {
  const auto picture = PhotoLike();
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  engine->Convert(*picture, {ConversionMode::Interlace, 0, 0, 0, 0}, *preview);
  const double free = Flicker(*engine);
  engine->Convert(*picture, {ConversionMode::Interlace, 0, 0, 0, kMaxFlickerWeight}, *preview);
  const double damped = Flicker(*engine);
  EXPECT_LT(damped, 0.5 * free);
}

TEST(Interlace, OffsetsShiftTheSourceBeforePlanning) {
  auto picture = std::make_unique<Picture>();
  picture->fill(MakePixel(100, 100, 100));
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  const auto meanRedMinusBlue = [&](int offsetRed) {
    engine->Convert(*picture, {ConversionMode::Interlace, offsetRed, 0, 0, kDefaultFlickerWeight},
                    *preview);
    double sum = 0;
    for (int y = 8; y < 192; ++y) {
      for (int x = 24; x < 320; ++x) {
        const PixelWord p = (*preview)[y * 320 + x];
        sum += static_cast<int>(RedOf(p)) - static_cast<int>(BlueOf(p));
      }
    }
    return sum / (184 * 296);
  };
  EXPECT_NEAR(meanRedMinusBlue(0), 0, 12);
  EXPECT_GT(meanRedMinusBlue(80), 40);
}

}  // namespace
}  // namespace duoframe
