// Multicolour encoding of one four-pixel group: the group's two screen-nibble
// colours and the bit pair of every pixel.

#include <algorithm>

#include "engine_steps.h"

namespace duoframe {

const std::array<std::array<std::uint8_t, 4>, 16> SubstituteTable = {{
    {0, 0, 0, 0},
    {1, 7, 13, 15},
    {2, 9, 11, 4},
    {3, 15, 14, 12},
    {4, 9, 6, 11},
    {5, 14, 12, 8},
    {6, 4, 9, 11},
    {7, 13, 15, 1},
    {8, 12, 10, 14},
    {9, 2, 11, 8},
    {10, 12, 8, 14},
    {11, 9, 2, 6},
    {12, 10, 14, 8},
    {13, 7, 15, 3},
    {14, 12, 5, 8},
    {15, 7, 4, 13},
}};

std::uint8_t PickSubstitute(std::uint8_t pixelColor, std::uint8_t upper, std::uint8_t lower,
                            std::uint8_t cellColor) {
  const auto& row = SubstituteTable[pixelColor & 0x0F];
  for (int k = 1; k <= 3; ++k) {
    if (row[k] == upper) return 1;
    if (row[k] == lower) return 2;
    if (row[k] == cellColor) return 3;
  }
  return 2;
}

namespace {

// The n-th lowest colour (n = 0, 1, ...) whose bit is clear in `mask`.
inline std::uint8_t NthAbsentColor(unsigned mask, int n) {
  for (std::uint8_t c = 0;; ++c) {
    if ((mask >> c & 1u) == 0 && n-- == 0) return c;
  }
}

}  // namespace

// The group's colour ranking orders colours by count, highest first, equal
// counts in ascending colour order; colours that no pixel has follow, lowest
// number first. A colour is eligible for a screen nibble when it is neither
// black nor the cell colour. When the first two places are black and the cell
// colour, the upper and lower colours are the third and fourth places;
// otherwise they are the first two eligible colours that occur, 0 where there
// is none. Only the occurring colours are ranked; the absent ones are looked
// up only where that first rule reaches them.
std::uint16_t EncodePixelGroup(std::uint32_t pixels, std::uint8_t cellColor) {
  const std::uint8_t p[4] = {static_cast<std::uint8_t>((pixels >> 24) & 0x0F),
                             static_cast<std::uint8_t>((pixels >> 16) & 0x0F),
                             static_cast<std::uint8_t>((pixels >> 8) & 0x0F),
                             static_cast<std::uint8_t>(pixels & 0x0F)};
  if (p[0] == p[1] && p[1] == p[2] && p[2] == p[3]) {
    // Four pixels of one colour, as in flat areas and the blanked border.
    const unsigned c = p[0];
    // All black: with cell colour 1 the ranking 0, 1, 2, 3 gives the nibbles
    // 2 and 3; otherwise colour 1 is eligible but absent, and both stay 0.
    if (c == 0) return cellColor == 1 ? 0x2300 : 0x0000;
    if (c != cellColor) return static_cast<std::uint16_t>(c << 12 | 0x55);
    // The ranking begins with the colour and black; the next two places are
    // the lowest other colours.
    const unsigned upper = c == 1 ? 2 : 1;
    const unsigned lower = c <= 2 ? 3 : 2;
    return static_cast<std::uint16_t>((upper << 4 | lower) << 8 | 0xFF);
  }
  // Each colour that occurs gets the sort key count * 16 + (15 - colour), a
  // larger key ranking first, at its first pixel; later pixels of the same
  // colour get key 0. Sorting the four keys then ranks the occurring colours.
  const bool same01 = p[0] == p[1], same02 = p[0] == p[2], same03 = p[0] == p[3];
  const bool same12 = p[1] == p[2], same13 = p[1] == p[3], same23 = p[2] == p[3];
  const int count[4] = {1 + same01 + same02 + same03, 1 + same01 + same12 + same13,
                        1 + same02 + same12 + same23, 1 + same03 + same13 + same23};
  const bool first[4] = {true, !same01, !same02 && !same12, !same03 && !same13 && !same23};
  int keys[4];
  for (int k = 0; k < 4; ++k) keys[k] = first[k] ? count[k] << 4 | (15 - p[k]) : 0;
  const auto order = [&keys](int i, int j) {
    const int hi = std::max(keys[i], keys[j]);
    keys[j] = std::min(keys[i], keys[j]);
    keys[i] = hi;
  };
  order(0, 1);
  order(2, 3);
  order(0, 2);
  order(1, 3);
  order(1, 2);
  const int present = first[0] + first[1] + first[2] + first[3];  // 2 to 4 here
  std::uint8_t ranked[4] = {};
  for (int k = 0; k < present; ++k) ranked[k] = static_cast<std::uint8_t>(15 - (keys[k] & 0x0F));
  const auto eligible = [cellColor](std::uint8_t c) { return c != 0 && c != cellColor; };

  std::uint8_t upper = 0, lower = 0;
  if (!eligible(ranked[0]) && !eligible(ranked[1])) {
    // Black and the cell colour lead the ranking: the next two places fill
    // the nibbles, whether or not any pixel has them.
    const unsigned mask = 1u << p[0] | 1u << p[1] | 1u << p[2] | 1u << p[3];
    upper = present > 2 ? ranked[2] : NthAbsentColor(mask, 0);
    lower = present > 3 ? ranked[3] : NthAbsentColor(mask, 3 - present);
  } else {
    // The first two eligible colours that occur, in ranking order; 0 where
    // there is none.
    int found = 0;
    for (int k = 0; k < present && found < 2; ++k) {
      if (eligible(ranked[k])) (found++ == 0 ? upper : lower) = ranked[k];
    }
  }

  unsigned bitmap = 0;
  for (std::uint8_t c : p) {
    unsigned pair;
    if (c == 0) {
      pair = 0;
    } else if (c == cellColor) {
      pair = 3;
    } else if (c == upper) {
      pair = 1;
    } else if (c == lower) {
      pair = 2;
    } else {
      pair = PickSubstitute(c, upper, lower, cellColor);
    }
    bitmap = bitmap << 2 | pair;
  }
  return static_cast<std::uint16_t>((upper << 4 | lower) << 8 | bitmap);
}

}  // namespace duoframe
