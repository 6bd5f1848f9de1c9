/*
 * Turns the start of a BMP byte source into a checked description of its pixels: size, row order,
 * encoding, channels, palette and data offset. One pass walks forward through file header, info
 * header, optional masks and colour table, with a running position marking where the next part
 * begins. Small helpers fetch exact byte counts, test the masks and derive each channel's shift
 * and range. Values no picture can have end the read with a status, while a few claims that can be
 * read past are collected as text instead.
 */
#include "bmp_header.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace duoframe::bmp {
namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kHeaderWithMasksSize = 52;  // 40 bytes + red, green, blue masks
constexpr std::size_t kLargestHeaderRead = 124;     // the V5 header; later bytes are unused

// Reads exactly dst.size() bytes, or reports why not.
Status ReadExactly(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> dst) {
  // A short read counts as a read error just like a failed one, so a truncated header is never
  // taken for an invalid one.
  std::size_t count = 0;
  if (!ReadAt(source, offset, dst, count)) return Status::kReadError;
  return count == dst.size() ? Status::kOk : Status::kReadError;
}

Channel MakeChannel(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  // For a mask of 0 the count of trailing zeros would be 32, and shifting a 32-bit value that far
  // is undefined, so shift and max stay 0. A mask of 0x7C00 gives shift 10 and max 31.
  if (mask != 0) {
    c.shift = static_cast<unsigned>(std::countr_zero(mask));
    c.max = mask >> c.shift;
  }
  return c;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Why three colour masks can describe no pixel: all 0, two sharing bits, or
// one whose bits are not one run; empty when they can.
std::string ImpossibleMasks(const std::uint32_t (&masks)[3]) {
  static constexpr const char* kNames[] = {"red", "green", "blue"};
  if ((masks[0] | masks[1] | masks[2]) == 0) return "its colour masks are all 0";
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j)
      if ((masks[i] & masks[j]) != 0)
        return std::string("its ") + kNames[i] + " and " + kNames[j] + " colour masks overlap: " +
               Hex(masks[i]) + " and " + Hex(masks[j]);
    if (masks[i] == 0) continue;  // a channel without bits is 0 throughout
    // Moved down to bit 0, an unbroken run is all ones, so adding 1 shares no bit with it: 0xF800
    // becomes 0x1F, and 0x1F & 0x20 is 0. A mask of 5 leaves 5 & 6 = 4 and is refused.
    const std::uint32_t run = masks[i] >> std::countr_zero(masks[i]);
    if ((run & (run + 1)) != 0)
      return std::string("its ") + kNames[i] + " colour mask " + Hex(masks[i]) +
             " is not one run of bits";
  }
  return {};
}

void Note(std::string& oddities, const std::string& note) {
  oddities += oddities.empty() ? note : "; " + note;
}

