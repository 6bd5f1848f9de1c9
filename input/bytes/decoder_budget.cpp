/*
 * Estimates from a file's structure, without decoding its picture, whether decoding would exceed
 * the limits on memory, profile size, text, pages or strips. WithinDecoderBudget picks a check by
 * the leading signature: the PNG, GIF and WebP checks walk the chunks or blocks in file order,
 * while Tiff follows offsets from directory to directory. A check that returns false has filled in
 * `reason`. Input that is unknown, unreadable or cut short is not refused for that, so true does
 * not mean that the file is valid.
 */
#include "duoframe/decoder_budget.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace duoframe {
namespace {

std::string Size(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string IccMessage(std::uint64_t bytes) {
  // Rounds up to whole megabytes, so a profile of 8 MB and one byte reads as 9 MB and not as a
  // size equal to the limit.
  return "ICC profile of " + std::to_string((bytes + (1 << 20) - 1) >> 20) +
         " MB, more than the limit of " + std::to_string(kMaxIccBytes >> 20) + " MB";
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a first byte of 128 or more shifted by
  // 24 would not fit.
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// The bytes that `length` bytes of zlib data at the reader unpack to, counted
// up to `most` (more: most + 1). Damaged data counts as far as it unpacks.
std::uint64_t UnpackedBytes(ByteReader& reader, std::uint64_t length, std::uint64_t most) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 0;
  std::array<std::uint8_t, 4096> in{};
  std::array<std::uint8_t, 64 * 1024> out{};
  std::uint64_t unpacked = 0;
  int status = Z_OK;
  // The total is tested once per output block, so the result can pass `most` by up to 64 KB; the
  // caller only needs to see that it is larger.
  while (status == Z_OK && unpacked <= most) {
    if (z.avail_in == 0) {
      std::size_t got = 0;
      // `length` falls with each byte read, so it stays the number of chunk bytes the reader has
      // not yet passed.
      while (got < in.size() && length > 0 && reader.Byte(in[got])) {
        ++got;
        --length;
      }
      // The data ended before the zlib stream did; what was unpacked so far still counts.
      if (got == 0) break;
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(got);
    }
    // The same block is overwritten each time, since only the number of bytes matters, so memory
    // stays constant however much the data unpacks to.
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    status = inflate(&z, Z_NO_FLUSH);
    unpacked += out.size() - z.avail_out;
    if (status == Z_BUF_ERROR && z.avail_out == out.size()) status = Z_OK;  // wants input
  }
  inflateEnd(&z);
  // Passes whatever the zlib stream left unread, so that the reader stands at the end of the
  // chunk's data, where CheckPng expects it.
  reader.Skip(length);
  return unpacked;
}

// PNG: the colour profile (iCCP) is read whole, and the compressed text
// chunks (zTXt, iTXt) are unpacked whole, each up to 8 MB, as metadata: a
// few KB of them can unpack to gigabytes. Both come before the data, whose
// chunks end the walk.
bool CheckPng(const ByteSource& source, std::string& reason) {
  ByteReader reader(source, 8);
  // Summed over all text chunks, so that many small ones count together against the limit.
  std::uint64_t text = 0;
  for (;;) {
    std::uint8_t head[8];
    for (auto& b : head)
      if (!reader.Byte(b)) return true;
    std::uint64_t length = BigEndian32(head);
    const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
    if (type == "IDAT" || type == "IEND") return true;
    // The limit is applied to the chunk's stored length; the profile is not unpacked here.
    if (type == "iCCP" && length > kMaxIccBytes) {
      reason = IccMessage(length);
      return false;
    }
    // zTXt: keyword, 0, method, zlib data; iTXt: keyword, 0, compressed,
    // method, language, 0, translated keyword, 0, text (zlib data when
    // compressed).
    const auto next = [&](std::uint8_t& b) {
      // Refusing to read at length 0 keeps a malformed field from running on into the next chunk.
      if (length == 0 || !reader.Byte(b)) return false;
      --length;
      return true;
    };
    const auto pastZero = [&] {
      for (std::uint8_t b = 1; next(b);)
        if (b == 0) return true;
      return false;
    };
    std::uint8_t flag = 0, method = 0;
    // The order of the tests is the order of the fields, as each one consumes its bytes. A zTXt
    // chunk of 20 bytes with the keyword "Title" uses 6 bytes up to the zero and 1 for the method,
    // leaving 13 bytes of zlib data. An iTXt chunk whose flag is not 1 stops there and its
    // remainder is skipped below.
    const bool compressed =
        type == "zTXt"   ? pastZero() && next(method)
        : type == "iTXt" ? pastZero() && next(flag) && next(method) && flag == 1 && pastZero() &&
                               pastZero()
                         : false;
    if (compressed) {
      // Only the rest of the allowance is passed on. The subtraction cannot wrap, because a total
      // above the limit returns just below.
      text += UnpackedBytes(reader, length, kMaxPngTextBytes - text);
      length = 0;
      if (text > kMaxPngTextBytes) {
        reason = "PNG text chunks (zTXt, iTXt) unpacking to more than " +
                 std::to_string(kMaxPngTextBytes >> 20) + " MB, the limit";
        return false;
      }
    }
    // The 4 bytes are the checksum after the chunk's data. `length` has 64 bits, so the sum cannot
    // wrap even for the largest 32-bit length.
    reader.Skip(length + 4);
  }
}

// GIF: the decoder paints each frame onto a screen of 4 bytes a pixel, which
// grows to hold any frame that lies outside it. The frames' descriptors are
// read through (each frame's data skipped by its blocks). A screen of no
// pixels holds no picture.
bool CheckGif(const ByteSource& source, std::string& reason) {
  auto reader = std::make_unique<ByteReader>(source);
  std::array<std::uint8_t, 13> header{};
  for (auto& b : header)
    if (!reader->Byte(b)) return true;
  const std::uint64_t screenWidth = header[6] | header[7] << 8;
  const std::uint64_t screenHeight = header[8] | header[9] << 8;
  if (screenWidth == 0 || screenHeight == 0) {
    reason = "the GIF's screen is " + Size(screenWidth, screenHeight) + ": it holds no picture";
    return false;
  }
  std::uint64_t width = screenWidth, height = screenHeight;
  // The top bit announces a global colour table of 3-byte entries, 2 to the power n + 1 of them:
  // with n = 7 that is 3 << 8 = 768 bytes.
  if (header[10] & 0x80) reader->Skip(3u << ((header[10] & 7) + 1));
  // Passes a chain of blocks, each led by its size, up to and including the empty one that ends
  // it; false means the data ended first.
  const auto skipBlocks = [&] {
    std::uint8_t size = 0;
    do {
      if (!reader->Byte(size)) return false;
      reader->Skip(size);
    } while (size != 0);
    return true;
  };
  for (;;) {
    std::uint8_t kind = 0;
    // Leaves the loop instead of returning, so that the frames seen before the data ended are
    // still measured below.
    if (!reader->Byte(kind)) break;
    if (kind == 0x21) {  // an extension: its label, then blocks
      std::uint8_t label = 0;
      if (!reader->Byte(label) || !skipBlocks()) break;
    } else if (kind == 0x2C) {  // a frame
      std::array<std::uint8_t, 9> frame{};
      bool complete = true;
      for (auto& b : frame) complete = complete && reader->Byte(b);
      if (!complete) break;
      const std::uint64_t left = frame[0] | frame[1] << 8, top = frame[2] | frame[3] << 8;
      const std::uint64_t frameWidth = frame[4] | frame[5] << 8, frameHeight = frame[6] | frame[7] << 8;
      // The screen grows to the frame's far edge: on a screen 10 wide, a frame at left 8 that is 5
      // wide makes it 13. All fields have 16 bits, so a side is at most 131070 and the byte count
      // below fits easily in 64 bits.
      width = std::max(width, left + frameWidth);
      height = std::max(height, top + frameHeight);
      if (frame[8] & 0x80) reader->Skip(3u << ((frame[8] & 7) + 1));
      // One byte, the code size, stands between the colour table and the frame's data blocks.
      std::uint8_t codeSize = 0;
      if (!reader->Byte(codeSize) || !skipBlocks()) break;
    } else {
      break;  // the end, or damage the decoder reports
    }
  }
  const std::uint64_t bytes = width * height * 4;
  if (bytes > kMaxDecoderBytes) {
    const bool grown = width != screenWidth || height != screenHeight;
    reason = DecoderBudgetMessage(
        "GIF of " + Size(width, height) + " pixels" +
            (grown ? " (a frame outside its " + Size(screenWidth, screenHeight) + " screen)" : ""),
        bytes);
    return false;
  }
  return true;
}

// TIFF, classic and BigTIFF: the pages' chain, and the first page's strips
// or tiles and colour profile.
class Tiff {
 public:
  explicit Tiff(const ByteSource& source) : source_(source) {}

  bool Check(std::string& reason) {
    std::uint8_t header[16];
    std::size_t got = 0;
    if (!ReadAt(source_, 0, header, got) || got < 8) return true;
    little_ = header[0] == 'I';
    // `big_` decides the width of counts and offsets and the size of entries, so it has to be set
    // before any directory is read.
    big_ = Unsigned(header + 2, 2) == 43;
    if (big_ && got < 16) return true;
    std::uint64_t ifd = big_ ? Unsigned(header + 8, 8) : Unsigned(header + 4, 4);
    // The first page's own limits are tested before the chain of pages is followed.
    if (!FirstPage(ifd, reason)) return false;
    // The page limit also ends a chain whose offsets lead back to an earlier page.
    for (std::uint64_t pages = 0; ifd != 0; ++pages) {
      if (pages == kMaxTiffPages) {
        reason = "TIFF file of more than " + std::to_string(kMaxTiffPages) +
                 " pages, the limit";
        return false;
      }
      std::uint8_t count[8];
      if (!ReadAt(source_, ifd, count, got) || got < (big_ ? 8u : 2u)) return true;
      const std::uint64_t entries = big_ ? Unsigned(count, 8) : Unsigned(count, 2);
      if (entries > 65535) return true;
      std::uint8_t next[8];
      // The link to the next page follows the entries: a classic directory at 8 with 10 entries
      // has it at 8 + 2 + 120 = 130.
      const std::uint64_t nextAt = ifd + (big_ ? 8 + entries * 20 : 2 + entries * 12);
      if (!ReadAt(source_, nextAt, next, got) || got < (big_ ? 8u : 4u)) return true;
      ifd = big_ ? Unsigned(next, 8) : Unsigned(next, 4);
    }
    return true;
  }

 private:
  std::uint64_t Unsigned(const std::uint8_t* p, int size) const {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
      value |= std::uint64_t{p[little_ ? i : size - 1 - i]} << (8 * (little_ ? i : size - 1 - i));
    return value;
  }

  // The first value of an entry (SHORT, LONG or LONG8), inline or where it points.
  std::uint64_t Value(const std::uint8_t* entry) const {
    const int type = static_cast<int>(Unsigned(entry + 2, 2));
    // Other types give 0, as does a value that cannot be read; the caller cannot tell these from a
    // stored 0.
    const int size = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
    if (size == 0) return 0;
    const int field = big_ ? 8 : 4;
    const std::uint64_t count = Unsigned(entry + 4, big_ ? 8 : 4);
    const std::uint8_t* inlineValue = entry + (big_ ? 12 : 8);
    // Values lie in the entry only if all of them fit. In a classic file two SHORTs fill the
    // 4-byte field, while three, such as the bits of an RGB pixel, need 6, so the field holds
    // their offset.
    if (count * static_cast<std::uint64_t>(size) <= static_cast<std::uint64_t>(field))
      return Unsigned(inlineValue, size);
    std::uint8_t value[8];
    std::size_t got = 0;
    if (!ReadAt(source_, Unsigned(inlineValue, field), {value, static_cast<std::size_t>(size)}, got) ||
        got < static_cast<std::size_t>(size))
      return 0;
    return Unsigned(value, size);
  }

  bool FirstPage(std::uint64_t ifd, std::string& reason) {
    std::uint8_t count[8];
    std::size_t got = 0;
    if (!ReadAt(source_, ifd, count, got) || got < (big_ ? 8u : 2u)) return true;
    const std::uint64_t entries = big_ ? Unsigned(count, 8) : Unsigned(count, 2);
    // This also keeps the table allocated below to at most 65535 * 20 bytes, about 1.3 MB.
    if (entries > 65535) return true;
    const std::size_t entrySize = big_ ? 20 : 12;
    std::vector<std::uint8_t> table(entries * entrySize);
    if (!ReadAt(source_, ifd + (big_ ? 8 : 2), table, got) || got < table.size()) return true;
    // One bit and one sample are what TIFF assumes when the tags are absent; rows of 0 stands for
    // a missing tag and makes the whole height one strip.
    std::uint64_t width = 0, height = 0, bits = 1, samples = 1, rows = 0, tileWidth = 0,
                  tileHeight = 0, strips = 0, icc = 0;
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint8_t* entry = table.data() + i * entrySize;
      const std::uint64_t entryCount = Unsigned(entry + 4, big_ ? 8 : 4);
      switch (Unsigned(entry, 2)) {
        case 256: width = Value(entry); break;
        case 257: height = Value(entry); break;
        case 258: bits = Value(entry); break;
        case 277: samples = Value(entry); break;
        case 278: rows = Value(entry); break;
        case 322: tileWidth = Value(entry); break;
        case 323: tileHeight = Value(entry); break;
        // The tag lists one offset per strip or tile, so its count is the number of pieces and the
        // offsets need not be read.
        case 273: case 324: strips = std::max(strips, entryCount); break;
        case 34675: icc = entryCount; break;
        default: break;
      }
    }
    if (icc > kMaxIccBytes) {
      reason = IccMessage(icc);
      return false;
    }
    if (strips > kMaxTiffStrips) {
      reason = Size(width, height) + " TIFF in " + std::to_string(strips) +
               " strips or tiles, more than the limit of " + std::to_string(kMaxTiffStrips);
      return false;
    }
    // Each strip or tile is decoded whole into a buffer of its own.
    const std::uint64_t pieceWidth = tileWidth > 0 ? tileWidth : width;
    // A strip may declare more rows than the picture has, hence the clamp to the height.
    const std::uint64_t pieceHeight =
        tileWidth > 0 ? tileHeight : (rows == 0 ? height : std::min(rows, height));
    // Only the first sample's depth is read and it is applied to all samples. Both factors are
    // capped at 64, so a pixel counts for at most 4096 bits.
    const std::uint64_t pieceBits = std::min<std::uint64_t>(bits, 64) * std::min<std::uint64_t>(samples, 64);
    if (pieceWidth < (std::uint64_t{1} << 32) && pieceHeight < (std::uint64_t{1} << 32)) {
      // The pixel count is divided by 8 before the bits are applied: a 256x256 tile at 24 bits
      // gives 8192 * 24 = 196608 bytes.
      const std::uint64_t bytes = pieceWidth * pieceHeight / 8 * pieceBits;
      if (bytes > kMaxDecoderBytes) {
        reason = DecoderBudgetMessage(
            Size(width, height) + " TIFF in " + (tileWidth > 0 ? "tiles" : "strips") + " of " +
                Size(pieceWidth, pieceHeight) + " pixels",
            bytes);
        return false;
      }
    }
    return true;
  }

  // Held by reference, so the source must outlive this object.
  const ByteSource& source_;
  bool little_ = true;
  bool big_ = false;
};

// WebP: the colour profile (ICCP) comes before the picture.
bool CheckWebp(const ByteSource& source, std::string& reason) {
  // The chunks start after "RIFF", a 4-byte size and "WEBP".
  std::uint64_t at = 12;
  // Bounds the walk: a file with 64 chunks and no picture data among them passes.
  for (int chunk = 0; chunk < 64; ++chunk) {
    std::uint8_t head[8];
    std::size_t got = 0;
    if (!ReadAt(source, at, head, got) || got < 8) return true;
    const std::string_view type(reinterpret_cast<const char*>(head), 4);
    const std::uint32_t size = LittleEndian32(head + 4);
    if (type == "ICCP" && size > kMaxIccBytes) {
      reason = IccMessage(size);
      return false;
    }
    // The picture data starts here, so no profile is looked for beyond it.
    if (type == "VP8 " || type == "VP8L" || type == "ANMF") return true;
    // Chunks are padded to an even size: one of 5 bytes advances by 8 + 5 + 1 = 14.
    at += std::uint64_t{8} + size + (size & 1);
  }
  return true;
}

}  // namespace

std::string DecoderBudgetMessage(const std::string& what, std::uint64_t bytes) {
  return what + " needs " + std::to_string((bytes + (1 << 20) - 1) >> 20) +
         " MB to decode, more than the limit of " + std::to_string(kMaxDecoderBytes >> 20) + " MB";
}

bool WithinDecoderBudget(const ByteSource& source, std::string& reason) {
  std::uint8_t head[12] = {};
  std::size_t got = 0;
  if (!ReadAt(source, 0, head, got)) return true;
  const std::string_view start(reinterpret_cast<const char*>(head), got);
  if (start.starts_with("\x89PNG\r\n\x1A\n")) return CheckPng(source, reason);
  if (start.starts_with("GIF8")) return CheckGif(source, reason);
  if (start.starts_with("RIFF") && start.substr(8) == "WEBP") return CheckWebp(source, reason);
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero bytes. As plain C strings "MM\0*" would shrink to "MM" and match
  // any file that starts with those two letters.
  for (std::string_view tiff : {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv})
    if (start.starts_with(tiff)) return Tiff(source).Check(reason);
  return true;
}

}  // namespace duoframe
