/*
 * Decodes stored pixels of 1, 4, 8, 16, 24 or 32 bits into pixel words. Depths up to 8 look the
 * stored index up in the layout's palette, 16-bit pixels and 32-bit ones with masks go through
 * WidenChannel once per channel, and the rest take their three colour bytes as they are.
 */
#include "pixel_row.h"

#include <endian.h>

#include <cstring>

namespace duoframe::bmp {

std::uint8_t WidenChannel(const Channel& channel, std::uint32_t pixel) {
  // The largest value is the divisor below, so a channel with a max of 0 has to return first.
  if (channel.max == 0) return 0;
  // Held in 64 bits because a wide channel times 255 would overflow 32. Adding half of max rounds
  // to nearest: with max 31, value 16 gives (4080 + 15) / 31 = 132.
  const std::uint64_t value = (pixel & channel.mask) >> channel.shift;
  return static_cast<std::uint8_t>((value * 255 + channel.max / 2) / channel.max);
}

namespace {

PixelWord FromMasks(const Layout& layout, std::uint32_t pixel) {
  return MakePixel(WidenChannel(layout.channels[0], pixel), WidenChannel(layout.channels[1], pixel),
                   WidenChannel(layout.channels[2], pixel));
}

}  // namespace

void DecodePixelRow(const Layout& layout, const std::uint8_t* bytes, int count, PixelWord* out) {
  switch (layout.bitsPerPixel) {
    case 1:
      // The leftmost pixel is the top bit: x = 10 takes byte 1 shifted right by 5.
      for (int x = 0; x < count; ++x) out[x] = layout.palette[(bytes[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case 4:
      for (int x = 0; x < count; ++x) {
        const std::uint8_t b = bytes[x >> 1];
        out[x] = layout.palette[(x & 1) ? (b & 0x0F) : (b >> 4)];
      }
      break;
    case 8:
      for (int x = 0; x < count; ++x) out[x] = layout.palette[bytes[x]];
      break;
    case 16:
      for (int x = 0; x < count; ++x) {
        const std::uint8_t* p = bytes + 2 * x;
        out[x] = FromMasks(layout, p[0] | static_cast<std::uint32_t>(p[1]) << 8);
      }
      break;
    case 24: {
      // Blue, green, red is the pixel word's own byte order, little-endian:
      // all but the last pixel are read as four bytes with the next one's
      // first byte masked off.
      int x = 0;
      // With count 3, pixels 0 and 1 read bytes 0..3 and 3..6; a four-byte read for pixel 2 would
      // reach byte 9, past the 9 bytes the caller must supply.
      for (; x + 1 < count; ++x) {
        std::uint32_t word;
        std::memcpy(&word, bytes + 3 * x, sizeof word);
        out[x] = le32toh(word) & 0x00FFFFFFu;
      }
      for (; x < count; ++x) {
        const std::uint8_t* p = bytes + 3 * x;
        out[x] = MakePixel(p[2], p[1], p[0]);
      }
      break;
    }
    case 32:
      for (int x = 0; x < count; ++x) {
        const std::uint8_t* p = bytes + 4 * x;
        if (layout.encoding == Encoding::kMasks) {
          out[x] = FromMasks(layout, p[0] | static_cast<std::uint32_t>(p[1]) << 8 |
                                         static_cast<std::uint32_t>(p[2]) << 16 |
                                         static_cast<std::uint32_t>(p[3]) << 24);
        } else {
          // The fourth byte is ignored here.
          out[x] = MakePixel(p[2], p[1], p[0]);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace duoframe::bmp
