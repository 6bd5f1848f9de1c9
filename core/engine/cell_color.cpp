// The colour-RAM colour of each 8x8 cell.

#include "engine_steps.h"

namespace duoframe {

// The most frequent colour other than black among the cell's 64 pixels (both
// frames' columns); ties go to the higher colour number, so a cell with no
// colour but black gets 15. The result is never 0.
std::uint8_t Engine::ChooseCellColor(int cellColumn, int cellRow) const {
  std::uint8_t counts[16] = {};
  const int first = cellRow * 8 * kPictureWidth + cellColumn * 8;
  for (int r = 0; r < 8; ++r) {
    const std::uint8_t* line = &IndexMap[first + r * kPictureWidth];
    for (int c = 0; c < 8; ++c) ++counts[line[c] & 0x0F];
  }
  std::uint8_t best = 1;
  for (std::uint8_t color = 2; color < 16; ++color) {
    if (counts[color] >= counts[best]) best = color;
  }
  return best;
}

}  // namespace duoframe
