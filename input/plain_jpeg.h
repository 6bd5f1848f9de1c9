#pragma once
// Large progressive JPEG photos without libvips.
//
// Framed by scaling, such a photo is read at an eighth of its size from its
// first scans (jpeg_dc.h). When the file holds nothing else libvips would act
// on (no ICC profile, a plain EXIF orientation at most), this gives exactly
// the samples the libvips reader gives, without loading libvips and its
// hundred libraries, which would cost more than the decoding.

#include <cstdint>
#include <span>
#include <string>

#include "duoframe/source_picture.h"

namespace duoframe {

// Reads the file at `path` (or `bytes` when `path` is empty) into `picture`
// when this path applies; false, with nothing changed, when it does not or
// the file fails to decode: the libvips reader then reads it (and reports
// why it fails).
bool LoadPlainJpeg(const std::string& path, std::span<const std::uint8_t> bytes,
                   const LoadRequest& request, SourcePicture& picture);

}  // namespace duoframe
