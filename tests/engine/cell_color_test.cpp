/*
 * Checks how one colour is picked for an 8x8 cell of the index map: each case writes the cell's 64
 * pixels into a fresh engine through Probe, then compares ChooseCellColor with the expected
 * number. Black (0) is left out of the choice, and equal counts go to the higher number.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine_probe.h"

namespace duoframe {
namespace {

// A cell's content as (colour, count) runs, laid out in row-major order
// inside the cell; `evenOdd` instead fills even and odd columns.
struct CellCase {
  const char* name;
  std::vector<std::pair<int, int>> runs;
  // For an all-black cell this is 15: colours 1 to 15 tie at a count of zero, and the highest
  // wins.
  int expected;
};

class ChooseCellColorTest : public testing::TestWithParam<CellCase> {};

TEST_P(ChooseCellColorTest, MostFrequentNonBlackHigherNumberOnTies) {
  const CellCase& c = GetParam();
  auto engine = std::make_unique<Engine>();
  Probe(*engine).IndexMap().fill(7);  // neighbouring cells must not count
  std::vector<int> pixels;
  for (auto [color, count] : c.runs) pixels.insert(pixels.end(), count, color);
  // The loop below reads 64 entries, so a case's runs must add up to a full cell.
  ASSERT_EQ(pixels.size(), 64u);
  const int cx = 13, cy = 21;
  for (int k = 0; k < 64; ++k) {
    // Cell (13, 21) starts at column 104, row 168; k = 63 lands at column 111, row 175.
    Probe(*engine).IndexMap()[(8 * cy + k / 8) * 320 + 8 * cx + k % 8] =
        static_cast<std::uint8_t>(pixels[k]);
  }
  EXPECT_EQ(Probe(*engine).ChooseCellColor(cx, cy), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseCellColorTest,
    testing::Values(CellCase{"all black", {{0, 64}}, 15},
                    CellCase{"one brown", {{0, 63}, {9, 1}}, 9},
                    CellCase{"black majority", {{0, 33}, {2, 31}}, 2},
                    CellCase{"red over white", {{0, 30}, {2, 30}, {1, 4}}, 2},
                    CellCase{"tie to higher", {{1, 32}, {6, 32}}, 6},
                    CellCase{"three-way tie", {{0, 20}, {1, 4}, {12, 20}, {15, 20}}, 15},
                    CellCase{"single colour", {{3, 64}}, 3},
                    CellCase{"tie with black", {{0, 32}, {4, 32}}, 4}));

TEST(ChooseCellColor, CountsBothFramesColumns) {
  auto engine = std::make_unique<Engine>();
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      Probe(*engine).IndexMap()[r * 320 + c] = c % 2 == 0 ? 0 : 7;
      Probe(*engine).IndexMap()[r * 320 + 8 + c] = c % 2 == 0 ? 5 : 2;
    }
  }
  EXPECT_EQ(Probe(*engine).ChooseCellColor(0, 0), 7);
  // Colours 5 and 2 have 32 pixels each, so 5 wins the tie; counting odd columns alone would give
  // 2.
  EXPECT_EQ(Probe(*engine).ChooseCellColor(1, 0), 5);
}

}  // namespace
}  // namespace duoframe
