// The four framings and three pixel proportions, on pictures whose framed
// result is known.

#include "duoframe/framing.h"
#include "duoframe/picture_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "picture_writer.h"

namespace duoframe {
namespace {

// Goes through the encoder and the byte loader in memory, with the default request, so the result
// has both the corner and the samples the scaled framings use. PNG keeps colours exact; a caller
// that passes a lossy suffix has to compare with a tolerance. A failed load is reported but
// doesn't stop the test.
SourcePicture Load(const test::TestPicture& picture, const char* suffix = ".png") {
  const test::Bytes bytes = test::EncodeTestPicture(picture, suffix);
  SourcePicture loaded;
  std::string error;
  EXPECT_TRUE(LoadSourcePictureBytes(bytes, {}, loaded, error)) << error;
  return loaded;
}

test::TestPicture Uniform(int width, int height, std::uint32_t color) {
  return test::RgbPicture(width, height, std::vector<std::uint32_t>(width * height, color));
}

Picture Framed(const SourcePicture& source, Framing framing, PixelAspect aspect, double cropX = 50,
               double cropY = 50) {
  // The fill is a colour none of these tests expect, and not black, so a pixel FramePicture leaves
  // unwritten shows up as a wrong colour or as covered screen.
  Picture picture;
  picture.fill(0x123456);
  FramePicture(source, {framing, aspect, cropX, cropY}, picture);
  return picture;
}

// The rows (or columns) of the screen the picture covers, from a line across it.
std::pair<int, int> Covered(const Picture& picture, int count, auto at) {
  // Black counts as background, so the picture itself must contain no black. An all-black line
  // gives {-1, -1}, and a black gap between the two ends goes unnoticed.
  int first = -1, last = -1;
  for (int i = 0; i < count; ++i) {
    if (picture[at(i)] != 0) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return {first, last};
}

// The row and column bounds are inclusive screen positions.
struct FitCase {
  int width, height;
  PixelAspect aspect;
  int firstRow, lastRow, firstColumn, lastColumn;
};

// Centring halves the unused space: 150 rows leave 50, so the picture runs from row 25 to 25 + 150
// - 1 = 174. When the space is odd, the smaller half comes first: 267 columns leave 53, giving 26
// on the left and a last column of 26 + 267 - 1 = 292.
TEST(Framing, FitCentresTheWholePictureOnBlackInTheChosenProportions) {
  // 600x300 is 2:1. On PAL, 320 columns show 299.7 rows' width: 150 rows.
  // NTSC: 240 -> 120 rows. Square: 160 rows. 300x300 on PAL: 200 rows and
  // 200 / 0.9365 = 214 columns; on NTSC 267.
  const FitCase cases[] = {
      {600, 300, PixelAspect::kPal, 25, 174, 0, 319},
      {600, 300, PixelAspect::kNtsc, 40, 159, 0, 319},
      {600, 300, PixelAspect::kSquare, 20, 179, 0, 319},
      {300, 300, PixelAspect::kPal, 0, 199, 53, 266},
      {300, 300, PixelAspect::kNtsc, 0, 199, 26, 292},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << "x" << c.height << " " << static_cast<int>(c.aspect));
    const Picture picture =
        Framed(Load(Uniform(c.width, c.height, 0x808040)), Framing::kFit, c.aspect);
    // Column 160 and row 100 pass through the middle of the screen, so both lines cross the
    // picture in each case.
    EXPECT_EQ(Covered(picture, kPictureHeight, [](int y) { return y * kPictureWidth + 160; }),
              std::make_pair(c.firstRow, c.lastRow));
    EXPECT_EQ(Covered(picture, kPictureWidth, [](int x) { return 100 * kPictureWidth + x; }),
              std::make_pair(c.firstColumn, c.lastColumn));
    EXPECT_EQ(picture[100 * kPictureWidth + 160], 0x808040u);
  }
}

TEST(Framing, StretchAndFillCoverTheScreen) {
  // At 5:1 the picture is far wider than the screen, so fitting it whole would leave black bars.
  // JPEG may shift the colour slightly, hence the tolerance of 4 below; a black pixel would differ
  // by 0x20 + 0x80 = 160.
  const SourcePicture source = Load(Uniform(500, 100, 0x204080), ".jpg[Q=100]");
  for (Framing framing : {Framing::kStretch, Framing::kFill}) {
    for (PixelAspect aspect : {PixelAspect::kPal, PixelAspect::kNtsc, PixelAspect::kSquare}) {
      const Picture picture = Framed(source, framing, aspect);
      for (PixelWord p : picture)
        ASSERT_LE(std::abs(RedOf(p) - 0x20) + std::abs(BlueOf(p) - 0x80), 4);
    }
  }
}

TEST(Framing, StretchOfAScreenSizedPictureKeepsEveryPixel) {
  std::vector<std::uint32_t> pixels;
  // The unsigned product wraps, and its odd multiplier keeps the low 24 bits distinct for every
  // pixel, so a shift by one pixel or any blending of neighbours breaks the comparison.
  for (int i = 0; i < kPixelCount; ++i)
    pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF);
  const Picture picture =
      Framed(Load(test::RgbPicture(320, 200, pixels)), Framing::kStretch, PixelAspect::kPal);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), pixels.begin()));
}

