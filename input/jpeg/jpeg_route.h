#pragma once
// The JPEG route: a JPEG file's header, read once, decides how the file is
// read: its limits checked, a plain progressive photo read by libjpeg alone,
// any other judged for damage here or left to the libvips reader to judge.
//
// Progressive JPEG photos without libvips: framed by scaling, a large one is read at an eighth of
// its size from its first scans (jpeg_dc.h). Framed at its top-left, any one is decoded once for
// the corner, where a check of its data and a libvips decode would read every scan twice. When the
// file holds nothing else libvips would act on (no ICC profile, a plain EXIF orientation at most),
// this gives exactly the samples and the corner the libvips reader gives, without loading libvips
// and its hundred libraries.

#include <string>

#include "duoframe/byte_source.h"
#include "duoframe/source_picture.h"
#include "jpeg_dc.h"
#include "load_policy.h"

namespace duoframe {

// What the route did. kGoOn: libjpeg cannot read the header (libvips says
// why), or the libvips reader is to judge the data itself; kChecked: the
// data was read through here and is undamaged, a harmless warning in
// `warning`; kLoaded: `picture` is read; kFailed: `error` says why.
enum class JpegStep { kGoOn, kChecked, kLoaded, kFailed };

// Takes a file that starts as a JPEG file does. `headerRead` says whether
// libjpeg read the header, then given in `facts` for the libvips reader.
JpegStep LoadJpeg(const ByteSource& source, const LoadRequest& request, SourcePicture& picture,
                  JpegFacts& facts, bool& headerRead, std::string& error, std::string& warning);

}  // namespace duoframe
