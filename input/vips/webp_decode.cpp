/*
 * Cuts a WebP file down to its first frame and decodes that frame straight into memory the caller
 * sets up. OpenWebp must succeed first: it walks the chunks to find where the frame ends, then
 * fills the WebpFile that CheckWebpFrame and DecodeWebp only read. Both of those set up a libwebp
 * configuration and hand it to Decode, which demuxes the kept bytes again. DecodeWebp falls back
 * on CheckWebpFrame when no output pixel comes from the frame, so damaged data is reported either
 * way.
 */
#include "webp_decode.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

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

using Demuxer = std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)>;

// The first frame's coded data (with its alpha chunk, when it has one),
// complete; the file's bytes may end after it.
bool FirstFrame(const WebpFile& file, Demuxer& demux, WebPIterator& frame) {
  // Only a view: the demuxer and the frame's fragment point into file.bytes, which must outlive
  // both. After true the caller has to release `frame`, while `demux` still exists; after false
  // there is nothing to release.
  const WebPData data{file.bytes.data(), file.bytes.size()};
  // The partial demuxer accepts data shorter than the RIFF header announces, which is usual here
  // because the bytes stop after the first frame.
  demux.reset(WebPDemuxPartial(&data, nullptr));
  if (demux == nullptr || WebPDemuxGetFrame(demux.get(), 1, &frame) == 0) return false;
  if (frame.complete != 0) return true;
  WebPDemuxReleaseIterator(&frame);
  return false;
}

// Where the first frame's chunk ends (an animation's first frame, or a
// still's image data), within the first `length` bytes; `length` when the
// chunks up to it are not found among the first few. Later frames and the
// metadata after the image are neither read nor kept.
std::uint64_t FirstFrameEnd(const ByteSource& source, std::uint64_t length) {
  constexpr int kMaxChunksBefore = 64;  // VP8X, ICCP, ANIM and unknown ones
  // Chunks start after "RIFF", the size and "WEBP", four bytes each.
  std::uint64_t at = 12;
  for (int i = 0; i < kMaxChunksBefore && at + 8 <= length; ++i) {
    std::uint8_t header[8] = {};
    std::size_t count = 0;
    if (!ReadAt(source, at, header, count) || count != 8) break;
    const std::uint32_t size = Le32(header + 4);
    // Chunk data is padded to an even length: size 101 at offset 12 gives 12 + 8 + 101 + 1 = 122.
    // The sum is 64-bit, so a huge 32-bit size cannot wrap round.
    const std::uint64_t end = at + 8 + size + (size & 1);
    const std::string_view kind(reinterpret_cast<const char*>(header), 4);
    if (kind == "VP8 " || kind == "VP8L" || kind == "ANMF") return std::min(end, length);
    at = end;
  }
  return length;
}

constexpr const char* kDamagedLayout = "the WebP file's layout is damaged";

// Decodes the first frame with `config`, its output already set.
bool Decode(const WebpFile& file, WebPDecoderConfig& config, std::string& reason) {
  Demuxer demux(nullptr, WebPDemuxDelete);
  WebPIterator frame{};
  if (!FirstFrame(file, demux, frame)) {
    reason = kDamagedLayout;
    return false;
  }
  const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
  WebPDemuxReleaseIterator(&frame);
  // Runs after success and failure alike; pixels in external memory stay with the caller.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    reason = StatusText(status);
    return false;
  }
  return true;
}

}  // namespace

bool OpenWebp(const ByteSource& source, WebpFile& file, std::string& reason) {
  file = WebpFile{};
  // The RIFF container says how long it is; bytes after it are not read, nor
  // are those after the first frame.
  std::uint8_t head[8] = {};
  std::size_t count = 0;
  if (!ReadAt(source, 0, head, count)) {
    reason = "Stream read error";
    return false;
  }
  // With fewer than 8 bytes read the size counts as 0, and the file then fails as a damaged layout
  // in FirstFrame.
  const std::uint64_t riffSize = count == 8 ? Le32(head + 4) : 0;
  const std::uint64_t length = FirstFrameEnd(source, std::min(source.size, riffSize + 8));
  if (source.fd >= 0) {
    file.copy.resize(length);
    if (!ReadAt(source, 0, file.copy, count) || count != file.copy.size()) {
      reason = "Stream read error";
      return false;
    }
    file.bytes = file.copy;
  } else {
    // Borrowed, not copied: the source's memory must stay valid as long as `file` is used.
    file.bytes = source.memory.first(length);
  }
  Demuxer demux(nullptr, WebPDemuxDelete);
  WebPIterator frame{};
  if (!FirstFrame(file, demux, frame)) {
    reason = kDamagedLayout;
    return false;
  }
  WebPBitstreamFeatures features{};
  const VP8StatusCode status =
      WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features);
  file.width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
  file.height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
  file.frame = {frame.x_offset, frame.y_offset, frame.width, frame.height};
  // An opaque 100x80 frame on a 120x80 canvas leaves 20 columns bare, so it needs alpha too.
  const bool covers = frame.x_offset == 0 && frame.y_offset == 0 && frame.width == file.width &&
                      frame.height == file.height;
  file.alpha = features.has_alpha != 0 || !covers;
  file.lossless = features.format == 2;
  WebPDemuxReleaseIterator(&frame);
  if (status != VP8_STATUS_OK) {
    reason = StatusText(status);
    return false;
  }
  return true;
}

