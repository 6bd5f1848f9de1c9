// Reading the picture an IFLI image shows, the palette's distances for the
// edit model and the region marks.
#include <algorithm>
#include <limits>

#include "cell_solver.h"
#include "duoframe/color.h"

namespace duoframe {

int PixelColorAt(const IfliImageBytes& image, int x, int y) {
  return AvailableColors(image, x, y)[image[BitmapOffset(x & 1, edit::CellOf(x, y), y % kCellLines)] >>
                                          (6 - 2 * ((x / 2) % 4)) &
                                      3];
}

void DecodeColorIndices(const IfliImageBytes& image, ColorIndexPicture& colors) {
  // Goes cell by cell, and PicturePixelOf spreads the two frames over even and odd columns, so
  // each picture pixel is written exactly once.
  for (int cell = 0; cell < kCellCount; ++cell) {
    const auto shown = edit::ShownColors(edit::ReadCell(image, cell));
    for (int pixel = 0; pixel < edit::kCellPixels; ++pixel) {
      const PixelPoint p = edit::PicturePixelOf(cell, pixel);
      colors[p.y * kPictureWidth + p.x] = shown[pixel];
    }
  }
}

// The order is that of the bit pairs 00, 01, 10, 11, on which PixelColorAt relies. The same colour
// may appear more than once.
std::array<std::uint8_t, 4> AvailableColors(const IfliImageBytes& image, int x, int y) {
  const int cell = edit::CellOf(x, y);
  const std::uint8_t screen = image[ScreenOffset(x & 1, y % kCellLines, cell)];
  return {0, static_cast<std::uint8_t>(screen >> 4), static_cast<std::uint8_t>(screen & 0x0F),
          static_cast<std::uint8_t>(image[ColorRamOffset(cell)] & 0x0F)};
}

// The first matching reason is reported, so a corner pixel in both blank areas is refused for its
// column. On success error is left untouched.
bool CheckPaintable(int x, int y, std::string& error) {
  const std::string where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  if (x < 0 || x >= kPictureWidth || y < 0 || y >= kPictureHeight) {
    error = where + " lies outside the 320x200 picture";
  } else if (x < kBlankColumns) {
    error = where + " lies in the left " + std::to_string(kBlankColumns) +
            " columns, which the C64 viewer shows black";
  } else if (y < kBlankRows || y >= kPictureHeight - kBlankRows) {
    error = where + " lies in the top or bottom " + std::to_string(kBlankRows) +
            " rows, which the C64 viewer shows black";
  } else {
    return true;
  }
  return false;
}

namespace {

float Apart(const Lab& p, const std::array<float, 3>& q) {
  return std::hypot(p.l - q[0], p.a - q[1], p.b - q[2]);
}

}  // namespace

EditPalette::EditPalette(const Palette& palette) : light{}, lab{}, distance{} {
  const auto& linear = SrgbDecodeTable();
  for (int c = 0; c < kC64ColorCount; ++c) {
    light[c] = {linear[RedOf(palette[c])], linear[GreenOf(palette[c])], linear[BlueOf(palette[c])]};
    const Lab l = LinearToLab(light[c][0], light[c][1], light[c][2]);
    lab[c] = {l.l, l.a, l.b};
  }
  for (int a = 0; a < kC64ColorCount; ++a) {
    for (int b = 0; b < kC64ColorCount; ++b) {
      const float apart = Apart(Lab{lab[a][0], lab[a][1], lab[a][2]}, lab[b]);
      // Tenths of a Lab distance, so 12.34 becomes 123. The cap keeps the value within 16 bits.
      distance[a][b] = static_cast<std::uint16_t>(std::lround(std::min(10.0f * apart, 60000.0f)));
    }
  }
}

// Takes linear light, not sRGB values. On a tie the lower colour number wins.
int EditPalette::Nearest(const std::array<float, 3>& color) const {
  const Lab target = LinearToLab(color[0], color[1], color[2]);
  int nearest = 0;
  float best = std::numeric_limits<float>::max();
  for (int c = 0; c < kC64ColorCount; ++c) {
    if (const float d = Apart(target, lab[c]); d < best) {
      best = d;
      nearest = c;
    }
  }
  return nearest;
}

namespace {

// The rectangle cut to the picture; false when nothing of it is left.
bool Clip(const PixelRect& rect, PixelRect& clipped) {
  // Both corners belong to the rectangle: (-5, 0)-(400, 3) becomes (0, 0)-(319, 3). One wholly
  // outside ends up with its corners crossed, which the return value tests.
  clipped = {std::max(rect.x0, 0), std::max(rect.y0, 0), std::min(rect.x1, kPictureWidth - 1),
             std::min(rect.y1, kPictureHeight - 1)};
  return clipped.x0 <= clipped.x1 && clipped.y0 <= clipped.y1;
}

template <typename T>
void Mark(std::vector<T>& plane, const PixelRect& rect, T value, T unmarked) {
  // An empty plane stands for no marks and is filled on the first one. Clipping comes first, so a
  // rectangle outside the picture leaves the plane empty. Where marks overlap, the later value
  // replaces the earlier.
  PixelRect r;
  if (!Clip(rect, r)) return;
  if (plane.empty()) plane.assign(kPixelCount, unmarked);
  for (int y = r.y0; y <= r.y1; ++y) {
    std::fill_n(plane.begin() + y * kPictureWidth + r.x0, r.x1 - r.x0 + 1, value);
  }
}

}  // namespace

void EditMarks::Lock(const PixelRect& rect) {
  Mark<std::uint8_t>(lock, rect, 1, 0);
}
// Weight 1 is what unmarked pixels hold, so marking with 1 undoes an earlier weight.
void EditMarks::Detail(const PixelRect& rect, float weight) {
  Mark<float>(detail, rect, weight, 1.0f);
}
void EditMarks::NoFlicker(const PixelRect& rect) {
  Mark<std::uint8_t>(noFlicker, rect, 1, 0);
}

}  // namespace duoframe