TEST(Framing, FillMovesItsCropWindow) {
  // 400 columns: red 0..199, blue 200..399; fill on square pixels scales by
  // 2 (800x200 on screen), so the window shows a quarter of it.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x) pixels.push_back(x < 200 ? 0xFF0000 : 0x0000FF);
  // Scaled to 800 columns, the picture has 800 - 320 = 480 to spare. Crop 0 shows source columns 0
  // to 159, all red, and crop 100 shows 240 to 399, all blue. Crop 50 starts at scaled column 240,
  // which puts the colour edge, scaled column 400, at screen column 160; the probes at 150 and 170
  // stay clear of blending there.
  const SourcePicture source = Load(test::RgbPicture(400, 100, pixels));
  const Picture left = Framed(source, Framing::kFill, PixelAspect::kSquare, 0, 50);
  const Picture centre = Framed(source, Framing::kFill, PixelAspect::kSquare);
  const Picture right = Framed(source, Framing::kFill, PixelAspect::kSquare, 100, 50);
  EXPECT_EQ(left[100 * kPictureWidth + 319], 0xFF0000u);
  EXPECT_EQ(right[100 * kPictureWidth], 0x0000FFu);
  EXPECT_EQ(centre[100 * kPictureWidth + 150], 0xFF0000u);
  EXPECT_EQ(centre[100 * kPictureWidth + 170], 0x0000FFu);
}

TEST(Framing, TopLeftIsTheCorner) {
  // Only 100 rows high, so the comparison also covers the part of the corner that lies beyond the
  // picture.
  const SourcePicture source = Load(Uniform(500, 100, 0x204080));
  EXPECT_EQ(Framed(source, Framing::kTopLeft, PixelAspect::kNtsc), source.corner);
}

TEST(Framing, SixteenBitGradientsStaySmooth) {
  // A shallow 16-bit ramp (four 8-bit steps over 1000 pixels) reduced to the
  // screen: every row rises in single steps, spread evenly, never back.
  test::TestPicture ramp{1000, 10, 3, {}, {}, 1};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 1000; ++x)
      for (int c = 0; c < 3; ++c)
        ramp.samples16.push_back(static_cast<std::uint16_t>(0x4000 + x * 0x400 / 1000));
  // The samples run from 0x4000 to 0x43FE. Rounded to 8 bits they go from 64 to 68, the four steps
  // expected below; dropping the low byte would end at 67 and give three.
  const Picture picture = Framed(Load(ramp), Framing::kStretch, PixelAspect::kPal);
  int steps = 0;
  for (int x = 1; x < kPictureWidth; ++x) {
    const int rise =
        RedOf(picture[50 * kPictureWidth + x]) - RedOf(picture[50 * kPictureWidth + x - 1]);
    ASSERT_GE(rise, 0) << x;
    ASSERT_LE(rise, 1) << x;
    steps += rise;
  }
  // The rises add up to the last column's red minus the first's.
  EXPECT_EQ(steps, 4);
}

