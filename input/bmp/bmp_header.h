#pragma once
// Reads and checks the file header, the info header, the colour masks and
// the colour table of a BMP file.

#include "bmp_layout.h"
#include "duoframe/byte_source.h"

namespace duoframe::bmp {

// kReadError: the source ends inside the headers, the masks or the colour
// table (or an I/O error); kInvalid: not a BMP file this reader can decode,
// with `reason` saying why where the header has a value no picture can
// have (colour masks that are all 0, overlap or are no one run of bits).
Status ReadLayout(const ByteSource& source, Layout& layout, std::string& reason);

}  // namespace duoframe::bmp
