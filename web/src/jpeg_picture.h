#pragma once
// JPEG files in the page, read as duoframe-convert reads them: the command
// line's JPEG route (input/jpeg: limits, damage, the first scans of a large
// progressive photo) and then what its libvips reader does with libjpeg's
// pixels (the decoder's own reduction by 2, 4 or 8, the box reduction of
// load_policy.h, the corner at full size, EXIF orientation), each part as
// the command line reads it for a framing that needs only that part, with the same
// libjpeg-turbo built for WebAssembly. So a JPEG gives the page the command
// line's samples, and the same bytes in every framing.
//
//   SourcePicture picture;
//   switch (LoadJpegPicture(bytes, picture, error)) ...
//
// Files whose pixels libvips would change further (an ICC profile, an Adobe
// or CMYK file, several EXIF blocks) are not read here: kNotRead, and the
// caller decodes them another way. An EXIF block without an orientation the
// route reads counts as upright, as libvips takes it.

#include <cstdint>
#include <span>
#include <string>

#include "duoframe/source_picture.h"

namespace duoframe {

enum class JpegLoad { kNotRead, kLoaded, kFailed };

// Reads a file that starts as a JPEG does into `picture` (its corner and its
// reduced samples). kFailed: `error` says why ("Cannot read picture: ..."),
// and `picture` is unchanged.
JpegLoad LoadJpegPicture(std::span<const std::uint8_t> bytes, SourcePicture& picture,
                         std::string& error);

}  // namespace duoframe
