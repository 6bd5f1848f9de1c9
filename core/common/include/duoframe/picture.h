#pragma once
// The 320x200 picture of pixel words that every stage passes on.

#include <array>
#include <cstddef>
#include <cstdint>

namespace duoframe {

// A pixel word: 0x00RRGGBB (red in bits 16-23, green 8-15, blue 0-7).
using PixelWord = std::uint32_t;

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr int kPixelCount = kPictureWidth * kPictureHeight;

// A 320x200 picture, row-major, row 0 at the top: pixel (x, y) is at y * 320 + x.
using Picture = std::array<PixelWord, kPixelCount>;

inline constexpr std::uint8_t RedOf(PixelWord w) {
  return static_cast<std::uint8_t>(w >> 16);
}
inline constexpr std::uint8_t GreenOf(PixelWord w) {
  return static_cast<std::uint8_t>(w >> 8);
}
inline constexpr std::uint8_t BlueOf(PixelWord w) {
  return static_cast<std::uint8_t>(w);
}
inline constexpr PixelWord MakePixel(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFFu) << 16 | (g & 0xFFu) << 8 | (b & 0xFFu);
}

}  // namespace duoframe
