// The C64 palette and the nearest-colour rule.

#include "duoframe/engine.h"
#include "nearest_color.h"

namespace duoframe {

const std::array<PaletteEntry, 16> C64Palette = {{
    {0, 0, 0, 0},         // black
    {1, 255, 255, 255},   // white
    {2, 137, 64, 54},     // red
    {3, 122, 191, 199},   // cyan
    {4, 138, 70, 174},    // purple
    {5, 104, 169, 65},    // green
    {6, 62, 49, 162},     // blue
    {7, 208, 220, 113},   // yellow
    {8, 144, 95, 37},     // orange
    {9, 92, 71, 0},       // brown
    {10, 187, 119, 109},  // light red
    {11, 85, 85, 85},     // dark grey
    {12, 128, 128, 128},  // grey
    {13, 172, 234, 136},  // light green
    {14, 124, 112, 218},  // light blue
    {15, 171, 171, 171},  // light grey
}};

std::uint8_t NearestPaletteIndex(PixelWord pixel) {
  return detail::NearestIndex(pixel);
}

PixelWord Engine::ReadSourcePixel(int column, int rowOffset) const {
  const int i = rowOffset + column;
  return MakePixel(SourcePlanes[0][i], SourcePlanes[1][i], SourcePlanes[2][i]);
}

PixelWord Engine::NearestPaletteColor(PixelWord pixel, int column, int rowOffset) {
  const std::uint8_t index = detail::NearestIndex(pixel);
  IndexMap[rowOffset + column] = index;
  const PaletteEntry& e = C64Palette[index];
  return MakePixel(e.red, e.green, e.blue);
}

}  // namespace duoframe
