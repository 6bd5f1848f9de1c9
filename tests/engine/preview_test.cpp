/*
 * Fills the planes by hand and checks the blended preview without running a conversion. Each pixel
 * is averaged with its predecessor in row-major order, channel by channel and rounded down; the
 * very first one is averaged with black.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine_probe.h"

namespace duoframe {
namespace {

class RenderPreviewTest : public testing::Test {
 protected:
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  std::unique_ptr<Picture> preview = std::make_unique<Picture>();

  void Set(int i, PixelWord w) {
    Probe(*engine).SourcePlanes()[0][i] = RedOf(w);
    Probe(*engine).SourcePlanes()[1][i] = GreenOf(w);
    Probe(*engine).SourcePlanes()[2][i] = BlueOf(w);
  }
};

TEST_F(RenderPreviewTest, WhitePictureMixesFirstPixelWithBlack) {
  for (int i = 0; i < kPixelCount; ++i) Set(i, 0xFFFFFF);
  Probe(*engine).RenderPreview(*preview);
  EXPECT_EQ((*preview)[0], MakePixel(127, 127, 127));
  for (int i = 1; i < kPixelCount; ++i) ASSERT_EQ((*preview)[i], 0xFFFFFFu) << i;
  EXPECT_EQ(Probe(*engine).PreviewFrameB()[0], 0u);
}

// The width is even, so column 0 follows an odd, white column 319 and every pixel but the first
// mixes red with white. Red is (137, 64, 54), so its red channel gives (137 + 255) / 2 = 196.
TEST_F(RenderPreviewTest, EvenAndOddColumnsBlend) {
  for (int i = 0; i < kPixelCount; ++i)
    Set(i, i % 2 == 0 ? StandardColor(C64Color::kRed) : 0xFFFFFF);
  Probe(*engine).RenderPreview(*preview);
  EXPECT_EQ((*preview)[0], MakePixel(68, 32, 27));
  for (int i = 1; i < kPixelCount; ++i) ASSERT_EQ((*preview)[i], MakePixel(196, 159, 154)) << i;
}

TEST_F(RenderPreviewTest, ColumnZeroMixesWithLastPixelOfRowAbove) {
  for (int i = 0; i < kPixelCount; ++i) Set(i, (i / 320) % 2 == 0 ? 0 : 0xFFFFFF);
  Probe(*engine).RenderPreview(*preview);
  // Row 0 is left out because its first pixel has no row above.
  for (int y = 1; y < 200; ++y) {
    ASSERT_EQ((*preview)[y * 320], MakePixel(127, 127, 127)) << y;
    const PixelWord rowColor = y % 2 == 0 ? 0 : 0xFFFFFF;
    for (int x = 1; x < 320; ++x) ASSERT_EQ((*preview)[y * 320 + x], rowColor);
  }
}

TEST_F(RenderPreviewTest, ChannelsAreAveragedSeparatelyAndTruncated) {
  // Each pixel mixes with the one before it in row-major order.
  Set(10, MakePixel(255, 137, 1));
  // Green gives (137 + 64) / 2 = 100 and blue (1 + 2) / 2 = 1, both rounded down.
  Set(11, MakePixel(0, 64, 2));
  Probe(*engine).RenderPreview(*preview);
  EXPECT_EQ((*preview)[11], MakePixel(127, 100, 1));
}

}  // namespace
}  // namespace duoframe
