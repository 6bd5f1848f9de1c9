#pragma once
// The edit model's inside: one 8x8 cell of an IFLI image as plain data, and
// the solver that chooses its colours for wished pixel colours.
//
// A cell holds 64 picture pixels: per frame (A, B) eight lines of one group
// of four pixels each. Cell pixel number frame * 32 + line * 4 + position is
// picture pixel (8 cx + 2 position + frame, 8 cy + line).

#include <array>
#include <cstdint>

#include "duoframe/edit.h"

namespace duoframe::edit {

inline constexpr int kCellPixels = 2 * kCellLines * 4;
inline constexpr int kCellGroups = 2 * kCellLines;  // group number frame * 8 + line

struct CellState {
  std::array<std::uint8_t, kCellGroups> screen;  // per group: upper << 4 | lower
  std::array<std::uint8_t, kCellGroups> bitmap;  // per group: four bit pairs, position 0 in bits 7-6
  std::uint8_t colorRam;                         // the cell colour in the low nibble
};

inline int CellOf(int x, int y) {
  return (y / kCellLines) * kCellColumns + x / 8;
}
inline int CellPixelOf(int x, int y) {
  return (x & 1) * 32 + (y % kCellLines) * 4 + (x / 2) % 4;
}
// The picture pixel of cell pixel `pixel` of `cell`.
inline PixelPoint PicturePixelOf(int cell, int pixel) {
  const int frame = pixel / 32, line = pixel / 4 % kCellLines, position = pixel % 4;
  return {8 * (cell % kCellColumns) + 2 * position + frame, kCellLines * (cell / kCellColumns) + line};
}

CellState ReadCell(const IfliImageBytes& image, int cell);
void WriteCell(IfliImageBytes& image, int cell, const CellState& state);
// The colours of the cell's 64 pixels.
std::array<std::uint8_t, kCellPixels> ShownColors(const CellState& state);

// What the cell's pixels should show: `want` per pixel; a `hard` pixel must
// show exactly that, the others cost kMiss for showing another colour plus
// the palette distance.
struct CellWish {
  std::array<std::uint8_t, kCellPixels> want;
  std::array<std::uint8_t, kCellPixels> hard;
};
inline constexpr std::int64_t kMiss = std::int64_t{1} << 24;
inline constexpr std::int64_t kInfeasible = std::int64_t{1} << 40;

// Re-chooses the screen colours of group `group` (and its pixels' bit
// pairs) with the cell colour kept: the smallest change first (the current
// colours, then one of them changed, then both). Returns the group's cost.
std::int64_t SolveGroup(CellState& state, const CellWish& wish, const EditPalette& palette, int group);
// Re-chooses the cell colour and every group (the current choice kept unless
// another costs less). Returns the cell's cost (>= kInfeasible when no
// choice meets every hard pixel).
std::int64_t SolveCell(CellState& state, const CellWish& wish, const EditPalette& palette);

}  // namespace duoframe::edit
