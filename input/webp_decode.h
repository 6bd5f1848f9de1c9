#pragma once
// Reads WebP data with libwebp, for the libvips reader.
//
// libvips decodes a WebP frame whole, at full size, on the first pixel
// request (four bytes a pixel, twice over: about 1.6 GB for 200 megapixels),
// and when libwebp fails on damaged data, the line cache of libvips'
// sequential loader turns the failure into a warning ("error in tile 0 x 0")
// and a black tile, so that whether the load failed, and with which message,
// changed from run to run. So a still WebP (one frame covering the canvas)
// is decoded here, straight to the size the load needs: scaled down by
// libwebp as it decodes, or cropped to the corner; libvips reads only its
// header (size, orientation, colour profile). An animation is still read by
// libvips, its first frame (the one shown) checked here first.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "box_reducer.h"
#include "byte_source.h"

namespace duoframe {

// Lossless WebP is decoded into a buffer of the whole picture, four bytes a
// pixel, whatever the output size; one that needs more is refused.
inline constexpr std::uint64_t kMaxWebpLosslessBytes = std::uint64_t{256} << 20;

struct WebpFile {
  std::vector<std::uint8_t> copy;  // the file's bytes, when it is not in memory
  std::span<const std::uint8_t> bytes;
  int width = 0;  // the canvas, as stored
  int height = 0;
  bool still = false;     // one frame that covers the canvas
  bool alpha = false;     // the first frame has an alpha channel
  bool lossless = false;  // the first frame is lossless
};

// Reads the file's bytes (as far as its RIFF container goes) and the facts
// of its first frame. False with a one-line reason when its layout is
// damaged.
bool OpenWebp(const ByteSource& source, WebpFile& file, std::string& reason);

// Decodes the first frame into a buffer of at most 16x16 pixels (libwebp
// still reads all of its data): false with a one-line reason when it is
// damaged.
bool CheckWebpFrame(const WebpFile& file, std::string& reason);

// Decodes `crop` of a still WebP (stored coordinates, left and top even),
// scaled to outWidth x outHeight, into `pixels`: 8-bit RGBA when the file
// has alpha, else RGB, row after row. False with a one-line reason when the
// data is damaged.
bool DecodeWebp(const WebpFile& file, Rectangle crop, int outWidth, int outHeight,
                std::vector<std::uint8_t>& pixels, std::string& reason);

}  // namespace duoframe
