#pragma once
// The nearest-colour search, inline for the quantiser's inner loop.
//
// Key = distance * 16 + index: the smallest key is the smallest distance (sum
// of absolute channel differences), and among equal distances the lowest
// index. Distances are at most 765, so keys fit in a signed 16-bit lane and
// the smallest of the 16 keys names the nearest colour.

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "duoframe/palette.h"

namespace duoframe::detail {

// Per-channel distance tables, pre-shifted into key form: the key of palette
// entry i for (r, g, b) is red.key[r][i] + green.key[g][i] + blue.key[b][i],
// where only the red table carries the index in its low four bits.
struct ChannelKeys {
  alignas(16) std::int16_t key[256][16];
};

// What the nearest-colour rule needs of a palette: the palette itself and
// its three key tables (24 KB).
struct NearestTables {
  Palette colors;
  ChannelKeys red, green, blue;
};

constexpr void FillNearestTables(const Palette& palette, NearestTables& t) {
  t.colors = palette;
  for (int v = 0; v < 256; ++v) {
    for (int i = 0; i < 16; ++i) {
      const auto distance = [v](int c) { return v > c ? v - c : c - v; };
      t.red.key[v][i] = static_cast<std::int16_t>(distance(RedOf(palette[i])) << 4 | i);
      t.green.key[v][i] = static_cast<std::int16_t>(distance(GreenOf(palette[i])) << 4);
      t.blue.key[v][i] = static_cast<std::int16_t>(distance(BlueOf(palette[i])) << 4);
    }
  }
}

constexpr NearestTables MakeNearestTables(const Palette& palette) {
  NearestTables t{};
  FillNearestTables(palette, t);
  return t;
}

// The standard palette's tables, made by the compiler.
inline constexpr NearestTables kStandardNearest = MakeNearestTables(kStandardPalette);

#if defined(__SSE2__)

inline std::uint8_t NearestIndex(const NearestTables& t, int r, int g, int b) {
  const auto load = [](const ChannelKeys& keys, int v, int half) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(&keys.key[v][half * 8]));
  };
  const __m128i low =
      _mm_add_epi16(_mm_add_epi16(load(t.red, r, 0), load(t.green, g, 0)), load(t.blue, b, 0));
  const __m128i high =
      _mm_add_epi16(_mm_add_epi16(load(t.red, r, 1), load(t.green, g, 1)), load(t.blue, b, 1));
  __m128i best = _mm_min_epi16(low, high);
  best = _mm_min_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
  best = _mm_min_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
  best = _mm_min_epi16(best, _mm_shufflelo_epi16(best, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<std::uint8_t>(_mm_cvtsi128_si32(best) & 0x0F);
}

#else

inline std::uint8_t NearestIndex(const NearestTables& t, int r, int g, int b) {
  int best = 0xFFFF;
  for (int i = 0; i < 16; ++i) {
    best = std::min(best, t.red.key[r][i] + t.green.key[g][i] + t.blue.key[b][i]);
  }
  return static_cast<std::uint8_t>(best & 0x0F);
}

#endif

inline std::uint8_t NearestIndex(const NearestTables& t, PixelWord pixel) {
  return NearestIndex(t, RedOf(pixel), GreenOf(pixel), BlueOf(pixel));
}

}  // namespace duoframe::detail
