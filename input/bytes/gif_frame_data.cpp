#include "duoframe/gif_frame_data.h"

#include <array>
#include <memory>

namespace duoframe {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr unsigned kMaxCodes = 1u << kMaxCodeBits;

// The bits of the data sub-blocks, least significant first.
class CodeReader {
 public:
  explicit CodeReader(ByteReader& reader) : reader_(reader) {}

  bool Code(int size, unsigned& code) {
    while (bitCount_ < size) {
      std::uint8_t b = 0;
      if (!NextByte(b)) return false;
      bits_ |= static_cast<std::uint32_t>(b) << bitCount_;
      bitCount_ += 8;
    }
    code = bits_ & ((1u << size) - 1);
    bits_ >>= size;
    bitCount_ -= size;
    return true;
  }

 private:
  bool NextByte(std::uint8_t& b) {
    while (left_ == 0) {
      if (ended_) return false;
      std::uint8_t size = 0;
      if (!reader_.Byte(size) || size == 0) {
        ended_ = true;
        return false;
      }
      left_ = size;
    }
    if (!reader_.Byte(b)) {
      ended_ = true;
      return false;
    }
    --left_;
    return true;
  }

  ByteReader& reader_;
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;
  unsigned left_ = 0;  // bytes left in the current sub-block
  bool ended_ = false;
};

// The pixels the frame data at `reader` (just past the minimum code size
// byte) holds, counted up to `needed`. Damaged codes, or data that ends
// without a terminator, end the count there.
std::uint64_t CountPixels(ByteReader& reader, int minimumCodeSize, std::uint64_t needed) {
  CodeReader codes(reader);
  std::uint64_t count = 0;
  if (minimumCodeSize >= 1 && minimumCodeSize < kMaxCodeBits) {
    const unsigned clear = 1u << minimumCodeSize;
    const unsigned end = clear + 1;
    // The length of each table entry's string; the roots are one pixel long.
    std::array<std::uint16_t, kMaxCodes> lengths{};
    unsigned next = clear + 2;
    int size = minimumCodeSize + 1;
    unsigned previousLength = 0;  // 0: no previous code since the last clear
    unsigned code = 0;
    while (count < needed && codes.Code(size, code)) {
      if (code == clear) {
        next = clear + 2;
        size = minimumCodeSize + 1;
        previousLength = 0;
        continue;
      }
      if (code == end) break;
      unsigned length = 0;
      if (code < clear) {
        length = 1;
      } else if (previousLength == 0 || code > next) {
        break;  // a code the table does not hold yet: damaged data
      } else {
        length = code < next ? lengths[code] : previousLength + 1;
      }
      if (previousLength != 0 && next < kMaxCodes) {
        lengths[next] = static_cast<std::uint16_t>(previousLength + 1);
        ++next;
        if (next == (1u << size) && size < kMaxCodeBits) ++size;
      }
      count += length;
      previousLength = length;
    }
  }
  return count;
}

}  // namespace

bool GifFrameComplete(const ByteSource& source, std::string& reason) {
  auto reader = std::make_unique<ByteReader>(source);
  std::array<std::uint8_t, 13> header{};
  for (auto& b : header)
    if (!reader->Byte(b)) return true;
  if (header[10] & 0x80) reader->Skip(3u << ((header[10] & 7) + 1));
  for (;;) {
    std::uint8_t kind = 0;
    if (!reader->Byte(kind)) return true;
    if (kind == 0x21) {  // an extension: its label, then blocks
      std::uint8_t size = 0;
      if (!reader->Byte(size)) return true;
      do {
        if (!reader->Byte(size)) return true;
        reader->Skip(size);
      } while (size != 0);
    } else if (kind == 0x2C) {
      break;
    } else {
      return true;  // no frame, or damage the decoder reports
    }
  }
  std::array<std::uint8_t, 9> frame{};  // place, size, flags
  for (auto& b : frame)
    if (!reader->Byte(b)) return true;
  const std::uint64_t width = frame[4] | frame[5] << 8, height = frame[6] | frame[7] << 8;
  const bool interlaced = (frame[8] & 0x40) != 0;
  if (frame[8] & 0x80) reader->Skip(3u << ((frame[8] & 7) + 1));
  std::uint8_t minimumCodeSize = 0;
  if (!reader->Byte(minimumCodeSize)) return true;
  const std::uint64_t needed = width * height;
  const std::uint64_t held = CountPixels(*reader, minimumCodeSize, needed);
  if (held >= needed) return true;
  reason = "the GIF's frame is cut short: " +
           (interlaced ? "its data holds " + std::to_string(held) + " of its " +
                             std::to_string(needed) + " pixels (interlaced)"
                       : std::to_string(height - held / width) + " of its " +
                             std::to_string(height) + " rows are missing");
  return false;
}

}  // namespace duoframe
