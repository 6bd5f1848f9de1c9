#pragma once
// EXIF orientation 1..8: where an upright pixel is stored, and turning stored
// samples upright.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace duoframe {

// Where upright pixel (x, y) is stored, for EXIF orientation 1..8 of a
// stored picture of width w and height h.
struct Orientation {
  int code = 1;
  bool Swaps() const { return code >= 5; }
  void Stored(int x, int y, int w, int h, int& sx, int& sy) const {
    switch (code) {
      case 2:
        sx = w - 1 - x;
        sy = y;
        break;
      case 3:
        sx = w - 1 - x;
        sy = h - 1 - y;
        break;
      case 4:
        sx = x;
        sy = h - 1 - y;
        break;
      case 5:
        sx = y;
        sy = x;
        break;
      case 6:
        sx = y;
        sy = h - 1 - x;
        break;
      case 7:
        sx = w - 1 - y;
        sy = h - 1 - x;
        break;
      case 8:
        sx = w - 1 - y;
        sy = x;
        break;
      default:
        sx = x;
        sy = y;
        break;
    }
  }
};

// Three-sample pixels stored storedWidth x storedHeight, turned upright; the
// upright size goes to width and height.
template <typename Sample, typename Convert>
std::vector<std::uint16_t> TurnUpright(const std::vector<Sample>& stored, int storedWidth,
                                       int storedHeight, const Orientation& orientation,
                                       Convert convert, int& width, int& height) {
  width = orientation.Swaps() ? storedHeight : storedWidth;
  height = orientation.Swaps() ? storedWidth : storedHeight;
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sx = 0, sy = 0;
      orientation.Stored(x, y, storedWidth, storedHeight, sx, sy);
      const Sample* from = stored.data() + (static_cast<std::size_t>(sy) * storedWidth + sx) * 3;
      std::uint16_t* to = samples.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      std::transform(from, from + 3, to, convert);
    }
  }
  return samples;
}

}  // namespace duoframe
