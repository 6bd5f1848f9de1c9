#include <gtest/gtest.h>

#include "duoframe/edit.h"
#include "edit_fixture.h"

namespace duoframe {
namespace {

using test::Converted;

bool InCell(int x, int y, int cellX, int cellY) {
  return x / 8 == cellX / 8 && y / 8 == cellY / 8;
}

class PaintInMode : public ::testing::TestWithParam<ConversionMode> {};

// Random paints: the pixel shows the colour, nothing outside its cell
// changes (neither the bytes nor the picture), and the cost counts exactly
// the other pixels that changed.
TEST_P(PaintInMode, RandomPaintsChangeOnlyTheirCell) {
  IfliImageBytes image = Converted(GetParam());
  const EditPalette palette(kStandardPalette);
  const EditMarks marks;
  std::mt19937 random(7);
  auto before = std::make_unique<ColorIndexPicture>(), after = std::make_unique<ColorIndexPicture>();
  for (int i = 0; i < 400; ++i) {
    const PixelPoint p = test::RandomPaintable(random);
    const int color = std::uniform_int_distribution<int>(0, 15)(random);
    const IfliImageBytes was = image;
    DecodeColorIndices(image, *before);
    StrokeCost cost;
    std::string error;
    ASSERT_TRUE(PaintPixel(image, p.x, p.y, color, palette, marks, cost, error)) << error;
    ASSERT_EQ(PixelColorAt(image, p.x, p.y), color);
    DecodeColorIndices(image, *after);
    int changedBeside = 0;
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        const int k = y * kPictureWidth + x;
        if ((*before)[k] == (*after)[k]) continue;
        ASSERT_TRUE(InCell(x, y, p.x, p.y)) << x << "," << y << " changed painting " << p.x << "," << p.y;
        if (x != p.x || y != p.y) ++changedBeside;
      }
    }
    EXPECT_EQ(cost.changedBeside, changedBeside);
    EXPECT_EQ(cost.painted, 1);
    const int cell = (p.y / 8) * kCellColumns + p.x / 8;
    for (int offset = 0; offset < static_cast<int>(kIfliImageSize); ++offset) {
      if (image[offset] == was[offset]) continue;
      const bool cellByte = offset == ColorRamOffset(cell) ||
                            (offset % kIfliFrameSize >= kIfliBitmapStart
                                 ? (offset % kIfliFrameSize - kIfliBitmapStart) / kCellLines == cell
                                 : offset % kIfliScreenSize == cell);
      ASSERT_TRUE(cellByte) << "byte " << offset << " changed painting " << p.x << "," << p.y;
    }
  }
}

// A stroke with a wide brush paints whole squares in one colour; a fill
// paints the region it started in and nothing else.
TEST_P(PaintInMode, StrokeAndFillPaintTheirPixels) {
  IfliImageBytes image = Converted(GetParam());
  const EditPalette palette(kStandardPalette);
  const EditMarks marks;
  StrokeCost cost;
  std::string error;
  const PixelPoint points[] = {{100, 50}, {102, 50}, {104, 52}};
  ASSERT_TRUE(PaintStroke(image, points, 3, 7, palette, marks, cost, error)) << error;
  EXPECT_EQ(cost.painted, 3 * 9 - 4);  // the squares overlap in four pixels
  for (const PixelPoint& p : points) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(PixelColorAt(image, p.x + dx, p.y + dy), 7);
    }
  }
  // A square of one colour, then a fill of it with another.
  const PixelPoint square[] = {{200, 100}};
  ASSERT_TRUE(PaintStroke(image, square, 12, 2, palette, marks, cost, error)) << error;
  auto after = std::make_unique<ColorIndexPicture>();
  StrokeCost fillCost;
  ASSERT_TRUE(FillRegion(image, 200, 100, 14, palette, marks, fillCost, error)) << error;
  DecodeColorIndices(image, *after);
  for (int y = 95; y <= 106; ++y) {
    for (int x = 195; x <= 206; ++x) EXPECT_EQ((*after)[y * kPictureWidth + x], 14) << x << "," << y;
  }
  EXPECT_GE(fillCost.painted, 144);
}

INSTANTIATE_TEST_SUITE_P(Modes, PaintInMode, ::testing::ValuesIn(test::kAllModes));

// The pixels the viewer shows black are refused in words, and so is a
// colour that is not a C64 colour; nothing changes.
TEST(Paint, RefusesBlankedPixelsAndBadColors) {
  struct Case {
    int x, y, color;
    const char* says;
  };
  const Case cases[] = {
      {23, 100, 1, "left 24 columns"}, {100, 7, 1, "top or bottom 8 rows"},
      {100, 192, 1, "top or bottom 8 rows"}, {320, 100, 1, "outside"},
      {-1, 100, 1, "outside"}, {100, 100, 16, "not a C64 colour"}};
  const EditPalette palette(kStandardPalette);
  for (const Case& c : cases) {
    IfliImageBytes image = Converted(ConversionMode::kFloydSteinberg);
    StrokeCost cost;
    std::string error;
    EXPECT_FALSE(PaintPixel(image, c.x, c.y, c.color, palette, EditMarks{}, cost, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(image, Converted(ConversionMode::kFloydSteinberg));
  }
}

// Painting keeps the locked pixels of the cell (all but the painted
// pixel's group of four).
TEST(Paint, KeepsLockedPixelsOfTheCell) {
  IfliImageBytes image = Converted(ConversionMode::kInterlace);
  const EditPalette palette(kStandardPalette);
  EditMarks marks;
  marks.Lock({96, 48, 103, 55});
  for (int x = 96; x <= 102; x += 2) marks.lock[50 * kPictureWidth + x] = 0;
  for (int color = 0; color < kC64ColorCount; ++color) {
    const IfliImageBytes was = image;
    StrokeCost cost;
    std::string error;
    ASSERT_TRUE(PaintPixel(image, 100, 50, color, palette, marks, cost, error));
    EXPECT_EQ(PixelColorAt(image, 100, 50), color);
    for (int y = 48; y <= 55; ++y) {
      for (int x = 96; x <= 103; ++x) {
        if (marks.Locked(x, y)) {
          EXPECT_EQ(PixelColorAt(image, x, y), PixelColorAt(was, x, y));
        }
      }
    }
  }
}

}  // namespace
}  // namespace duoframe
