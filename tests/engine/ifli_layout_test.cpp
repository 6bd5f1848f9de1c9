/*
 * Checks where the engine's maps end up in the IFLI image. The tests fill the index map and cell
 * colours through Probe, call SplitFrames to spread the index map over the two frame maps, then
 * BuildIfliImage, and inspect the bytes. SplitFrames has to come first, since the build takes its
 * pixels from the frame maps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine_probe.h"

namespace duoframe {
namespace {

// Marks which image bytes a build writes by building twice over two
// backgrounds.
std::set<int> WrittenOffsets(Engine& engine) {
  std::set<int> written;
  Probe(engine).ImageBuffer().fill(0xAA);
  Probe(engine).BuildIfliImage();
  const IfliImageBytes first = Probe(engine).ImageBuffer();
  Probe(engine).ImageBuffer().fill(0x55);
  Probe(engine).BuildIfliImage();
  for (int i = 0; i < static_cast<int>(kIfliImageSize); ++i) {
    // A byte the build leaves alone reads 0xAA the first time and 0x55 the second; a written one
    // is equal both times, whatever its value.
    if (Probe(engine).ImageBuffer()[i] == first[i]) written.insert(i);
  }
  return written;
}

TEST(BuildIfliImage, WritesExactlyTheListedBytes) {
  auto engine = std::make_unique<Engine>();
  for (int i = 0; i < kPixelCount; ++i)
    Probe(*engine).IndexMap()[i] = static_cast<std::uint8_t>(i * 7 % 16);
  for (int i = 0; i < kCellCount; ++i)
    Probe(*engine).CellColorMap()[i] = static_cast<std::uint8_t>(1 + i % 15);
  Probe(*engine).SplitFrames();
  const std::set<int> written = WrittenOffsets(*engine);
  int unwritten = 0;
  for (int i = 0; i < static_cast<int>(kIfliImageSize); ++i) {
    ASSERT_EQ(written.count(i) == 1, !IsIfliPadding(i)) << std::hex << i;
    unwritten += !IsIfliPadding(i) ? 0 : 1;
  }
  // The loop compares the build only with IsIfliPadding; the fixed count also catches both
  // changing together.
  EXPECT_EQ(unwritten, 792);
}

// One pixel of a distinct colour in an otherwise black picture whose cells
// all have colour 15: the pixel's bit pair 01 and its upper nibble show where
// it lands.
struct PixelCase {
  int x, y;
  int bitmapOffset, shift, screenOffset;
};

class PixelPlacement : public testing::TestWithParam<PixelCase> {};

TEST_P(PixelPlacement, LandsInItsCellLineAndGroup) {
  const PixelCase c = GetParam();
  auto engine = std::make_unique<Engine>();
  Probe(*engine).IndexMap()[c.y * 320 + c.x] = 2;
  Probe(*engine).CellColorMap().fill(15);
  Probe(*engine).SplitFrames();
  Probe(*engine).BuildIfliImage();
  EXPECT_EQ(Probe(*engine).ImageBuffer()[c.bitmapOffset], 1 << c.shift);
  EXPECT_EQ(Probe(*engine).ImageBuffer()[c.screenOffset], 0x20);
  int nonZero = 0;
  for (int i = 0; i < kIfliColorRamStart; ++i) nonZero += Probe(*engine).ImageBuffer()[i] != 0;
  // Only the bitmap byte and the screen byte may be set; a third would mean the pixel leaked into
  // another line, cell or frame.
  EXPECT_EQ(nonZero, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelPlacement,
                         testing::Values(PixelCase{13, 10, 0x614A, 2, 0x4829},
                                         PixelCase{8, 0, 0x2008, 6, 0x0001},
                                         PixelCase{319, 199, 0x7F3F, 0, 0x5FE7},
                                         PixelCase{0, 0, 0x2000, 6, 0x0000}));

TEST(BuildIfliImage, BlackPictureGivesEmptyFramesAndLightGreyCells) {
  auto engine = std::make_unique<Engine>();
  for (int cy = 0; cy < kCellRows; ++cy) {
    for (int cx = 0; cx < kCellColumns; ++cx) {
      // The index map is left as the new engine has it, all black, so each cell gets 15, the 0x0F
      // expected in colour RAM.
      Probe(*engine).CellColorMap()[cy * 40 + cx] = Probe(*engine).ChooseCellColor(cx, cy);
    }
  }
  Probe(*engine).SplitFrames();
  Probe(*engine).BuildIfliImage();
  for (int i = 0; i < kIfliColorRamStart; ++i) ASSERT_EQ(Probe(*engine).ImageBuffer()[i], 0) << i;
  for (int i = 0; i < kCellCount; ++i)
    ASSERT_EQ(Probe(*engine).ImageBuffer()[ColorRamOffset(i)], 0x0F) << i;
}

TEST(SplitFrames, EvenColumnsToFrameAOddToFrameB) {
  auto engine = std::make_unique<Engine>();
  for (int i = 0; i < kPixelCount; ++i)
    Probe(*engine).IndexMap()[i] = static_cast<std::uint8_t>(i % 13);
  Probe(*engine).SplitFrames();
  for (int y : {0, 77, 199}) {
    for (int x : {0, 1, 80, 159}) {
      EXPECT_EQ(Probe(*engine).FrameMapA()[y * 160 + x],
                Probe(*engine).IndexMap()[y * 320 + 2 * x]);
      EXPECT_EQ(Probe(*engine).FrameMapB()[y * 160 + x],
                Probe(*engine).IndexMap()[y * 320 + 2 * x + 1]);
    }
  }
}

}  // namespace
}  // namespace duoframe
