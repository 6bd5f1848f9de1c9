#pragma once
// Progressive JPEG photos without libvips.
//
// Framed by scaling, a large one is read at an eighth of its size from its
// first scans (jpeg_dc.h). Framed at its top-left, any one is decoded once
// for the corner, where a check of its data and a libvips decode would read
// every scan twice. When the file holds nothing else libvips would act on
// (no ICC profile, a plain EXIF orientation at most), this gives exactly the
// samples and the corner the libvips reader gives, without loading libvips
// and its hundred libraries.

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

// Whether the corner path reads the file: a plain progressive grey or colour
// JPEG with only the corner asked for.
bool PlainJpegCornerApplies(const JpegFacts& facts, const LoadRequest& request);

// Reads the file's corner into `picture` as LoadPlainJpeg reads its samples.
bool LoadPlainJpegCorner(const ByteSource& source, const JpegFacts& facts, SourcePicture& picture,
                         std::string& error);

}  // namespace duoframe
