#pragma once
// How many scans a JPEG file holds, counted from its markers without
// decoding. A progressive decoder goes over the whole picture once for each
// scan, so a file of a few megabytes with thousands of scans costs seconds of
// work on any picture; such a file is refused before it is decoded.

#include <cstdint>

#include "duoframe/byte_source.h"

namespace duoframe {

// The most scans read in any JPEG file; a progressive encoder writes about
// ten, libjpeg at most a hundred.
inline constexpr std::uint64_t kMaxJpegScans = 1000;
// The most scans times pixels: forty whole passes over a picture at the
// pixel limit, a hundred and twenty-five over 8,000 x 8,000.
inline constexpr std::uint64_t kMaxJpegScanPixels = std::uint64_t{8'000'000'000};

// The scans a picture of this size may have.
std::uint64_t JpegScanLimit(std::int64_t width, std::int64_t height);

// Counts the start-of-scan markers of the JPEG file in `source`, walking its
// segments and skipping the coded data, up to `limit` + 1 (counting stops
// there). A file cut short counts the scans it has.
std::uint64_t CountJpegScans(const ByteSource& source, std::uint64_t limit);

}  // namespace duoframe
