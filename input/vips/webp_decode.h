#pragma once
// Reads WebP data with libwebp, for the libvips reader.
//
// libvips decodes a WebP frame whole, at full size, on the first pixel
// request (four bytes a pixel, twice over: about 1.6 GB for 200 megapixels;
// an animation's canvas as well), and when libwebp fails on damaged data,
// the line cache of libvips' sequential loader turns the failure into a
// warning ("error in tile 0 x 0") and a black tile, so that whether the load
// failed, and with which message, changed from run to run. So WebP pixels
// are decoded here, straight to the size the load needs: scaled down by
// libwebp as it decodes, or cropped to the corner; libvips reads only the
// header (size, orientation, colour profile). Of an animation, the first
// frame is the picture: placed on a transparent canvas, as it is shown
// before the animation runs.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "box_reducer.h"
#include "duoframe/byte_source.h"

namespace duoframe {

// Lossless WebP is decoded into a buffer of the whole picture, four bytes a
// pixel, whatever the output size; one that needs more is refused.
inline constexpr std::uint64_t kMaxWebpLosslessBytes = std::uint64_t{256} << 20;

struct WebpFile {
  std::vector<std::uint8_t> copy;       // the bytes read, when the file is not in memory
  std::span<const std::uint8_t> bytes;  // the file up to the end of its first frame
  int width = 0;  // the canvas, as stored
  int height = 0;
  Rectangle frame;        // the first frame's place on the canvas (left and top even)
  bool alpha = false;     // the first frame has an alpha channel or leaves canvas uncovered
  bool lossless = false;  // the first frame is lossless
};

// Reads the file's bytes (as far as its first frame goes) and the facts
// of its first frame. False with a one-line reason when its layout is
// damaged.
bool OpenWebp(const ByteSource& source, WebpFile& file, std::string& reason);

// Decodes the first frame into a buffer of at most 16x16 pixels (libwebp
// still reads all of its data): false with a one-line reason when it is
// damaged.
bool CheckWebpFrame(const WebpFile& file, std::string& reason);

// Decodes `crop` of the canvas (stored coordinates, left and top even) as
// the first frame shows it, scaled to outWidth x outHeight, into `pixels`:
// 8-bit RGBA when the file has alpha (transparent where the frame does not
// reach), else RGB, row after row. A frame that falls outside the output is
// still read through (CheckWebpFrame). False with a one-line reason when the
// data is damaged.
bool DecodeWebp(const WebpFile& file, Rectangle crop, int outWidth, int outHeight,
                std::vector<std::uint8_t>& pixels, std::string& reason);

}  // namespace duoframe
