/*
 * Packs a SourcePicture into one run of bytes and rebuilds it from them. A head of four 32-bit
 * numbers comes first, then the fixed-size corner, then the samples, all copied raw, so writer and
 * reader must agree on order and element sizes. The warning and emptyFile are not carried: a
 * rebuilt picture has their defaults.
 */
#include "kept_picture.h"

#include <cstring>

namespace duoframe {
namespace {

constexpr std::size_t kHeadBytes = 4 * sizeof(std::uint32_t);
constexpr std::size_t kCornerBytes = kPixelCount * sizeof(PixelWord);

// Views the values in place without copying, so the span holds only while they live and are not
// resized.
template <typename Values>
std::span<const std::uint8_t> BytesOf(const Values& values) {
  return std::span(reinterpret_cast<const std::uint8_t*>(std::data(values)),
                   std::size(values) * sizeof(values[0]));
}

}  // namespace

std::vector<std::uint8_t> KeptPictureBytes(const SourcePicture& source) {
  const std::uint32_t head[] = {static_cast<std::uint32_t>(source.width),
                                static_cast<std::uint32_t>(source.height),
                                static_cast<std::uint32_t>(source.sampleWidth),
                                static_cast<std::uint32_t>(source.sampleHeight)};
  std::vector<std::uint8_t> bytes;
  for (const auto part : {BytesOf(head), BytesOf(source.corner), BytesOf(source.samples)})
    bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

bool ReadKeptPicture(std::span<const std::uint8_t> bytes, SourcePicture& source,
                     std::string& error) {
  // Head and corner have a fixed size, so this much must be there before the head can be copied
  // out.
  if (bytes.size() < kHeadBytes + kCornerBytes) {
    error = "Kept picture cut short";
    return false;
  }
  std::uint32_t head[4];
  std::memcpy(head, bytes.data(), kHeadBytes);
  // Three 16-bit values a sample: 400 x 250 samples make 300000 values, or 600000 bytes after the
  // corner.
  const std::uint64_t samples = std::uint64_t{head[2]} * head[3] * 3;
  if (head[0] == 0 || head[1] == 0 ||
      bytes.size() != kHeadBytes + kCornerBytes + samples * sizeof(std::uint16_t)) {
    error = "Kept picture of the wrong size";
    return false;
  }
  SourcePicture read;
  read.width = static_cast<int>(head[0]);
  read.height = static_cast<int>(head[1]);
  read.sampleWidth = static_cast<int>(head[2]);
  read.sampleHeight = static_cast<int>(head[3]);
  std::memcpy(read.corner.data(), bytes.data() + kHeadBytes, kCornerBytes);
  read.samples.resize(static_cast<std::size_t>(samples));
  std::memcpy(read.samples.data(), bytes.data() + kHeadBytes + kCornerBytes,
              read.samples.size() * sizeof(std::uint16_t));
  source = std::move(read);
  return true;
}

}  // namespace duoframe
