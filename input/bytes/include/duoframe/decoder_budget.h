#pragma once
// What a decoder will need, worked out from the file's headers before it
// decodes, and the limits that keep every load within a bounded memory and
// time whatever the file claims. A load that would exceed them is refused
// with a one-line reason naming the size and the limit:
// - a decoder that holds a whole frame (GIF, HEIF/AVIF; an interlaced PNG
//   picture that cannot be read from its first pass) or a whole TIFF strip
//   or tile may use at most kMaxDecoderBytes;
// - an ICC profile (read whole, then parsed) at most kMaxIccBytes;
// - a PNG file's compressed text chunks (unpacked whole as metadata) at
//   most kMaxPngTextBytes unpacked, all together;
// - a TIFF file at most kMaxTiffPages pages (the decoder walks them all
//   before reading the first) and kMaxTiffStrips strips or tiles in its
//   first page;
// - a GIF frame outside its screen grows the screen the decoder paints, and
//   counts as such.
// A GIF whose screen has no pixels is refused here too.
// Only the headers are read (for GIF, the frames' descriptors; for PNG the
// compressed text is unpacked up to its limit), so a refusal costs no more
// than reading them.

#include <cstdint>
#include <string>

#include "duoframe/byte_source.h"

namespace duoframe {

inline constexpr std::uint64_t kMaxDecoderBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMaxIccBytes = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kMaxPngTextBytes = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kMaxTiffPages = 1000;
inline constexpr std::uint64_t kMaxTiffStrips = 65536;

// Whether the PNG, GIF, TIFF or WebP file in `source` stays within the
// limits; false with the reason (without "Cannot read picture: ") when it
// does not. Any other content, and headers too damaged to tell, pass: the
// decoder says what is wrong with them.
bool WithinDecoderBudget(const ByteSource& source, std::string& reason);

// "<what> needs <N> MB to decode, more than the limit of 256 MB"
std::string DecoderBudgetMessage(const std::string& what, std::uint64_t bytes);

}  // namespace duoframe
