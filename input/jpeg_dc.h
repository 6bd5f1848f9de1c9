#pragma once
// A fast path for large progressive JPEG files reduced by 8 on load.
//
// At an eighth of its size a JPEG picture is made of the blocks' DC
// coefficients alone, and a progressive file sends those in its first scan,
// before the bulk of the data. Rather than decoding every later scan only to
// ignore it (most of the time of such a load), this reads the file up to the
// end of the scans that carry the DC coefficients of every component, to
// within one bit of their final precision, and stops there.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace duoframe {

struct DcPicture {
  int width = 0;
  int height = 0;
  int bands = 0;  // 1 grey, 3 RGB
  std::vector<std::uint8_t> pixels;
};

enum class DcRead { kNotSuitable, kRead, kFailed };

// What the header says, for a caller that decides whether to go on.
struct DcHeader {
  int width = 0;
  int height = 0;
  int bands = 0;
  int orientation = 1;  // EXIF 1..8
};

// Given, `accept` is asked after the header whether to decode (else
// kNotSuitable), and the file must be plain: no ICC profile or other APP2
// block, no Adobe marker, at most one EXIF block, and that one plainly well
// formed with an orientation 1..8 in its first directory (read by
// ExifOrientation); anything else is kNotSuitable, for a reader that honours
// all of it.
using DcAccept = std::function<bool(const DcHeader&)>;

// The orientation 1..8 of an APP1 EXIF block ("Exif\0\0", TIFF header, first
// directory, tag 0x0112 as one SHORT); 0 when the block is anything but
// plainly well formed or has no such tag. Reads only within `block`.
int ExifOrientation(std::span<const std::uint8_t> block);

// Reads the file at `path` (or `bytes` when `path` is empty) at an eighth of
// its size when it is a progressive grey or YCbCr JPEG; kNotSuitable for
// every other JPEG, which is then read the usual way. Any decoder error or
// warning on the data read, or a file that does not end with its end-of-image
// marker (cut short), is kFailed with the decoder's message in `error`. The
// later scans are not decoded, so damage inside them goes unseen.
DcRead ReadJpegDc(const std::string& path, std::span<const std::uint8_t> bytes,
                  const DcAccept& accept, DcPicture& picture, std::string& error);

}  // namespace duoframe
