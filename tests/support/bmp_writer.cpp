/*
 * Builds BMP files in two steps: pixel values become stored rows, then headers and colour table
 * are put in front of them. EncodePixels visits the rows in file order and hands each to PackRow
 * or RleRow, which append to one shared buffer. BmpFile needs the finished pixel data, because its
 * size goes into the headers. PutLe16 and PutLe32 overwrite fields of a file already built, which
 * lets a test spoil one value and keep the rest.
 */
#include "bmp_writer.h"

#include <algorithm>

namespace duoframe::test {
namespace {

void Append16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x00010002 is stored as 02 00 01 00; Append16 drops the upper bits itself.
void Append32(Bytes& out, std::uint32_t v) {
  Append16(out, v);
  Append16(out, v >> 16);
}

void PackRow(const BmpFormat& format, const std::uint32_t* row, Bytes& out) {
  // The buffer already holds earlier rows, so padding is counted from where this row starts. Three
  // pixels of 24 bits take 9 bytes and are padded to 12.
  const std::size_t start = out.size();
  switch (format.bits) {
    case 1:
    case 4:
    case 8: {
      const int perByte = 8 / format.bits;
      for (int x = 0; x < format.width; x += perByte) {
        std::uint32_t b = 0;
        for (int i = 0; i < perByte; ++i) {
          // Places past the right edge are filled with 0: five 4-bit pixels take three bytes, the
          // last with an empty low half.
          const std::uint32_t v = x + i < format.width ? row[x + i] : 0;
          // The leftmost pixel takes the highest bits. An index must fit in format.bits, or it
          // would spill into its neighbour.
          b |= v << (8 - format.bits * (i + 1));
        }
        out.push_back(static_cast<std::uint8_t>(b));
      }
      break;
    }
    case 16:
      for (int x = 0; x < format.width; ++x) Append16(out, row[x]);
      break;
    case 24:
      for (int x = 0; x < format.width; ++x) {
        out.push_back(BlueOf(row[x]));
        out.push_back(GreenOf(row[x]));
        out.push_back(RedOf(row[x]));
      }
      break;
    case 32:
      for (int x = 0; x < format.width; ++x) Append32(out, row[x]);
      break;
  }
  while ((out.size() - start) % 4 != 0) out.push_back(0);
}

// Runs of one index where three or more repeat, literal stretches elsewhere
// (single pixels as runs of one, since a literal needs at least three).
void RleRow(const BmpFormat& format, const std::uint32_t* row, Bytes& out) {
  const bool four = format.compression == 2;
  int x = 0;
  // Length of the run starting at a pixel, capped at 255 because the count is stored in one byte.
  auto runAt = [&](int at) {
    int n = 1;
    while (at + n < format.width && n < 255 && row[at + n] == row[at]) ++n;
    return n;
  };
  while (x < format.width) {
    int n = runAt(x);
    // With fewer than three pixels left no literal fits, so even a short run is written as a run.
    if (n >= 3 || format.width - x < 3) {
      out.push_back(static_cast<std::uint8_t>(n));
      // A 4-bit run alternates between the two halves of its byte, so both hold the index: 5
      // becomes 0x55.
      out.push_back(static_cast<std::uint8_t>(four ? row[x] << 4 | row[x] : row[x]));
      x += n;
      continue;
    }
    // The literal reaches up to the next run of three or more. The pixel at x starts no such run,
    // so at least one pixel is taken and the outer loop advances.
    int end = x;
    while (end < format.width && end - x < 254 && runAt(end) < 3) ++end;
    const int count = end - x;
    // In 1 2 2 2 the literal would be one pixel long, so 1 is written as a run of one before the
    // run of 2s.
    if (count < 3) {  // too short for a literal
      for (int i = 0; i < count; ++i) {
        out.push_back(1);
        out.push_back(static_cast<std::uint8_t>(four ? row[x + i] << 4 : row[x + i]));
      }
    } else {
      out.push_back(0);
      // The count is in pixels, not bytes: five 4-bit pixels store 5, then three bytes and a zero
      // to reach an even length.
      out.push_back(static_cast<std::uint8_t>(count));
      const std::size_t start = out.size();
      for (int i = 0; i < count; i += four ? 2 : 1) {
        if (four) {
          const std::uint32_t lo = i + 1 < count ? row[x + i + 1] : 0;
          out.push_back(static_cast<std::uint8_t>(row[x + i] << 4 | lo));
        } else {
          out.push_back(static_cast<std::uint8_t>(row[x + i]));
        }
      }
      if ((out.size() - start) % 2 != 0) out.push_back(0);
    }
    x = end;
  }
  // The pair 0 0 ends the row.
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

Bytes EncodePixels(const BmpFormat& format, const std::vector<std::uint32_t>& values) {
  Bytes out;
  const bool rle = format.compression == 1 || format.compression == 2;
  for (int i = 0; i < format.height; ++i) {
    // Rows are stored bottom first unless topDown is set: with height 3 the first row written is y
    // = 2.
    const int y = format.topDown ? i : format.height - 1 - i;
    const std::uint32_t* row = values.data() + static_cast<std::size_t>(y) * format.width;
    if (rle) {
      RleRow(format, row, out);
    } else {
      PackRow(format, row, out);
    }
  }
  // The pair 0 1 ends the bitmap, after the last row's own end mark.
  if (rle) {
    out.push_back(0);
    out.push_back(1);
  }
  return out;
}

Bytes BmpFile(const BmpFormat& format, const Bytes& data) {
  const bool core = format.headerSize == 12;
  // Headers of 52 bytes or more hold the masks themselves; for shorter ones they follow as 12
  // extra bytes, which the pixel offset must include.
  const bool masksAfter = format.compression == 3 && format.headerSize < 52;
  const std::size_t entry = core ? 3 : 4;
  // With a 40-byte header and 256 colours this is 14 + 40 + 1024 = 1078.
  const std::size_t offset =
      14 + format.headerSize + (masksAfter ? 12 : 0) + format.palette.size() * entry;
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  Append32(out, static_cast<std::uint32_t>(offset + data.size()));
  Append32(out, 0);
  Append32(out, static_cast<std::uint32_t>(offset));
  if (core) {
    Append32(out, 12);
    Append16(out, static_cast<std::uint32_t>(format.width));
    Append16(out, static_cast<std::uint32_t>(format.height));
    Append16(out, 1);
    Append16(out, static_cast<std::uint32_t>(format.bits));
  } else {
    Append32(out, static_cast<std::uint32_t>(format.headerSize));
    Append32(out, static_cast<std::uint32_t>(format.width));
    Append32(out, static_cast<std::uint32_t>(format.topDown ? -format.height : format.height));
    Append16(out, 1);
    Append16(out, static_cast<std::uint32_t>(format.bits));
    Append32(out, format.compression);
    Append32(out, static_cast<std::uint32_t>(data.size()));
    Append32(out, 2835);
    Append32(out, 2835);
    Append32(out, format.colorsUsed);
    Append32(out, 0);
    if (format.headerSize >= 52) {
      for (std::uint32_t m : format.masks) Append32(out, format.compression == 3 ? m : 0);
    }
    // Fills the rest of a longer header with zeros: of 108 bytes, 52 are written above and 56 are
    // added here.
    out.resize(14 + format.headerSize, 0);
    if (masksAfter) {
      for (std::uint32_t m : format.masks) Append32(out, m);
    }
  }
  for (PixelWord c : format.palette) {
    out.push_back(BlueOf(c));
    out.push_back(GreenOf(c));
    out.push_back(RedOf(c));
    if (!core) out.push_back(0);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// at() throws for a position past the end instead of writing outside the file.
void PutLe16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  PutLe16(bytes, at, value);
  PutLe16(bytes, at + 2, value >> 16);
}

}  // namespace duoframe::test
