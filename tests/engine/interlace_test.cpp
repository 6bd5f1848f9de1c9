#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <memory>
#include <tuple>

#include "duoframe/color.h"
#include "duoframe/display.h"
#include "duoframe/measures.h"
#include "engine_probe.h"
#include "photo_like.h"

namespace duoframe {
namespace {

struct Shown {
  std::unique_ptr<Picture> frameA = std::make_unique<Picture>();
  std::unique_ptr<Picture> frameB = std::make_unique<Picture>();
};

// The two frames a C64 shows for the engine's image.
Shown Show(const Engine& engine) {
  Shown shown;
  RenderC64Frames(Probe(engine).ImageBuffer(), kStandardPalette, *shown.frameA, *shown.frameB);
  return shown;
}

QualityFigures Measure(const Picture& source, const Engine& engine) {
  const Shown shown = Show(engine);
  return MeasureQuality(source, *shown.frameA, *shown.frameB);
}

const Picture& Photo() {
  static const auto picture = PhotoLike();
  return *picture;
}

// The photo converted by an engine of its own, once per setting and test
// program: an interlace conversion is the slowest step of these tests (the
// more so under the sanitizers), and most tests only look at its result.
struct Converted {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  std::unique_ptr<Picture> preview = std::make_unique<Picture>();
  bool done = false;
};

const Converted& ConvertedPhoto(const ConvertSettings& settings) {
  static std::map<std::tuple<ConversionMode, int, int, int, int>, Converted> cache;
  Converted& converted = cache[{settings.mode, settings.offsetRed, settings.offsetGreen,
                                settings.offsetBlue, settings.flickerWeight}];
  if (!converted.done) {
    converted.engine->Convert(Photo(), settings, *converted.preview);
    converted.done = true;
  }
  return converted;
}

TEST(Interlace, ImageShowsThePlannedFramesForEverySetting) {
  for (const ConvertSettings& settings : {
           ConvertSettings{ConversionMode::kInterlace, 0, 0, 0, 0},
           ConvertSettings{ConversionMode::kInterlace, 0, 0, 0, kDefaultFlickerWeight},
           ConvertSettings{ConversionMode::kInterlace, 40, -30, 15, kMaxFlickerWeight},
           ConvertSettings{ConversionMode::kInterlace, -100, 100, -100, 50},
       }) {
    SCOPED_TRACE(settings.flickerWeight);
    const Engine* engine = ConvertedPhoto(settings).engine.get();
    const IfliImageBytes& image = Probe(*engine).ImageBuffer();
    const Shown shown = Show(*engine);
    const Palette palette = kStandardPalette;
    for (int y = kQualityFirstRow; y <= kQualityLastRow; ++y) {
      for (int c = kQualityFirstColumn; c <= kQualityLastColumn; ++c) {
        ASSERT_EQ((*shown.frameA)[y * 320 + c],
                  palette[Probe(*engine).FrameMapA()[y * 160 + c / 2]])
            << c << "," << y;
        ASSERT_EQ((*shown.frameB)[y * 320 + c],
                  palette[Probe(*engine).FrameMapB()[y * 160 + (c - 1) / 2]])
            << c << "," << y;
      }
    }
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 160; ++x) {
        const int k = y * 160 + x;
        ASSERT_EQ(Probe(*engine).IndexMap()[y * 320 + 2 * x], Probe(*engine).FrameMapA()[k]);
        ASSERT_EQ(Probe(*engine).IndexMap()[y * 320 + 2 * x + 1], Probe(*engine).FrameMapB()[k]);
        if (2 * x < kBlankColumns || y < kBlankRows || y >= kPictureHeight - kBlankRows) {
          ASSERT_EQ(Probe(*engine).FrameMapA()[k], 0) << x << "," << y;
          ASSERT_EQ(Probe(*engine).FrameMapB()[k], 0) << x << "," << y;
        }
      }
    }
    for (int i = 0; i < kCellCount; ++i) {
      ASSERT_EQ(image[ColorRamOffset(i)], Probe(*engine).CellColorMap()[i]);
      ASSERT_LT(Probe(*engine).CellColorMap()[i], 16);
    }
    // The preview frames show the planned colours: frame A the even
    // columns, frame B the odd ones.
    for (int i = 0; i < kPixelCount; ++i) {
      const Picture& shown =
          i % 2 == 0 ? Probe(*engine).PreviewFrameA() : Probe(*engine).PreviewFrameB();
      ASSERT_EQ(shown[i], kStandardPalette[Probe(*engine).IndexMap()[i]]) << i;
    }
    for (int offset = 0; offset < static_cast<int>(kIfliImageSize); ++offset) {
      if (!!IsIfliPadding(offset)) {
        ASSERT_EQ(image[offset], 0) << offset;
      }
    }
  }
}

TEST(Interlace, SameInputGivesTheSameBytes) {
  // An engine that has converted another picture before gives the bytes of a
  // fresh one.
  const ConvertSettings settings{ConversionMode::kInterlace, 10, 0, -10, 30};
  const Converted& first = ConvertedPhoto(settings);
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  auto other = std::make_unique<Picture>();
  other->fill(0x336699);
  engine->Convert(*other, settings, *preview);
  engine->Convert(Photo(), settings, *preview);
  EXPECT_EQ(Probe(*engine).ImageBuffer(), Probe(*first.engine).ImageBuffer());
  EXPECT_EQ(*preview, *first.preview);
}

