/*
 * Turns WebP bytes into facts about the first frame, a verdict on its data, or pixels at a
 * requested size. OpenWebp must succeed first: it fills the WebpFile that the other two functions
 * take. Each of those builds a decoder configuration around its own output buffer and hands it to
 * Decode, which finds the frame afresh, so no demuxer is kept between calls.
 */
#include "webp_decode.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <array>
#include <memory>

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

// The first frame's coded data (with its alpha chunk, when it has one).
bool FirstFrame(const WebpFile& file, Demuxer& demux, WebPIterator& frame) {
  // The demuxer and `frame` point into file.bytes, which must stay in place until both are done
  // with.
  const WebPData data{file.bytes.data(), file.bytes.size()};
  demux.reset(WebPDemux(&data));
  return demux != nullptr && WebPDemuxGetFrame(demux.get(), 1, &frame) != 0;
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
  // The iterator goes before its demuxer, which is deleted on return. Both callers supply external
  // memory, so WebPFreeDecBuffer leaves their pixels alone.
  WebPDemuxReleaseIterator(&frame);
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
  // The RIFF container says how long it is; bytes after it are not read.
  std::uint8_t head[8] = {};
  std::size_t count = 0;
  if (!ReadAt(source, 0, head, count)) {
    reason = "Stream read error";
    return false;
  }
  // The size is little-endian and leaves out the first 8 bytes: 1A 01 00 00 is 282, so 290 bytes
  // are taken. The top byte is widened before its shift, since 0x80 << 24 would not fit an int.
  const std::uint64_t riffSize =
      count == 8 ? head[4] | head[5] << 8 | head[6] << 16 | std::uint64_t{head[7]} << 24 : 0;
  // A file cut short is taken only as far as it goes, and a huge size field cannot enlarge the
  // buffer.
  const std::uint64_t length = std::min(source.size, riffSize + 8);
  if (source.fd >= 0) {
    file.copy.resize(length);
    if (!ReadAt(source, 0, file.copy, count) || count != file.copy.size()) {
      reason = "Stream read error";
      return false;
    }
    // A view of file.copy: a copied WebpFile would still point at the first one's vector.
    file.bytes = file.copy;
  } else {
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
  // A lone 100x80 frame at offset 10,0 on a 200x80 canvas is not still: decoding it would yield
  // the frame without the canvas around it.
  file.still = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT) == 1 && frame.x_offset == 0 &&
               frame.y_offset == 0 && frame.width == file.width && frame.height == file.height;
  file.alpha = features.has_alpha != 0;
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
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    reason = "the WebP decoder does not match its header";
    return false;
  }
  const int bands = file.alpha ? 4 : 3;
  if (crop.left != 0 || crop.top != 0 || crop.width != file.width || crop.height != file.height) {
    config.options.use_cropping = 1;
    config.options.crop_left = crop.left;
    config.options.crop_top = crop.top;
    config.options.crop_width = crop.width;
    config.options.crop_height = crop.height;
  }
  // libwebp crops first and scales the result, so the output size is compared with the crop, not
  // the file. A 400x300 corner wanted at 200x150 sets both options; the whole picture at its own
  // size sets neither.
  if (outWidth != crop.width || outHeight != crop.height) {
    config.options.use_scaling = 1;
    config.options.scaled_width = outWidth;
    config.options.scaled_height = outHeight;
  }
  // Sized before its address goes into `config`, as a later resize could move it. At 200x150
  // without alpha this is 90000 bytes, 600 a row.
  pixels.assign(static_cast<std::size_t>(outWidth) * outHeight * bands, 0);
  config.output.colorspace = file.alpha ? MODE_RGBA : MODE_RGB;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pixels.data();
  config.output.u.RGBA.stride = outWidth * bands;
  config.output.u.RGBA.size = pixels.size();
  return Decode(file, config, reason);
}

}  // namespace duoframe
