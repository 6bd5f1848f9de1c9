#pragma once
// What the headers of a BMP file say about its pixels, after checking.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "duoframe/picture.h"

namespace duoframe::bmp {

enum class Status { kOk, kReadError, kInvalid };

enum class Encoding { kUncompressed, kRle8, kRle4, kMasks };

// One colour channel of a 16- or 32-bit pixel: the bits of `mask`, shifted
// down by `shift`, give a value 0..max.
struct Channel {
  std::uint32_t mask = 0;
  unsigned shift = 0;
  std::uint32_t max = 0;
};

struct Layout {
  std::int64_t width = 0;   // 0 .. 2^31 - 1
  std::int64_t height = 0;  // 0 .. 2^31, whatever the row order
  bool topDown = false;     // rows stored from the top (negative height in the file)
  int bitsPerPixel = 0;     // 1, 4, 8, 16, 24 or 32
  Encoding encoding = Encoding::kUncompressed;
  std::array<PixelWord, 256> palette{};  // entries past the file's table stay black
  std::array<Channel, 3> channels{};     // red, green, blue of 16- and 32-bit pixels
  std::uint64_t dataOffset = 0;          // where the pixel data starts in the file
  // What the headers claim that cannot be so and was read past, in words
  // ("a colour count of 300, more than 8 bits index"); empty when none.
  std::string oddities;
};

// Where decoded pixels go: the pixels of the top-left `width` x `height` of
// the picture are handed to `put` a run at a time (`count` pixels of row y,
// row 0 at the top, from column x on), rows in the order they are stored, each
// pixel at most once. Pixels the file does not supply are not handed over.
struct Window {
  int width = 0;
  int height = 0;
  std::function<void(int x, int y, const PixelWord* pixels, int count)> put;
};

}  // namespace duoframe::bmp
