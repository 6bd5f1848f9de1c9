// The C64 palette and the nearest-colour rule.

#include "duoframe/engine.h"
#include "nearest_color.h"

namespace duoframe {

namespace {

// The standard palette in the engine's entry form.
constexpr std::array<PaletteEntry, 16> MakePaletteEntries(const Palette& palette) {
  std::array<PaletteEntry, 16> entries{};
  for (int i = 0; i < 16; ++i) {
    entries[i] = {static_cast<std::uint8_t>(i), RedOf(palette[i]), GreenOf(palette[i]),
                  BlueOf(palette[i])};
  }
  return entries;
}

}  // namespace

const std::array<PaletteEntry, 16> C64Palette = MakePaletteEntries(kStandardPalette);

// Matches against the fixed standard tables, so the palette an engine last loaded has no effect.
std::uint8_t NearestPaletteIndex(PixelWord pixel) {
  return detail::NearestIndex(detail::kStandardNearest, pixel);
}

const detail::NearestTables& Engine::NearestTablesFor(const Palette& palette) {
  // The tables cache one palette and are refilled in place when the colours differ, so a reference
  // from an earlier call then sees the new palette.
  if (Nearest->colors != palette) detail::FillNearestTables(palette, *Nearest);
  return *Nearest;
}

// `rowOffset` is the flat index of the row's first pixel: column 5 of row 2 is 640 + 5 = 645.
PixelWord Engine::ReadSourcePixel(int column, int rowOffset) const {
  const int i = rowOffset + column;
  return MakePixel(SourcePlanes[0][i], SourcePlanes[1][i], SourcePlanes[2][i]);
}

// Matches against whichever palette `Nearest` holds at the time; records the index but leaves
// writing the colour back to the caller.
PixelWord Engine::NearestPaletteColor(PixelWord pixel, int column, int rowOffset) {
  const std::uint8_t index = detail::NearestIndex(*Nearest, pixel);
  IndexMap[rowOffset + column] = index;
  return Nearest->colors[index];
}

}  // namespace duoframe
