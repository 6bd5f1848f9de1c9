#pragma once
// Reads and checks the file header, the info header, the colour masks and
// the colour table of a BMP file.

#include "bmp_layout.h"
#include "duoframe/byte_source.h"

namespace duoframe::bmp {

// kReadError: the source ends inside the headers, the masks or the colour
// table (or an I/O error); kInvalid: not a BMP file this reader can decode.
Status ReadLayout(const ByteSource& source, Layout& layout);

}  // namespace duoframe::bmp
