#pragma once
// The BMP reader as one of the picture reader's decoders: the top-left corner
// and the whole picture reduced while it is read (load_policy.h), from one
// pass over the file. Files are accepted and pixels decoded exactly as by
// LoadBmpFile.

#include <string>

#include "duoframe/byte_source.h"
#include "duoframe/source_picture.h"

namespace duoframe {

// Fails with the BMP reader's messages, or with PixelLimitMessage when the
// picture has more than request.maxPixels pixels; a file that does not start
// with "BM" fails with NotAPictureMessage (picture_signatures.h), which says
// what it looks like. `picture` is untouched on
// failure. A file whose pixel data ends before the picture does loads, with
// white for what is missing, and `picture.warning` says how many rows.
bool LoadBmpPicture(const ByteSource& source, const LoadRequest& request,
                    SourcePicture& picture, std::string& error);

}  // namespace duoframe
