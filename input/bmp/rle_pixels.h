#pragma once
// Decodes the run-length encoded pixels (RLE8, RLE4) that fall in a window.

#include "bmp_layout.h"
#include "byte_source.h"

namespace duoframe::bmp {

// Decodes the stream from the start of the pixel data into `window`; pixels
// the stream does not paint keep their value. Stops at the end-of-picture
// code, at the end of the data, or once no later row can reach the window (a
// bottom-up file stores its top rows last, so it is decoded through). Work is
// bounded by the size of the data. Returns false on an I/O error.
bool ReadRlePixels(const ByteSource& source, const Layout& layout, const Window& window);

}  // namespace duoframe::bmp
