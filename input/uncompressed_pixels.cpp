#include "uncompressed_pixels.h"

#include <algorithm>
#include <vector>

#include "pixel_row.h"

namespace duoframe::bmp {

bool ReadUncompressedPixels(const ByteSource& source, const Layout& layout, const Window& window) {
  const int width = static_cast<int>(std::min<std::int64_t>(layout.width, window.width));
  const int height = static_cast<int>(std::min<std::int64_t>(layout.height, window.height));
  if (width == 0 || height == 0 || layout.dataOffset >= source.size) return true;

  const std::uint64_t bits = static_cast<std::uint64_t>(layout.bitsPerPixel);
  // Rows are padded to whole 32-bit words.
  const std::uint64_t stride = (static_cast<std::uint64_t>(layout.width) * bits + 31) / 32 * 4;
  const std::uint64_t dataSize = source.size - layout.dataOffset;
  const std::size_t needed = (static_cast<std::size_t>(width) * bits + 7) / 8;
  // The 320x200 window's rows fit on the stack; a wider window's go on the heap.
  std::uint8_t narrow[kPictureWidth * 4];
  std::vector<std::uint8_t> wide(needed > sizeof narrow ? needed : 0);
  std::uint8_t* const row = wide.empty() ? narrow : wide.data();

  for (int y = 0; y < height; ++y) {
    const std::uint64_t storedRow = layout.topDown
                                        ? static_cast<std::uint64_t>(y)
                                        : static_cast<std::uint64_t>(layout.height - 1 - y);
    if (storedRow > dataSize / stride) continue;  // past the end of the file
    std::size_t count = 0;
    if (!ReadAt(source, layout.dataOffset + storedRow * stride, {row, needed}, count)) {
      return false;
    }
    // Only whole pixels are decoded; a row cut short keeps the rest white.
    const int available = static_cast<int>(std::min<std::uint64_t>(count * 8 / bits, width));
    DecodePixelRow(layout, row, available,
                   window.pixels + static_cast<std::size_t>(y) * window.width);
  }
  return true;
}

}  // namespace duoframe::bmp
