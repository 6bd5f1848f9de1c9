#include "uncompressed_pixels.h"

#include <algorithm>
#include <memory>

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
  // window's rows are one run and whole stored rows fit in 4 KB, neighbouring
  // rows are read together. A window up to 1024 pixels wide is read with
  // small buffers on the stack, so that a small picture touches few fresh
  // pages; a wider one with buffers of a run's size on the heap.
  constexpr int kRun = 8192;
  constexpr int kSmallRun = 1024;
  constexpr std::uint64_t kBandBytes = 4 * kSmallRun;
  const int run = std::min(kRun, width);
  const int rowsPerRead =
      width <= kRun && stride <= kBandBytes ? static_cast<int>(kBandBytes / stride) : 0;
  std::uint8_t smallBytes[kBandBytes];
  PixelWord smallPixels[kSmallRun];
  std::unique_ptr<std::uint8_t[]> largeBytes;
  std::unique_ptr<PixelWord[]> largePixels;
  std::uint8_t* bytes = smallBytes;
  PixelWord* pixels = smallPixels;
  if (run > kSmallRun) {
    largeBytes = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(run) * 4);
    largePixels = std::make_unique_for_overwrite<PixelWord[]>(static_cast<std::size_t>(run));
    bytes = largeBytes.get();
    pixels = largePixels.get();
  }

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
      const int wanted = std::min(kRun, width - x);
      const std::size_t needed = (static_cast<std::size_t>(wanted) * bits + 7) / 8;
      std::size_t count = 0;
      if (!ReadAt(source, layout.dataOffset + storedRow * stride + static_cast<std::uint64_t>(x) * bits / 8,
                  {bytes, needed}, count)) {
        return false;
      }
      // Only whole pixels are decoded; a row cut short keeps the rest white.
      const int available = static_cast<int>(std::min<std::uint64_t>(count * 8 / bits, wanted));
      if (available == 0) break;
      DecodePixelRow(layout, bytes, available, pixels);
      window.put(x, y, pixels, available);
      if (available < wanted) break;
    }
  }
  return true;
}

}  // namespace duoframe::bmp
