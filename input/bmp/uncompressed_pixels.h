#pragma once
// Reads the pixels of an uncompressed picture that fall in a window.

#include "bmp_layout.h"
#include "duoframe/byte_source.h"

namespace duoframe::bmp {

// Reads, row by row, only the stored bytes that cover the window and decodes
// them into `window`; pixels the file does not supply keep their value.
// Returns false on an I/O error.
bool ReadUncompressedPixels(const ByteSource& source, const Layout& layout, const Window& window);

// How many of the picture's rows a file of `fileSize` bytes does not hold in
// full (a row cut short counts).
std::int64_t MissingUncompressedRows(const Layout& layout, std::uint64_t fileSize);

}  // namespace duoframe::bmp