// The planner's two threads work on bands of rows in the same order as one
// thread does: the bytes and the preview are the same with either.
TEST(Interlace, SameBytesWithOneAndTwoThreads) {
  const auto picture = PhotoLike();
  auto one = std::make_unique<Engine>(1), two = std::make_unique<Engine>(2);
  auto previewOne = std::make_unique<Picture>(), previewTwo = std::make_unique<Picture>();
  for (const ConvertSettings& settings :
       {ConvertSettings{ConversionMode::kInterlace, 10, 0, -10, 30},
        ConvertSettings{ConversionMode::kInterlace, 0, 0, 0, 0}}) {
    one->Convert(*picture, settings, *previewOne);
    two->Convert(*picture, settings, *previewTwo);
    EXPECT_EQ(Probe(*one).ImageBuffer(), Probe(*two).ImageBuffer());
    EXPECT_EQ(*previewOne, *previewTwo);
  }
}

TEST(Interlace, PaletteColorPictureIsShownExactly) {
  auto picture = std::make_unique<Picture>();
  picture->fill(StandardColor(C64Color::kCyan));
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  engine->Convert(*picture, {ConversionMode::kInterlace, 0, 0, 0, 0}, *preview);
  // Next to the blanked border the blend is darker (the border's black frame
  // B pixel covers the first picture column), which the planner may make up
  // for in the first few pixels.
  for (int y = 12; y < 188; ++y) {
    for (int x = 16; x < 160; ++x) {
      ASSERT_EQ(Probe(*engine).FrameMapA()[y * 160 + x], 3) << x << "," << y;
      ASSERT_EQ(Probe(*engine).FrameMapB()[y * 160 + x], 3) << x << "," << y;
    }
  }
}

TEST(Interlace, FlickerWeightLowersFlicker) {
  const QualityFigures free =
      Measure(Photo(), *ConvertedPhoto({ConversionMode::kInterlace, 0, 0, 0, 0}).engine);
  const QualityFigures damped = Measure(
      Photo(), *ConvertedPhoto({ConversionMode::kInterlace, 0, 0, 0, kMaxFlickerWeight}).engine);
  EXPECT_LT(damped.flicker, 0.5 * free.flicker);
  EXPECT_GT(damped.perceivedDifference, free.perceivedDifference);
}

TEST(Interlace, CloserToTheSourceAndSteadierThanFloydSteinberg) {
  const QualityFigures dithered =
      Measure(Photo(), *ConvertedPhoto({ConversionMode::kFloydSteinberg}).engine);
  const QualityFigures planned =
      Measure(Photo(), *ConvertedPhoto({ConversionMode::kInterlace}).engine);
  EXPECT_LT(planned.perceivedDifference, dithered.perceivedDifference);
  EXPECT_LT(planned.flicker, 0.5 * dithered.flicker);
}

TEST(Interlace, OffsetsShiftTheSourceBeforePlanning) {
  auto picture = std::make_unique<Picture>();
  picture->fill(MakePixel(100, 100, 100));
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  const auto meanRedMinusBlue = [&](int offsetRed) {
    engine->Convert(*picture, {ConversionMode::kInterlace, offsetRed, 0, 0, kDefaultFlickerWeight},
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

// Dark saturated areas (a dusk sky, deep water, a night street) keep their
// hue and most of their chroma in the blend the eye sees (deep teal used to
// turn grey).
TEST(Interlace, DarkSaturatedColorsKeepHueAndChroma) {
  auto picture = std::make_unique<Picture>();
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  auto blend = std::make_unique<Picture>();
  const auto& decode = SrgbDecodeTable();
  // Chroma and hue angle (CIE LCh) of a linear-light colour.
  const auto chromaHue = [](double r, double g, double b) {
    const Lab lab =
        LinearToLab(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
    return std::array<double, 2>{std::hypot(lab.a, lab.b), std::atan2(lab.b, lab.a)};
  };
  for (const PixelWord color : {MakePixel(45, 65, 100), MakePixel(30, 30, 80),
                                MakePixel(10, 60, 70), MakePixel(75, 25, 55)}) {
    picture->fill(color);
    engine->Convert(*picture, {ConversionMode::kInterlace}, *preview);
    const Shown shown = Show(*engine);
    BlendFrames(*shown.frameA, *shown.frameB, *blend);
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int y = 8; y < 192; ++y) {
      for (int x = 24; x < 320; ++x) {
        const PixelWord p = (*blend)[y * 320 + x];
        sum[0] += decode[RedOf(p)], sum[1] += decode[GreenOf(p)], sum[2] += decode[BlueOf(p)];
        ++count;
      }
    }
    const auto source =
        chromaHue(decode[RedOf(color)], decode[GreenOf(color)], decode[BlueOf(color)]);
    const auto seen = chromaHue(sum[0] / count, sum[1] / count, sum[2] / count);
    double hue = std::fabs(source[1] - seen[1]) * 180 / std::numbers::pi;
    if (hue > 180) hue = 360 - hue;
    EXPECT_LT(hue, 20) << std::hex << color;
    EXPECT_GT(seen[0], 0.45 * source[0]) << std::hex << color;
  }
}

}  // namespace
}  // namespace duoframe
