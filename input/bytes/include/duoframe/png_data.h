#pragma once
// Whether a PNG file's image data is whole, judged with zlib alone: every
// chunk's CRC, the compressed data inflated to exactly the bytes its rows
// need, each row's filter type valid, the stream's own checksum, and the end
// chunk. Nothing is unfiltered or converted, so it costs about what zlib
// needs to inflate the data; a reader that wants only the first rows of a
// large picture decodes those and judges the rest this way.
//
//   if (PngDataIsWhole(source)) /* decode only the rows needed */;

#include "duoframe/byte_source.h"

namespace duoframe {

// True for a non-interlaced PNG file whose data is whole as above; false for
// anything else (another format, an interlaced picture, any fault), which
// the decoder is then left to read through and judge in its own words.
bool PngDataIsWhole(const ByteSource& source);

}  // namespace duoframe
