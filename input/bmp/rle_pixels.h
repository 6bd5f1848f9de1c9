#pragma once
// Decodes the run-length encoded pixels (RLE8, RLE4) that fall in a window.

#include "bmp_layout.h"
#include "duoframe/byte_source.h"

namespace duoframe::bmp {

// Decodes the stream from the start of the pixel data into `window`; pixels
// the stream does not paint keep their value. Stops at the end-of-picture
// code, after the last row, or at the end of the data; `missingRows` is then
// the number of rows the data ended before (the row it ended in counts), 0
// when it ended with the picture; `clippedRows` the number of rows whose
// runs go past the row's end, cut off there. Work is bounded by the size of
// the data. Returns false on an I/O error.
bool ReadRlePixels(const ByteSource& source, const Layout& layout, const Window& window,
                   std::int64_t& missingRows, std::int64_t& clippedRows);

}  // namespace duoframe::bmp
