#pragma once
// Turns the stored bytes of one uncompressed row into pixel words.

#include <cstdint>

#include "bmp_layout.h"

namespace duoframe::bmp {

// Widens a channel of a 16- or 32-bit pixel to 0..255, rounding to nearest, so
// that a channel's largest value maps to 255 and 0 to 0.
std::uint8_t WidenChannel(const Channel& channel, std::uint32_t pixel);

// Decodes the first `count` pixels of a row whose stored bytes start at
// `bytes` (which must hold them all) into out[0 .. count-1].
void DecodePixelRow(const Layout& layout, const std::uint8_t* bytes, int count, PixelWord* out);

}  // namespace duoframe::bmp
