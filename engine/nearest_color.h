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

#include "duoframe/picture.h"

namespace duoframe::detail {

// The palette as channel columns, so that the 16 distances are computed side
// by side.
struct PaletteColumns {
  alignas(16) std::int16_t red[16];
  alignas(16) std::int16_t green[16];
  alignas(16) std::int16_t blue[16];
  alignas(16) std::int16_t index[16];
};

inline constexpr PaletteColumns kPaletteColumns = {
    {0, 255, 137, 122, 138, 104, 62, 208, 144, 92, 187, 85, 128, 172, 124, 171},
    {0, 255, 64, 191, 70, 169, 49, 220, 95, 71, 119, 85, 128, 234, 112, 171},
    {0, 255, 54, 199, 174, 65, 162, 113, 37, 0, 109, 85, 128, 136, 218, 171},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
};

// Per-channel distance tables, pre-shifted into key form: the key of palette
// entry i for (r, g, b) is kRedKeys[r][i] + kGreenKeys[g][i] + kBlueKeys[b][i],
// where only the red table carries the index in its low four bits.
struct ChannelKeys {
  alignas(16) std::int16_t key[256][16];
};

constexpr ChannelKeys MakeChannelKeys(const std::int16_t (&column)[16], bool withIndex) {
  ChannelKeys t{};
  for (int v = 0; v < 256; ++v) {
    for (int i = 0; i < 16; ++i) {
      const int d = v > column[i] ? v - column[i] : column[i] - v;
      t.key[v][i] = static_cast<std::int16_t>(d << 4 | (withIndex ? i : 0));
    }
  }
  return t;
}

inline constexpr ChannelKeys kRedKeys = MakeChannelKeys(kPaletteColumns.red, true);
inline constexpr ChannelKeys kGreenKeys = MakeChannelKeys(kPaletteColumns.green, false);
inline constexpr ChannelKeys kBlueKeys = MakeChannelKeys(kPaletteColumns.blue, false);

#if defined(__SSE2__)

inline std::uint8_t NearestIndex(int r, int g, int b) {
  const auto load = [](const ChannelKeys& t, int v, int half) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(&t.key[v][half * 8]));
  };
  const __m128i low = _mm_add_epi16(_mm_add_epi16(load(kRedKeys, r, 0), load(kGreenKeys, g, 0)),
                                    load(kBlueKeys, b, 0));
  const __m128i high = _mm_add_epi16(_mm_add_epi16(load(kRedKeys, r, 1), load(kGreenKeys, g, 1)),
                                     load(kBlueKeys, b, 1));
  __m128i best = _mm_min_epi16(low, high);
  best = _mm_min_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
  best = _mm_min_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
  best = _mm_min_epi16(best, _mm_shufflelo_epi16(best, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<std::uint8_t>(_mm_cvtsi128_si32(best) & 0x0F);
}

#else

inline std::uint8_t NearestIndex(int r, int g, int b) {
  int best = 0xFFFF;
  for (int i = 0; i < 16; ++i) {
    best = std::min(best, kRedKeys.key[r][i] + kGreenKeys.key[g][i] + kBlueKeys.key[b][i]);
  }
  return static_cast<std::uint8_t>(best & 0x0F);
}

#endif

inline std::uint8_t NearestIndex(PixelWord pixel) {
  return NearestIndex(RedOf(pixel), GreenOf(pixel), BlueOf(pixel));
}

}  // namespace duoframe::detail
