#pragma once
// A large interlaced (Adam7) PNG picture without holding its whole frame.
//
// An interlaced PNG file sends its pixels in seven passes over the whole
// picture, the first of them every eighth pixel of every eighth row, so a
// decoder that puts the picture together holds all of it. Read here pass by
// pass with libpng, a row at a time: the first pass alone is the picture
// reduced by 8 (each pixel of the reduced picture the top-left one of its
// 8 x 8 block), and the stored rectangle of the corner is picked out of all
// seven. All rows are read, so that damage anywhere in the data fails the
// load as in a full decode, unless that is more than the limit below: then
// only as far as the last row needed (for the reduced picture the first
// pass alone, a 64th of the data), and damage behind it is not seen, as the
// picture read does not depend on it. Samples are 8 bits (16-bit ones
// scaled), palette and low-depth pixels expanded; 1 to 4 bands (grey, grey
// and alpha, RGB, RGBA), as stored.

#include <cstdint>
#include <string>
#include <vector>

#include "box_reducer.h"
#include "duoframe/byte_source.h"

namespace duoframe {

// The most data decoded (about a second and a half of inflating): a corner
// lying behind more is refused, as the passes before its last row have to be
// decoded whole, and they are half of the picture's data.
inline constexpr std::uint64_t kMaxInterlacedPngDecodedBytes = std::uint64_t{512} << 20;

struct InterlacedPng {
  int bands = 0;
  // The first pass: ceil(width / 8) x ceil(height / 8) pixels, when asked.
  int passWidth = 0;
  int passHeight = 0;
  std::vector<std::uint8_t> firstPass;
  // The pixels of the rectangle asked for, row after row.
  std::vector<std::uint8_t> kept;
  // Not 0 when the rectangle lies behind more data than the limit: the bytes
  // to decode to reach it. It is then not read (nor `kept` filled); the read
  // fails unless the first pass was asked for too.
  std::uint64_t cornerBehind = 0;
};

// Reads the PNG file in `source`; `firstPass` asks for the reduced picture,
// `keep` (empty: nothing) for a rectangle inside the picture. False with
// libpng's reason, or with an empty one and `cornerBehind` set.
bool ReadInterlacedPng(const ByteSource& source, bool firstPass, Rectangle keep,
                       InterlacedPng& picture, std::string& error);

}  // namespace duoframe
