#pragma once
// Helpers shared by the output tests: file contents and a recognisable image.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "duoframe/c64.h"
#include "scratch_folder.h"

namespace duoframe::test {

// An image whose bytes differ from page to page and within each page, so that
// a byte in the wrong place shows.
inline IfliImageBytes PatternImage(unsigned seed = 0) {
  IfliImageBytes image{};
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8) * 13 + seed);
  }
  return image;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace duoframe::test
