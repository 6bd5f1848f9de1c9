/*
 * Proves a WebP file's first frame decodable by running libwebp on it and throwing the pixels
 * away. The bytes go to a demuxer, which finds the frame, then to the decoder, whose status
 * StatusText turns into the reason. Only the verdict leaves the function, and `reason` is written
 * on failure alone.
 */
#include "webp_check.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace duoframe {
namespace {

std::string StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "not enough memory to decode the WebP data";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "the WebP data uses a feature the decoder does not support";
    case VP8_STATUS_SUSPENDED:
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "the WebP data ends early";
    default:
      return "the WebP data is damaged";
  }
}

}  // namespace

bool CheckWebpData(const ByteSource& source, std::string& reason) {
  std::vector<std::uint8_t> copy;
  std::span<const std::uint8_t> bytes = source.memory;
  // Data in memory is used in place; data behind a descriptor is read whole into `copy`. The
  // demuxer and the frame point into these bytes, so `copy` is declared before both and outlives
  // them.
  if (source.fd >= 0) {
    copy.resize(source.size);
    std::size_t count = 0;
    if (!ReadAt(source, 0, copy, count) || count != copy.size()) {
      reason = "Stream read error";
      return false;
    }
    bytes = copy;
  }
  const WebPData data{bytes.data(), bytes.size()};
  const std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data),
                                                                        WebPDemuxDelete);
  WebPIterator frame{};
  if (demux == nullptr || !WebPDemuxGetFrame(demux.get(), 1, &frame)) {
    reason = "the WebP file's layout is damaged";
    return false;
  }
  // Declared after `demux` so that it is destroyed first: the iterator must be released while its
  // demuxer exists.
  const std::unique_ptr<WebPIterator, decltype(&WebPDemuxReleaseIterator)> release(
      &frame, WebPDemuxReleaseIterator);
  constexpr int kSide = 16;
  std::array<std::uint8_t, kSide * kSide * 4> pixels{};
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    reason = "the WebP decoder does not match its header";
    return false;
  }
  config.options.use_scaling = 1;
  // Each side is clamped on its own, so the shape may change: a 4000x3 frame becomes 16x3, with a
  // stride of 64 bytes.
  config.options.scaled_width = std::clamp(frame.width, 1, kSide);
  config.options.scaled_height = std::clamp(frame.height, 1, kSide);
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pixels.data();
  config.output.u.RGBA.stride = config.options.scaled_width * 4;
  config.output.u.RGBA.size = pixels.size();
  const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    reason = StatusText(status);
    return false;
  }
  return true;
}

}  // namespace duoframe
