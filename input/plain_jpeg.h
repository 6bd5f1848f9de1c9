#pragma once
// Large progressive JPEG photos without libvips.
//
// Framed by scaling, such a photo is read at an eighth of its size from its
// first scans (jpeg_dc.h). When the file holds nothing else libvips would act
// on (no ICC profile, a plain EXIF orientation at most), this gives exactly
// the samples the libvips reader gives, without loading libvips and its
// hundred libraries, which would cost more than the decoding.

#include <string>

#include "byte_source.h"
#include "duoframe/source_picture.h"
#include "jpeg_dc.h"
#include "load_policy.h"

namespace duoframe {

// Whether this path reads the file: a plain colour JPEG whose plan reads the
// first scans, with only the whole picture asked for.
bool PlainJpegApplies(const JpegFacts& facts, const LoadPlan& plan, const LoadRequest& request);

// Reads the file into `picture`; on failure `error` is "Cannot read picture:
// <reason>" and `picture` is untouched.
bool LoadPlainJpeg(const ByteSource& source, const JpegFacts& facts, SourcePicture& picture,
                   std::string& error);

}  // namespace duoframe
