#pragma once
// The RGB values a C64's 16 colours are shown with: one plain value that
// flows through everything that turns colour numbers into colours (the
// conversion, the previews, the model of the C64's display, the quality
// figures), and the palettes built in by name.
//
// Usage: `Palette p = kStandardPalette;` or `FindBuiltInPalette("colodore")`;
// a .vpl file is read by `ParsePaletteText` (duoframe/palette_file.h).

#include <array>
#include <optional>
#include <string_view>

#include "duoframe/c64.h"
#include "duoframe/picture.h"

namespace duoframe {

// The 16 colours as pixel words, in colour-number order (C64Color).
using Palette = std::array<PixelWord, kC64ColorCount>;

// The engine's own table, the default: conversions under it give the same
// bytes as they always have.
inline constexpr Palette kStandardPalette = {
    0x000000, 0xFFFFFF, 0x894036, 0x7ABFC7, 0x8A46AE, 0x68A941, 0x3E31A2, 0xD0DC71,
    0x905F25, 0x5C4700, 0xBB776D, 0x555555, 0x808080, 0xACEA88, 0x7C70DA, 0xABABAB,
};

struct BuiltInPalette {
  std::string_view name;
  Palette colors;
};

// The built-in palettes, the default first: "standard"; "colodore" (today's
// usual emulator choice), "pepto" (the older common one) and "palette"
// (measured on PAL machines).
inline constexpr std::array<BuiltInPalette, 4> kBuiltInPalettes = {{
    {"standard", kStandardPalette},
    {"colodore",
     {0x000000, 0xFFFFFF, 0x813338, 0x75CEC8, 0x8E3C97, 0x56AC4D, 0x2E2C9B, 0xEDF071, 0x8E5029,
      0x553800, 0xC46C71, 0x4A4A4A, 0x7B7B7B, 0xA9FF9F, 0x706DEB, 0xB2B2B2}},
    {"pepto",
     {0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86, 0x588D43, 0x352879, 0xB8C76F, 0x6F4F25,
      0x433900, 0x9A6759, 0x444444, 0x6C6C6C, 0x9AD284, 0x6C5EB5, 0x959595}},
    {"palette",
     {0x000000, 0xFFFFFF, 0x8C323D, 0x66BFB3, 0x8E36A1, 0x4AA648, 0x322DAB, 0xCDD256, 0x8F501A,
      0x533D01, 0xBD636E, 0x4E4E4E, 0x767676, 0x8CE98B, 0x6B66E4, 0xA3A3A3}},
}};

// A colour of the standard palette.
constexpr PixelWord StandardColor(C64Color color) {
  return kStandardPalette[static_cast<int>(color)];
}

// The built-in palette of that name (exact, lower case), if there is one.
inline std::optional<Palette> FindBuiltInPalette(std::string_view name) {
  for (const auto& entry : kBuiltInPalettes)
    if (entry.name == name) return entry.colors;
  return std::nullopt;
}

}  // namespace duoframe