TEST(RgbaPicture, IsKeptAsTheSameFileWouldBe) {
  // Large enough to be reduced while it is kept.
  constexpr int kWidth = 2400, kHeight = 1500;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Both inputs are taken from the packed pixel, so they agree even where x * 7 + y exceeds
      // 255.
      const std::uint32_t p = MakePixel(x * 7 + y, y * 3, (x ^ y) & 0xFF);
      pixels.push_back(p);
      rgba.insert(rgba.end(), {RedOf(p), GreenOf(p), BlueOf(p), 255});
    }
  }
  const SourcePicture file = Load(test::RgbPicture(kWidth, kHeight, pixels));
  SourcePicture fromRgba;
  std::string error;
  ASSERT_TRUE(SourcePictureFromRgba(rgba, kWidth, kHeight, {}, fromRgba, error)) << error;
  EXPECT_EQ(fromRgba.width, kWidth);
  EXPECT_EQ(fromRgba.height, kHeight);
  // Shows that a reduction really took place; without one, the equal samples below would say
  // nothing about how the two paths reduce.
  EXPECT_LT(fromRgba.sampleWidth, kWidth);
  EXPECT_EQ(fromRgba.sampleWidth, file.sampleWidth);
  EXPECT_EQ(fromRgba.sampleHeight, file.sampleHeight);
  EXPECT_TRUE(fromRgba.samples == file.samples);
  EXPECT_TRUE(fromRgba.corner == file.corner);
}

// Alpha scales each channel: at 128, 200 * 128 / 255 gives 100, and 100 and 50 give 50 and 25. At
// alpha 0, white becomes black, while the area outside the picture stays white.
TEST(RgbaPicture, FlattensAlphaOntoBlackAndRefusesWhatDoesNotFit) {
  const std::vector<std::uint8_t> rgba = {255, 255, 255, 0, 200, 100, 50, 255, 200, 100, 50, 128};
  SourcePicture source;
  std::string error;
  ASSERT_TRUE(SourcePictureFromRgba(rgba, 3, 1, {}, source, error)) << error;
  EXPECT_EQ(source.corner[0], 0x000000u);
  EXPECT_EQ(source.corner[1], MakePixel(200, 100, 50));
  EXPECT_EQ(source.corner[2], MakePixel(100, 50, 25));
  EXPECT_EQ(source.corner[3], 0xFFFFFFu);  // beyond the picture
  // Kept to show that a refused call leaves the earlier picture in place.
  const SourcePicture before = source;
  struct Case {
    int width, height;
    std::int64_t maxPixels;
  };
  // In turn: no width, a negative height, 4 pixels needing 16 bytes where the buffer has 12, and 3
  // pixels against a limit of 2.
  for (const Case& c : {Case{0, 1, kMaxSourcePixels}, Case{3, -1, kMaxSourcePixels},
                        Case{4, 1, kMaxSourcePixels}, Case{3, 1, 2}}) {
    // Cleared so that a message from the previous case can't satisfy the check.
    error.clear();
    LoadRequest request;
    request.maxPixels = c.maxPixels;
    EXPECT_FALSE(SourcePictureFromRgba(rgba, c.width, c.height, request, source, error));
    EXPECT_TRUE(error.starts_with("Cannot read picture: ")) << error;
    EXPECT_TRUE(source.corner == before.corner && source.width == before.width);
  }
}

}  // namespace
}  // namespace duoframe
