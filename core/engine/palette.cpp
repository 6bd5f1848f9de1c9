// The C64 palette and the nearest-colour rule.

#include "engine_steps.h"
#include "nearest_color.h"

namespace duoframe {

// Matches pixels to palette entries, through fixed standard tables or through one engine-held set
// that NearestTablesFor refills.
std::uint8_t NearestPaletteIndex(PixelWord pixel) {
  return detail::NearestIndex(detail::kStandardNearest, pixel);
}

const detail::NearestTables& Engine::NearestTablesFor(const Palette& palette) {
  // A refill computes 12288 keys, so it waits for a changed palette; references returned earlier
  // then see the new tables.
  if (Nearest->colors != palette) detail::FillNearestTables(palette, *Nearest);
  return *Nearest;
}

PixelWord Engine::ReadSourcePixel(int column, int rowOffset) const {
  const int i = rowOffset + column;
  return MakePixel(SourcePlanes[0][i], SourcePlanes[1][i], SourcePlanes[2][i]);
}

// Matches against the palette last passed to NearestTablesFor, so call that first.
PixelWord Engine::NearestPaletteColor(PixelWord pixel, int column, int rowOffset) {
  const std::uint8_t index = detail::NearestIndex(*Nearest, pixel);
  IndexMap[rowOffset + column] = index;
  return Nearest->colors[index];
}

}  // namespace duoframe
