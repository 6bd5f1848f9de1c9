#pragma once
// Which decoder warnings mean a damaged picture.
//
// The decoders go on after some faults in the data and only warn: libjpeg
// after a cut stream ("Premature end of JPEG file"), bad entropy-coded data
// ("Corrupt JPEG data: bad Huffman code", "... premature end of data
// segment"), libwebp through libvips ("error in tile 0 x 0"). The pixels
// after such a fault are ones the decoder never wrote (grey, or whatever the
// memory held), so such a warning fails the load. Every other warning is
// about something that does not reach the pixels (stray bytes between two
// JPEG segments, common in camera files: "Corrupt JPEG data: 2 extraneous
// bytes before marker 0xd9"; a colour profile a library ignores); those
// pictures load and the warning is passed on. The table of damage kinds
// behind this list is kept as a test (tests/input/damaged_picture_test.cpp).

#include <string_view>

namespace duoframe {

// Whether a load that gave this warning must fail.
bool WarningMeansDamage(std::string_view warning);

}  // namespace duoframe
