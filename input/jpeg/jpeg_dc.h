#pragma once
// What a JPEG file's header says, and a fast path for large progressive JPEG
// files reduced by 8 on load.
//
// At an eighth of its size a JPEG picture is made of the blocks' DC
// coefficients alone, and a progressive file sends those in its first scans,
// before the bulk of the data. The pixels are made from those scans, to
// within one bit of their final precision; the later scans are then read
// through without being turned into pixels, so that damage anywhere in the
// file fails the load as it does in a full decode.

#include <cstdint>
#include <string>
#include <vector>

#include "box_reducer.h"
#include "duoframe/byte_source.h"

namespace duoframe {

struct JpegFacts {
  int width = 0;
  int height = 0;
  int bands = 0;             // colour components
  bool progressive = false;  // several scans, decoded into a whole-picture buffer
  bool firstScansSuit = false;  // progressive grey or YCbCr: ReadJpegDc reads it
  // Only what the DC pixels and an orientation express: no ICC profile or
  // other APP2 block, no Adobe marker, at most one EXIF block, and that one
  // plainly well formed (ExifOrientation).
  bool plain = false;
  int orientation = 1;                  // EXIF 1..8, when plain
  std::uint64_t coefficientBytes = 0;  // the whole-picture buffer a progressive decode needs
};

// Reads the header; false when libjpeg cannot (the full reader reports why).
bool ReadJpegFacts(const ByteSource& source, JpegFacts& facts);

// Decodes the whole file (at an eighth of its size, for speed) only to see
// whether it is damaged: false with the decoder's message in `error` on an
// error or a warning that means damage (decoder_warnings.h); a harmless
// warning goes to `warning`. Decoders that do not tell one warning from
// another read a JPEG file only after this.
bool CheckJpegData(const ByteSource& source, std::string& error, std::string& warning);

// Decodes a progressive grey or YCbCr JPEG once, judging its data as
// CheckJpegData does, and keeps the stored rectangle `rect` (inside the
// picture) at full size: 16-bit RGB, each 8-bit sample times 257, row after
// row, as the libvips reader gives it. For such a file this replaces the
// check and a second decode of every scan. False with a one-line reason.
bool ReadProgressiveJpegRectangle(const ByteSource& source, Rectangle rect,
                                  std::vector<std::uint16_t>& kept, std::string& error,
                                  std::string& warning);

struct DcPicture {
  int width = 0;
  int height = 0;
  int bands = 0;  // 1 grey, 3 RGB
  std::vector<std::uint8_t> pixels;
};

enum class DcRead { kNotSuitable, kRead, kFailed };

// The orientation 1..8 of an APP1 EXIF block ("Exif\0\0", TIFF header, first
// directory, tag 0x0112 as one SHORT); 0 when the block is anything but
// plainly well formed or has no such tag. Reads only within `block`.
int ExifOrientation(std::span<const std::uint8_t> block);

// Reads the picture at an eighth of its size when it is a progressive grey or
// YCbCr JPEG; kNotSuitable for every other JPEG. A decoder error, or a
// warning that means damage (decoder_warnings.h), anywhere in
// the file is kFailed with the decoder's message in `error`; a harmless one
// goes to `warning`.
DcRead ReadJpegDc(const ByteSource& source, DcPicture& picture, std::string& error,
                  std::string& warning);

}  // namespace duoframe
