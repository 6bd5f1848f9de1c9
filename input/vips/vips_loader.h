#pragma once
// The programs' side of the libvips reader: every format but BMP.
//
// libvips and the hundred libraries behind it are loaded only when a file
// needs them: the decoder lives in a module of its own (libduoframe-vips.so,
// vips_boundary.h), opened on first use, so that a BMP conversion never pays
// for loading them.

#include <string>

#include "duoframe/byte_source.h"
#include "duoframe/source_picture.h"
#include "jpeg_dc.h"

namespace duoframe {

enum class VipsLoad { kNotRecognised, kLoaded, kFailed };

enum class VipsJpegHeader { kNotRead, kRead, kUnreadable };

// Decodes `source` through the module (opened on first use; when it cannot be, the load fails with
// "Cannot read picture: " and the reason). kNotRecognised when no libvips loader we allow claims
// the content (nothing else is done); kFailed with "Cannot read picture: <reason>" in `error`,
// `picture` untouched. `checked`: the data has been read through and found undamaged already
// (CheckJpegData), so that the corner alone is decoded only as far as it goes. `facts`: the JPEG
// header as libjpeg read it, when `header` is kRead.
VipsLoad LoadWithVips(const ByteSource& source, const LoadRequest& request, bool checked,
                      VipsJpegHeader header, const JpegFacts& facts, SourcePicture& picture,
                      std::string& error);

}  // namespace duoframe
