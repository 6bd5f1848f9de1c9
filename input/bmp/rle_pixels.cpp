#include "rle_pixels.h"

#include <algorithm>

namespace duoframe::bmp {
namespace {

// Reads the source front to back through a small buffer.
struct Stream {
  Stream(const ByteSource& from, std::uint64_t start) : source(from), position(start) {}

  const ByteSource& source;
  std::uint64_t position;
  std::uint8_t buffer[16 * 1024];
  std::size_t length = 0;
  std::size_t next = 0;
  bool failed = false;

  bool Byte(std::uint8_t& b) {
    if (next == length && !Refill()) return false;
    b = buffer[next++];
    return true;
  }

  // Reads up to n bytes into dst; returns how many it got.
  std::size_t Bytes(std::uint8_t* dst, std::size_t n) {
    std::size_t got = 0;
    while (got < n && Byte(dst[got])) ++got;
    return got;
  }

  bool Refill() {
    if (failed) return false;
    std::size_t count = 0;
    if (!ReadAt(source, position, buffer, count)) {
      failed = true;
      return false;
    }
    position += count;
    length = count;
    next = 0;
    return count > 0;
  }
};

}  // namespace

bool ReadRlePixels(const ByteSource& source, const Layout& layout, const Window& window,
                   std::int64_t& missingRows, std::int64_t& clippedRows) {
  const bool fourBit = layout.encoding == Encoding::kRle4;
  const std::int64_t visibleWidth = std::min<std::int64_t>(layout.width, window.width);
  // Rows in stored order; past the window a top-down file is still read
  // through (painting nothing), to tell whether its data is complete.
  const std::int64_t rows = layout.height;
  missingRows = 0;
  clippedRows = 0;
  std::int64_t x = 0;
  std::int64_t row = 0;
  std::int64_t clippedRow = -1;  // the last row counted in clippedRows

  // Paints n pixels from the current position; index(i) gives the i-th.
  PixelWord run[256];
  auto paint = [&](std::int64_t n, auto index) {
    const std::int64_t y = layout.topDown ? row : layout.height - 1 - row;
    if (y >= 0 && y < window.height && x < visibleWidth) {
      const std::int64_t end = std::min(x + n, visibleWidth);
      for (std::int64_t at = x; at < end; ++at) run[at - x] = layout.palette[index(at - x)];
      window.put(static_cast<int>(x), static_cast<int>(y), run, static_cast<int>(end - x));
    }
    if (x + n > layout.width && row != clippedRow) {
      clippedRow = row;
      ++clippedRows;
    }
    x += n;
  };

  Stream stream(source, layout.dataOffset);
  const auto ended = [&] {
    missingRows = layout.width > 0 ? std::max<std::int64_t>(0, rows - row) : 0;
  };
  while (row < rows) {
    std::uint8_t count = 0;
    std::uint8_t code = 0;
    if (!stream.Byte(count) || !stream.Byte(code)) {
      ended();
      break;
    }
    if (count > 0) {  // a run of one index, or of two alternating ones
      paint(count,
            [&](std::int64_t i) { return fourBit ? (i & 1 ? code & 0x0F : code >> 4) : code; });
    } else if (code == 0) {  // end of row
      x = 0;
      ++row;
    } else if (code == 1) {  // end of picture
      break;
    } else if (code == 2) {  // move dx pixels right and dy rows on
      std::uint8_t dx = 0;
      std::uint8_t dy = 0;
      if (!stream.Byte(dx) || !stream.Byte(dy)) {
        ended();
        break;
      }
      x += dx;
      row += dy;
    } else {  // `code` literal indices, padded to a whole 16-bit word
      std::uint8_t literal[256];
      const std::size_t size = fourBit ? (code + 1u) / 2 : code;
      const std::size_t got = stream.Bytes(literal, size + (size & 1));
      const std::int64_t pixels = std::min<std::int64_t>(code, fourBit ? 2 * got : got);
      paint(pixels, [&](std::int64_t i) {
        return fourBit ? (i & 1 ? literal[i / 2] & 0x0F : literal[i / 2] >> 4) : literal[i];
      });
      if (got < size) {
        ended();
        break;
      }
    }
  }
  return !stream.failed;
}

}  // namespace duoframe::bmp
