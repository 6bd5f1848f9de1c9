#include "jpeg_scans.h"

#include <algorithm>
#include <memory>

namespace duoframe {
namespace {

// Reads the source front to back through a buffer.
class Reader {
 public:
  explicit Reader(const ByteSource& source) : source_(source) {}

  // The next byte; false at the end of the data or on an I/O error.
  bool Byte(std::uint8_t& b) {
    if (next_ == length_ && !Refill()) return false;
    b = buffer_[next_++];
    return true;
  }

  void Skip(std::uint64_t count) {
    const std::uint64_t buffered = length_ - next_;
    if (count <= buffered) {
      next_ += static_cast<std::size_t>(count);
      return;
    }
    position_ += count - buffered;
    next_ = length_ = 0;
  }

  // Skips to the next 0xFF byte; false when there is none.
  bool SkipToFf() {
    for (;;) {
      const std::uint8_t* at = std::find(buffer_ + next_, buffer_ + length_, 0xFF);
      if (at != buffer_ + length_) {
        next_ = static_cast<std::size_t>(at - buffer_);
        return true;
      }
      next_ = length_;
      if (!Refill()) return false;
    }
  }

 private:
  bool Refill() {
    std::size_t count = 0;
    if (!ReadAt(source_, position_, buffer_, count) || count == 0) return false;
    position_ += count;
    length_ = count;
    next_ = 0;
    return true;
  }

  const ByteSource& source_;
  std::uint64_t position_ = 0;
  std::uint8_t buffer_[64 * 1024];
  std::size_t length_ = 0;
  std::size_t next_ = 0;
};

}  // namespace

std::uint64_t JpegScanLimit(std::int64_t width, std::int64_t height) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(std::max<std::int64_t>(1, width)) *
                               static_cast<std::uint64_t>(std::max<std::int64_t>(1, height));
  return std::clamp<std::uint64_t>(kMaxJpegScanPixels / pixels, 1, kMaxJpegScans);
}

std::uint64_t CountJpegScans(const ByteSource& source, std::uint64_t limit) {
  auto reader = std::make_unique<Reader>(source);
  std::uint64_t scans = 0;
  std::uint8_t b = 0;
  while (scans <= limit) {
    if (!reader->SkipToFf()) break;
    reader->Byte(b);
    std::uint8_t marker = 0xFF;
    while (marker == 0xFF)  // fill bytes
      if (!reader->Byte(marker)) return scans;
    // Segments are skipped by their length; what follows a start of scan is
    // coded data, in which 0xFF 0x00 is a data byte and the restart markers
    // carry no length, as neither does the start of image.
    if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xD8 ||
        marker == 0x01)
      continue;
    if (marker == 0xD9) break;  // end of image
    std::uint8_t high = 0, low = 0;
    if (!reader->Byte(high) || !reader->Byte(low)) break;
    const unsigned length = high << 8 | low;
    if (length < 2) break;
    reader->Skip(length - 2);
    if (marker == 0xDA) ++scans;
  }
  return scans;
}

}  // namespace duoframe
