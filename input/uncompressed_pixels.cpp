#include "uncompressed_pixels.h"

#include <algorithm>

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
  // The stored rows the file holds at least in part: 0 .. lastStored.
  const std::uint64_t lastStored = dataSize / stride;
  // A row is read in runs of whole bytes, so a very wide row never needs
  // its own buffer; the 320-pixel window's rows are one run. Where the
  // window's rows are one run and whole stored rows fit in the buffer,
  // neighbouring rows are read together.
  constexpr int kRun = 8192;
  std::uint8_t bytes[kRun * 4];
  PixelWord pixels[kRun];
  const int rowsPerRead =
      width <= kRun && stride <= sizeof bytes ? static_cast<int>(sizeof bytes / stride) : 0;

  for (int y = 0; y < height; ++y) {
    const std::uint64_t storedRow = layout.topDown
                                        ? static_cast<std::uint64_t>(y)
                                        : static_cast<std::uint64_t>(layout.height - 1 - y);
    if (storedRow > lastStored) {  // past the end of the file
      if (layout.topDown) break;
      // Bottom-up, the rows still to come are stored ever earlier.
      y = static_cast<int>(layout.height - 1 - static_cast<std::int64_t>(lastStored)) - 1;
      continue;
    }
    if (rowsPerRead > 0) {
      // Rows y .. y + band - 1 lie side by side in the file, from the stored
      // row `first` on: upwards when top-down, downwards when bottom-up.
      const std::uint64_t ahead = layout.topDown ? lastStored - storedRow : storedRow;
      const int band = static_cast<int>(
          std::min<std::uint64_t>({static_cast<std::uint64_t>(rowsPerRead), ahead + 1,
                                   static_cast<std::uint64_t>(height - y)}));
      const std::uint64_t first = layout.topDown ? storedRow : storedRow + 1 - band;
      std::size_t count = 0;
      if (!ReadAt(source, layout.dataOffset + first * stride, {bytes, band * stride}, count)) {
        return false;
      }
      for (int k = 0; k < band; ++k) {
        const std::uint64_t at = (layout.topDown ? k : band - 1 - k) * stride;
        // Only whole pixels are decoded; a row cut short keeps the rest white.
        const std::uint64_t present = count > at ? count - at : 0;
        const int available = static_cast<int>(std::min<std::uint64_t>(present * 8 / bits, width));
        if (available == 0) continue;
        DecodePixelRow(layout, bytes + at, available, pixels);
        window.put(0, y + k, pixels, available);
      }
      y += band - 1;
      continue;
    }
    for (int x = 0; x < width; x += kRun) {
      const int run = std::min(kRun, width - x);
      const std::size_t needed = (static_cast<std::size_t>(run) * bits + 7) / 8;
      std::size_t count = 0;
      if (!ReadAt(source, layout.dataOffset + storedRow * stride + static_cast<std::uint64_t>(x) * bits / 8,
                  {bytes, needed}, count)) {
        return false;
      }
      // Only whole pixels are decoded; a row cut short keeps the rest white.
      const int available = static_cast<int>(std::min<std::uint64_t>(count * 8 / bits, run));
      if (available == 0) break;
      DecodePixelRow(layout, bytes, available, pixels);
      window.put(x, y, pixels, available);
      if (available < run) break;
    }
  }
  return true;
}

}  // namespace duoframe::bmp