bool CheckWebpFrame(const WebpFile& file, std::string& reason) {
  constexpr int kSide = 16;
  std::array<std::uint8_t, kSide * kSide * 4> pixels{};
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    reason = "the WebP decoder does not match its header";
    return false;
  }
  // The proportions may be distorted, since these pixels are thrown away and only the status
  // counts.
  config.options.use_scaling = 1;
  config.options.scaled_width = std::clamp(file.width, 1, kSide);
  config.options.scaled_height = std::clamp(file.height, 1, kSide);
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pixels.data();
  config.output.u.RGBA.stride = config.options.scaled_width * 4;
  config.output.u.RGBA.size = pixels.size();
  return Decode(file, config, reason);
}

bool DecodeWebp(const WebpFile& file, Rectangle crop, int outWidth, int outHeight,
                std::vector<std::uint8_t>& pixels, std::string& reason) {
  const int bands = file.alpha ? 4 : 3;
  // Zero is transparent in RGBA, so whatever the frame does not reach needs no further work.
  pixels.assign(static_cast<std::size_t>(outWidth) * outHeight * bands, 0);
  // The frame's part of the crop, and where that lands in the output.
  const Rectangle& frame = file.frame;
  const int left = std::max(crop.left, frame.left);
  const int top = std::max(crop.top, frame.top);
  const int right = std::min(crop.left + crop.width, frame.left + frame.width);
  const int bottom = std::min(crop.top + crop.height, frame.top + frame.height);
  // Maps a canvas edge to the nearest output edge: with crop.width 200 and outWidth 50, an edge 30
  // in gives (1500 + 100) / 200 = 8. Mapping edges rather than sizes keeps the frame within the
  // output. The product is 64-bit to avoid overflow.
  const auto across = [&](int x) {
    return static_cast<int>((std::int64_t{x - crop.left} * outWidth + crop.width / 2) / crop.width);
  };
  const auto down = [&](int y) {
    return static_cast<int>((std::int64_t{y - crop.top} * outHeight + crop.height / 2) /
                            crop.height);
  };
  const int outLeft = across(left), outRight = across(right);
  const int outTop = down(top), outBottom = down(bottom);
  // An overlap can also round away: one column at the left of that same crop maps to edges 0 and
  // 0.
  if (right <= left || bottom <= top || outRight <= outLeft || outBottom <= outTop)
    return CheckWebpFrame(file, reason);
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    reason = "the WebP decoder does not match its header";
    return false;
  }
  // Crop offsets count from the frame's corner, not the canvas's. They are even because both
  // corners are, and libwebp would move odd ones.
  if (left != frame.left || top != frame.top || right - left != frame.width ||
      bottom - top != frame.height) {
    config.options.use_cropping = 1;
    config.options.crop_left = left - frame.left;
    config.options.crop_top = top - frame.top;
    config.options.crop_width = right - left;
    config.options.crop_height = bottom - top;
  }
  // libwebp crops before it scales, so these sizes are compared with the cropped part.
  if (outRight - outLeft != right - left || outBottom - outTop != bottom - top) {
    config.options.use_scaling = 1;
    config.options.scaled_width = outRight - outLeft;
    config.options.scaled_height = outBottom - outTop;
  }
  // For outWidth 50, outTop 2, outLeft 8 and 4 bands, writing starts at byte (100 + 8) * 4 = 432.
  // The stride stays a full output row, so pixels beside the frame are left as they were.
  const std::size_t start = (static_cast<std::size_t>(outTop) * outWidth + outLeft) * bands;
  config.output.colorspace = file.alpha ? MODE_RGBA : MODE_RGB;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pixels.data() + start;
  config.output.u.RGBA.stride = outWidth * bands;
  config.output.u.RGBA.size = pixels.size() - start;
  return Decode(file, config, reason);
}

}  // namespace duoframe
