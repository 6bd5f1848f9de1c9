#include <gtest/gtest.h>

#include "duoframe/color.h"
#include "duoframe/display.h"
#include "duoframe/edit.h"
#include "edit_fixture.h"

namespace duoframe {
namespace {

using test::Converted;
using test::EditPhoto;
using test::SettingsFor;

// Paints `count` random pixels.
void PaintRandomly(IfliImageBytes& image, int count, unsigned seed) {
  const EditPalette palette(kStandardPalette);
  std::mt19937 random(seed);
  StrokeCost cost;
  std::string error;
  for (int i = 0; i < count; ++i) {
    const PixelPoint p = test::RandomPaintable(random);
    PaintPixel(image, p.x, p.y, std::uniform_int_distribution<int>(0, 15)(random), palette,
               EditMarks{}, cost, error);
  }
}

bool CellTouches(int cell, const PixelRect& r) {
  const int x = 8 * (cell % kCellColumns), y = 8 * (cell / kCellColumns);
  return x + 7 >= r.x0 && x <= r.x1 && y + 7 >= r.y0 && y <= r.y1;
}

class ReplanInMode : public ::testing::TestWithParam<ConversionMode> {};

// Without marks, re-planning the whole painted picture gives the
// conversion's bytes.
TEST_P(ReplanInMode, WithoutMarksGivesTheConversion) {
  IfliImageBytes image = Converted(GetParam());
  PaintRandomly(image, 300, 1);
  ASSERT_NE(image, Converted(GetParam()));
  Converter converter;
  Replan(image, EditPhoto(), SettingsFor(GetParam()), EditMarks{}, kWholePicture, converter);
  EXPECT_EQ(image, Converted(GetParam()));
}

// Locked pixels keep their painted colours through a whole re-plan; cells
// away from the lock return to the conversion, and a re-plan of a
// rectangle changes nothing outside it.
TEST_P(ReplanInMode, KeepsLockedPixelsAndTheOutside) {
  IfliImageBytes image = Converted(GetParam());
  PaintRandomly(image, 2000, 2);
  const IfliImageBytes painted = image;
  EditMarks marks;
  const PixelRect locked{61, 45, 150, 130};
  marks.Lock(locked);
  Converter converter;
  Replan(image, EditPhoto(), SettingsFor(GetParam()), marks, kWholePicture, converter);
  const IfliImageBytes& conversion = Converted(GetParam());
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const int cell = (y / 8) * kCellColumns + x / 8;
      if (locked.Contains(x, y)) {
        ASSERT_EQ(PixelColorAt(image, x, y), PixelColorAt(painted, x, y)) << x << "," << y;
      } else if (!CellTouches(cell, locked)) {
        ASSERT_EQ(PixelColorAt(image, x, y), PixelColorAt(conversion, x, y)) << x << "," << y;
      }
    }
  }
  // A rectangle: nothing outside it changes.
  image = painted;
  const PixelRect area{37, 20, 210, 99};
  Replan(image, EditPhoto(), SettingsFor(GetParam()), EditMarks{}, area, converter);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const int cellX = x / 8 * 8, cellY = y / 8 * 8;
      const bool cellInside = area.Contains(cellX, cellY) && area.Contains(cellX + 7, cellY + 7);
      if (!area.Contains(x, y)) {
        ASSERT_EQ(PixelColorAt(image, x, y), PixelColorAt(painted, x, y)) << x << "," << y;
      } else if (cellInside) {
        ASSERT_EQ(PixelColorAt(image, x, y), PixelColorAt(conversion, x, y)) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplanInMode, ::testing::ValuesIn(test::kAllModes));

// Per hires pixel inside `r` (less a one-pixel rim), `measure` of the two
// frames blurred over 3x3 pixels in linear light, averaged.
template <typename Measure>
double MeanOverRegion(const IfliImageBytes& image, const PixelRect& r, Measure measure) {
  auto a = std::make_unique<Picture>(), b = std::make_unique<Picture>();
  RenderC64Frames(image, kStandardPalette, *a, *b);
  const auto& linear = SrgbDecodeTable();
  double total = 0;
  int count = 0;
  for (int py = r.y0 + 1; py < r.y1; ++py) {
    for (int px = r.x0 + 1; px < r.x1; ++px) {
      std::array<double, 3> frameA{}, frameB{}, source{};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int k = (py + dy) * kPictureWidth + px + dx;
          for (int ch = 0; ch < 3; ++ch) {
            const int shift = 16 - 8 * ch;
            frameA[ch] += linear[(*a)[k] >> shift & 0xFF] / 9;
            frameB[ch] += linear[(*b)[k] >> shift & 0xFF] / 9;
            source[ch] += linear[EditPhoto()[k] >> shift & 0xFF] / 9;
          }
        }
      }
      total += measure(frameA, frameB, source);
      ++count;
    }
  }
  return total / count;
}

double Flicker(const IfliImageBytes& image, const PixelRect& r) {
  return MeanOverRegion(image, r, [](const auto& a, const auto& b, const auto&) {
    return std::abs(Luminance(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])) -
                    Luminance(static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])));
  });
}

// Mean distance of the frames' blend from the source in linear light.
double Error(const IfliImageBytes& image, const PixelRect& r) {
  return MeanOverRegion(image, r, [](const auto& a, const auto& b, const auto& source) {
    double sum = 0;
    for (int ch = 0; ch < 3; ++ch) sum += std::abs((a[ch] + b[ch]) / 2 - source[ch]);
    return sum;
  });
}

// No flicker: the interlace mode's flicker in the marked region falls to a
// small fraction; the picture away from it stays the conversion.
TEST(Replan, NoFlickerCutsFlickerInItsRegion) {
  const ConversionMode mode = ConversionMode::kInterlace;
  IfliImageBytes image = Converted(mode);
  const PixelRect region{64, 40, 223, 151};
  EditMarks marks;
  marks.NoFlicker(region);
  Converter converter;
  Replan(image, EditPhoto(), SettingsFor(mode), marks, kWholePicture, converter);
  const double before = Flicker(Converted(mode), region), after = Flicker(image, region);
  EXPECT_GT(before, 1.0);
  EXPECT_LT(after, 0.2 * before) << before << " -> " << after;
  const PixelRect away{240, 100, 319, 191};
  EXPECT_EQ(Flicker(image, away), Flicker(Converted(mode), away));
}

// Detail marks weight the interlace planner's error: weight 1 everywhere is
// the plain conversion; weight 0 leaves only the flicker to count there.
TEST(Replan, DetailWeightsTheInterlacePlanner) {
  const ConversionMode mode = ConversionMode::kInterlace;
  Converter converter;
  EditMarks marks;
  marks.Detail(kWholePicture, 1);
  IfliImageBytes image = Converted(mode);
  PaintRandomly(image, 50, 4);
  Replan(image, EditPhoto(), SettingsFor(mode), marks, kWholePicture, converter);
  EXPECT_EQ(image, Converted(mode));

  // Weight 0: the planner looks only at the flicker there, the source no
  // longer counts.
  const PixelRect region{100, 60, 180, 120};
  marks = {};
  marks.Detail(region, 0);
  Replan(image, EditPhoto(), SettingsFor(mode), marks, kWholePicture, converter);
  EXPECT_LT(Flicker(image, region), 0.5 * Flicker(Converted(mode), region));
  EXPECT_GT(Error(image, region), 1.5 * Error(Converted(mode), region));
}

}  // namespace
}  // namespace duoframe
