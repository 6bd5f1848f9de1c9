#include "jpeg_scans.h"

#include <algorithm>
#include <memory>

namespace duoframe {

std::uint64_t JpegScanLimit(std::int64_t width, std::int64_t height) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(std::max<std::int64_t>(1, width)) *
                               static_cast<std::uint64_t>(std::max<std::int64_t>(1, height));
  return std::clamp<std::uint64_t>(kMaxJpegScanPixels / pixels, 1, kMaxJpegScans);
}

std::uint64_t CountJpegScans(const ByteSource& source, std::uint64_t limit) {
  auto reader = std::make_unique<ByteReader>(source);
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