bool ValidBitsPerPixel(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

// Works on a local copy, so `layout` changes only on success.
Status ReadLayout(const ByteSource& source, Layout& layout, std::string& reason) {
  std::uint8_t fileHeader[kFileHeaderSize];
  if (Status s = ReadExactly(source, 0, fileHeader); s != Status::kOk) return s;
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return Status::kInvalid;
  const std::uint64_t declaredDataOffset = Le32(fileHeader + 10);

  std::uint8_t header[kLargestHeaderRead] = {};
  // The first four bytes give the header's own size, which decides how much to read; the second
  // read starts again at the same offset, so field offsets count from the size field.
  if (Status s = ReadExactly(source, kFileHeaderSize, {header, 4}); s != Status::kOk) return s;
  const std::uint32_t headerSize = Le32(header);
  if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) return Status::kInvalid;
  const std::size_t headerRead = std::min<std::size_t>(headerSize, kLargestHeaderRead);
  if (Status s = ReadExactly(source, kFileHeaderSize, {header, headerRead}); s != Status::kOk) {
    return s;
  }
  std::uint64_t position = kFileHeaderSize + headerSize;
  // Header bytes past the 124 read are otherwise unchecked, so the source must be long enough to
  // hold the whole declared header.
  if (source.size < position) return Status::kReadError;

  Layout out;
  std::uint32_t planes = 0;
  std::uint32_t bits = 0;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::uint64_t entrySize = 4;
  if (headerSize == kCoreHeaderSize) {
    out.width = Le16(header + 4);
    out.height = Le16(header + 6);
    planes = Le16(header + 8);
    bits = Le16(header + 10);
    entrySize = 3;
  } else {
    out.width = static_cast<std::int32_t>(Le32(header + 4));
    // Widened to 64 bits before the sign is dropped, so -2^31 becomes 2^31 without overflow.
    const std::int64_t height = static_cast<std::int32_t>(Le32(header + 8));
    out.topDown = height < 0;
    out.height = height < 0 ? -height : height;
    planes = Le16(header + 12);
    bits = Le16(header + 14);
    compression = Le32(header + 16);
    colorsUsed = Le32(header + 32);
  }
  if (planes != 1 || !ValidBitsPerPixel(bits) || out.width < 0) return Status::kInvalid;
  out.bitsPerPixel = static_cast<int>(bits);

  switch (compression) {
    case 0:
      out.encoding = Encoding::kUncompressed;
      break;
    case 1:
      if (bits != 8) return Status::kInvalid;
      out.encoding = Encoding::kRle8;
      break;
    case 2:
      if (bits != 4) return Status::kInvalid;
      out.encoding = Encoding::kRle4;
      break;
    case 3:
      if (bits != 16 && bits != 32) return Status::kInvalid;
      out.encoding = Encoding::kMasks;
      break;
    default:
      return Status::kInvalid;
  }

  std::uint32_t masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  if (bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  if (out.encoding == Encoding::kMasks) {
    // A header of 52 bytes or more holds the masks at offset 40. A shorter one has them right
    // behind it, and the position must then move on 12 bytes so that the colour table or pixels
    // are sought after them.
    const std::uint8_t* at = header + kInfoHeaderSize;
    std::uint8_t following[12];
    if (headerSize < kHeaderWithMasksSize) {
      if (Status s = ReadExactly(source, position, following); s != Status::kOk) return s;
      position += sizeof following;
      at = following;
    }
    for (int i = 0; i < 3; ++i) masks[i] = Le32(at + 4 * i);
    // A 16-bit pixel has no higher bits, so they are dropped before the check and cannot make
    // masks overlap or break a run.
    if (bits == 16) {
      for (auto& m : masks) m &= 0xFFFF;
    }
    reason = ImpossibleMasks(masks);
    if (!reason.empty()) return Status::kInvalid;
  }
  for (int i = 0; i < 3; ++i) out.channels[i] = MakeChannel(masks[i]);
  // Taken before the colour table, so an offset into the table still counts as usable. With a
  // 40-byte header, no masks and 256 entries this is 54: a declared 100 is kept, while 10 is
  // replaced by 1078.
  const std::uint64_t headersEnd = position;

  if (bits <= 8) {
    const std::uint32_t full = 1u << bits;
    // At most 256 entries of 4 bytes result, which is what the buffer below holds; a count of 300
    // at 8 bits becomes 256.
    const std::uint32_t entries = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
    if (colorsUsed > full)
      Note(out.oddities, "its header gives " + std::to_string(colorsUsed) + " colours, more than " +
                             std::to_string(bits) + " bits index; the " + std::to_string(full) +
                             " of a full table are read");
    std::uint8_t table[256 * 4];
    const std::size_t tableSize = entries * entrySize;
    if (Status s = ReadExactly(source, position, {table, tableSize}); s != Status::kOk) {
      return s;
    }
    for (std::uint32_t i = 0; i < entries; ++i) {
      const std::uint8_t* e = table + i * entrySize;
      // Entries are stored blue first, and the fourth byte of a 4-byte entry is ignored.
      out.palette[i] = MakePixel(e[2], e[1], e[0]);
    }
    position += tableSize;
  } else {
    // A table in a picture without indices only advises on display colours.
    position += colorsUsed * entrySize;
  }

  // The file header says where the pixels start, also when the colour table
  // holds fewer entries than the header implies (the entries read past its
  // end are then pixel bytes, which no pixel of a correct file indexes). An
  // offset that points back into the headers cannot be right; the pixels then
  // follow the table.
  out.dataOffset = declaredDataOffset >= headersEnd ? declaredDataOffset : position;
  if (declaredDataOffset < headersEnd)
    Note(out.oddities, "its pixel data offset " + std::to_string(declaredDataOffset) +
                           " points into its headers; the pixels are read from byte " +
                           std::to_string(position) + ", after them");
  layout = out;
  return Status::kOk;
}

}  // namespace duoframe::bmp
