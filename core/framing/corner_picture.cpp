/*
 * Finds which stored pixels make up the upright top-left corner, then turns them upright into an
 * 8-bit picture. FillCorner recomputes the rectangle with StoredCorner, so the kept pixels must
 * come from the same orientation and stored size.
 */
#include "corner_picture.h"

#include <algorithm>
#include <cstdlib>

namespace duoframe {

Rectangle StoredCorner(const Orientation& orientation, int storedWidth, int storedHeight) {
  const int uprightWidth = orientation.Swaps() ? storedHeight : storedWidth;
  const int uprightHeight = orientation.Swaps() ? storedWidth : storedHeight;
  const int w = std::min(uprightWidth, kPictureWidth);
  const int h = std::min(uprightHeight, kPictureHeight);
  if (w <= 0 || h <= 0) return {};
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  orientation.Stored(0, 0, storedWidth, storedHeight, x0, y0);
  orientation.Stored(w - 1, h - 1, storedWidth, storedHeight, x1, y1);
  // Orientation may mirror the corners, hence the minimum and absolute difference. For code 3 at
  // 1000x800, (0, 0) maps to (999, 799) and (319, 199) to (680, 600), giving left 680, top 600,
  // size 320x200.
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1};
}

void FillCorner(const std::vector<std::uint16_t>& kept, const Orientation& orientation,
                int storedWidth, int storedHeight, Picture& corner) {
  corner.fill(0x00FFFFFF);
  const Rectangle stored = StoredCorner(orientation, storedWidth, storedHeight);
  // The rectangle is measured along stored axes, so its sides trade places again for the upright
  // loop.
  const int w = orientation.Swaps() ? stored.height : stored.width;
  const int h = orientation.Swaps() ? stored.width : stored.height;
  // 16 to 8 bits, rounding; exact for pictures of 8 bits.
  const auto narrow = [](unsigned v) { return (v * 255u + 32767u) / 65535u; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sx = 0, sy = 0;
      orientation.Stored(x, y, storedWidth, storedHeight, sx, sy);
      const std::uint16_t* p =
          kept.data() +
          (static_cast<std::size_t>(sy - stored.top) * stored.width + (sx - stored.left)) * 3;
      corner[static_cast<std::size_t>(y) * kPictureWidth + x] =
          MakePixel(narrow(p[0]), narrow(p[1]), narrow(p[2]));
    }
  }
}

}  // namespace duoframe
