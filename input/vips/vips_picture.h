#pragma once
// The libvips module's decoder: every format but BMP (vips_boundary.h is how
// the programs call it).

#include <string>

#include "duoframe/byte_source.h"
#include "duoframe/source_picture.h"
#include "vips_boundary.h"

namespace duoframe {

// Decodes `source`; a DuoframeVipsResult. kDuoframeVipsNotRecognised when no libvips loader we
// allow claims the content (nothing else is done); kDuoframeVipsFailed with "Cannot read picture:
// <reason>" in `error`. `checked`: the data has been read through and found undamaged already
// (CheckJpegData), so that the corner alone is decoded only as far as it goes. `jpeg`: what the
// program's libjpeg read of the header.
int DecodeWithVips(const ByteSource& source, const LoadRequest& request, bool checked,
                   const DuoframeJpegHeader& jpeg, SourcePicture& picture, std::string& error);

// The first meaningful line of a libvips error text, without the "domain: "
// that heads it; empty when there is none.
std::string FirstErrorLine(const std::string& text);

}  // namespace duoframe
