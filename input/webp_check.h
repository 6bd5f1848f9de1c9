#pragma once
// Checks a WebP file's pixel data with libwebp before libvips reads it.
//
// libvips decodes a WebP frame whole on the first pixel request; when libwebp
// fails on damaged data, the line cache of libvips' sequential loader turns
// the failure into a warning ("error in tile 0 x 0") and a black tile, and
// whether the load then fails, and with which message, differs from run to
// run. So the frame libvips would show (the first) is decoded here first, at
// a small size, and a damaged one is refused with libwebp's own status.

#include <string>

#include "byte_source.h"

namespace duoframe {

// Decodes the first frame of the WebP file in `source` into a buffer of at
// most 16x16 pixels (libwebp still reads all of the frame's data). False
// with a one-line reason in `reason` when the data cannot be decoded.
bool CheckWebpData(const ByteSource& source, std::string& reason);

}  // namespace duoframe
