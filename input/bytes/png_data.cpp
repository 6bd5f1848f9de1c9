#include "duoframe/png_data.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

namespace duoframe {
namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Samples a pixel holds in each colour type; 0 for no such type.
int Channels(std::uint8_t colorType) {
  switch (colorType) {
    case 0:
    case 3:
      return 1;
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 0;
  }
}

// The image data's rows, inflated and judged as they come.
class Rows {
 public:
  Rows(std::uint64_t rowBytes, std::uint64_t total) : rowBytes_(rowBytes), total_(total) {
    if (inflateInit(&z_) != Z_OK) status_ = Z_MEM_ERROR;
  }
  ~Rows() { inflateEnd(&z_); }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;

  // Inflates the next piece of compressed data; false once it is damaged.
  bool Put(const std::uint8_t* data, std::size_t size) {
    if (status_ == Z_STREAM_END && size > 0) status_ = Z_DATA_ERROR;  // data after its end
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(size);
    while (z_.avail_in > 0 && status_ == Z_OK) {
      z_.next_out = out_.data();
      z_.avail_out = static_cast<uInt>(out_.size());
      status_ = inflate(&z_, Z_NO_FLUSH);
      const std::uint64_t count = out_.size() - z_.avail_out;
      if (inflated_ + count > total_) status_ = Z_DATA_ERROR;  // more data than rows
      for (; status_ != Z_DATA_ERROR && nextRow_ < inflated_ + count; nextRow_ += rowBytes_)
        if (out_[nextRow_ - inflated_] > 4) status_ = Z_DATA_ERROR;  // no such filter
      inflated_ += count;
      if (status_ == Z_BUF_ERROR) status_ = Z_OK;
      if (status_ == Z_STREAM_END && z_.avail_in > 0) status_ = Z_DATA_ERROR;
    }
    return status_ == Z_OK || status_ == Z_STREAM_END;
  }

  bool Whole() const { return status_ == Z_STREAM_END && inflated_ == total_; }

 private:
  z_stream z_{};
  int status_ = Z_OK;
  std::uint64_t rowBytes_, total_;
  std::uint64_t inflated_ = 0;  // bytes of rows so far
  std::uint64_t nextRow_ = 0;   // where the next row's filter byte is
  std::array<std::uint8_t, 1 << 18> out_;
};

}  // namespace

bool PngDataIsWhole(const ByteSource& source) {
  std::uint8_t head[33];  // signature, then the header chunk
  std::size_t got = 0;
  if (!ReadAt(source, 0, head, got) || got != sizeof head ||
      std::memcmp(head, "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) != 0)
    return false;
  const std::uint64_t width = BigEndian32(head + 16), height = BigEndian32(head + 20);
  const int depth = head[24], channels = Channels(head[25]);
  if (channels == 0 || head[28] != 0 || width == 0 || height == 0) return false;
  const std::uint64_t rowBytes = 1 + (width * channels * depth + 7) / 8;
  auto rows = std::make_unique<Rows>(rowBytes, rowBytes * height);

  // Every chunk from the header on, read a piece at a time, its CRC checked.
  auto piece = std::make_unique<std::array<std::uint8_t, 1 << 16>>();
  bool dataSeen = false, dataEnded = false;
  for (std::uint64_t position = 8;;) {
    std::uint8_t chunk[8];
    if (!ReadAt(source, position, chunk, got) || got != sizeof chunk) return false;
    const std::uint64_t length = BigEndian32(chunk);
    const std::string_view type(reinterpret_cast<const char*>(chunk) + 4, 4);
    if (length > 0x7FFFFFFF || position + 12 + length > source.size) return false;
    const bool imageData = type == "IDAT";
    if (imageData && dataEnded) return false;  // image data in two runs
    dataSeen = dataSeen || imageData;
    dataEnded = dataSeen && !imageData;
    uLong crc = crc32(0, chunk + 4, 4);
    for (std::uint64_t at = 0; at < length;) {
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(piece->size(), length - at));
      if (!ReadAt(source, position + 8 + at, {piece->data(), size}, got) || got != size)
        return false;
      crc = crc32(crc, piece->data(), static_cast<uInt>(size));
      if (imageData && !rows->Put(piece->data(), size)) return false;
      at += size;
    }
    std::uint8_t stored[4];
    if (!ReadAt(source, position + 8 + length, stored, got) || got != 4 ||
        BigEndian32(stored) != static_cast<std::uint32_t>(crc))
      return false;
    if (type == "IEND") return rows->Whole();
    position += 12 + length;
  }
}

}  // namespace duoframe
