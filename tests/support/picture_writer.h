#pragma once
// Writes test pictures in the formats libvips saves (PNG, JPEG, WebP, TIFF,
// GIF), so each test makes exactly the file it needs.

#include <cstdint>
#include <string>
#include <vector>

namespace duoframe::test {

using Bytes = std::vector<std::uint8_t>;

// A picture of width x height pixels of `bands` samples each (1 grey, 2 grey
// and alpha, 3 RGB, 4 RGBA, 5 CMYK and alpha), 8 bits (`samples8`) or 16 bits (`samples16`).
struct TestPicture {
  int width = 0;
  int height = 0;
  int bands = 3;
  std::vector<std::uint8_t> samples8;
  std::vector<std::uint16_t> samples16;
  // EXIF orientation (JPEG): the pixels are stored turned so that this
  // orientation shows them as given.
  int orientation = 1;
};

// An RGB picture from 0xRRGGBB values, row by row from the top.
TestPicture RgbPicture(int width, int height, const std::vector<std::uint32_t>& pixels);

// The file bytes; `suffix` picks the format and options as libvips reads
// them: ".png", ".jpg[Q=95]", ".webp", ".tif", ".gif".
Bytes EncodeTestPicture(const TestPicture& picture, const std::string& suffix);

void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace duoframe::test
