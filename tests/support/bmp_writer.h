#pragma once
// A small BMP writer for the reader's tests and fuzz seeds: it writes the
// headers, masks and colour table a test asks for, and encodes pixel values
// uncompressed or run-length encoded, so each test can build exactly the file
// it needs (and then damage it).

#include <array>
#include <cstdint>
#include <vector>

#include "duoframe/picture.h"

namespace duoframe::test {

struct BmpFormat {
  int width = 0;
  int height = 0;
  bool topDown = false;                  // written as a negative height
  int bits = 24;                         // bits per pixel
  std::uint32_t compression = 0;         // 0 none, 1 RLE8, 2 RLE4, 3 colour masks
  int headerSize = 40;                   // 12 (OS/2 core), 40, 108 (V4), 124 (V5)
  std::vector<PixelWord> palette{};      // the colour table as written
  std::uint32_t colorsUsed = 0;          // the header's colour count
  std::array<std::uint32_t, 3> masks{};  // red, green, blue; with compression 3
};

using Bytes = std::vector<std::uint8_t>;

// Stored pixel data for values given row by row from the top: palette
// indices, 16-bit pixels, 0xRRGGBB for 24 bits, or 32-bit pixel words (with
// no masks, 0xRRGGBB with a filler in the top byte).
Bytes EncodePixels(const BmpFormat& format, const std::vector<std::uint32_t>& values);

// The whole file: file header, info header, masks, colour table, then `data`.
Bytes BmpFile(const BmpFormat& format, const Bytes& data);

// The file for `values`.
inline Bytes BmpFor(const BmpFormat& format, const std::vector<std::uint32_t>& values) {
  return BmpFile(format, EncodePixels(format, values));
}

void PutLe16(Bytes& bytes, std::size_t at, std::uint32_t value);
void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value);

}  // namespace duoframe::test
