#pragma once
// The top-left 320x200 of an upright picture, from the stored pixels it comes
// from (a rectangle that EXIF orientation may place in any corner).

#include <cstdint>
#include <vector>

#include "box_reducer.h"
#include "duoframe/picture.h"
#include "orientation.h"

namespace duoframe {

// The stored rectangle that holds the upright top-left 320x200 (smaller
// where the picture is).
Rectangle StoredCorner(const Orientation& orientation, int storedWidth, int storedHeight);

// Fills `corner` from `kept`, the 16-bit pixels of StoredCorner(...): white
// where the picture does not reach, each sample rounded to 8 bits.
void FillCorner(const std::vector<std::uint16_t>& kept, const Orientation& orientation,
                int storedWidth, int storedHeight, Picture& corner);

}  // namespace duoframe
