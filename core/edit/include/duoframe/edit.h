#pragma once
// Touch-up editing of an IFLI picture, over the 320x200 picture the C64
// shows: picture pixel (x, y) belongs to frame A for even x and to frame B
// for odd x, at frame column x / 2 (duoframe/c64.h has the layout).
//
//   duoframe::EditPalette colors(kStandardPalette);
//   duoframe::EditMarks marks;                        // no marks yet
//   duoframe::StrokeCost cost;
//   if (!duoframe::PaintPixel(image, 100, 50, 7, colors, marks, cost, error)) ...
//   // cost.changedBeside: pixels that had to change beside the one painted
//   marks.Lock({30, 20, 80, 60});
//   duoframe::Replan(image, source, settings, marks, kWholePicture, converter);
//
// Every edit keeps the IFLI rules: a pixel shows black, one of its group's
// two screen colours or its cell's colour-RAM colour (shared by both
// frames). Painting a colour that the pixel cannot show re-solves the
// smallest part that must change: the group's screen colours, or else the
// cell's colour, re-choosing the other pixels there for the colours they
// showed before. Nothing outside the painted pixel's 8x8 cell changes, and
// locked pixels keep their colours where the rules allow.
//
// Pixels in the bands the viewer cannot show in colour (the left 24
// columns, the top and bottom 8 rows) are not painted: PaintPixel says so.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "duoframe/c64.h"
#include "duoframe/engine.h"
#include "duoframe/palette.h"
#include "duoframe/picture.h"

namespace duoframe {

// An inclusive rectangle of picture pixels.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
inline constexpr PixelRect kWholePicture{0, 0, kPictureWidth - 1, kPictureHeight - 1};

// The largest square brush the editors offer, in picture pixels, and the
// largest weight of a detail mark (1 normal, 0 leaves the area to flicker).
inline constexpr int kMaxBrushSize = 16;
inline constexpr float kMaxDetailWeight = 100;

// Colour numbers of the 320x200 picture, y * 320 + x.
using ColorIndexPicture = std::array<std::uint8_t, kPixelCount>;

// --- Reading the picture ---------------------------------------------------

// The colour number the picture shows at (x, y), 0 <= x < 320, 0 <= y < 200.
int PixelColorAt(const IfliImageBytes& image, int x, int y);
// Every pixel's colour number.
void DecodeColorIndices(const IfliImageBytes& image, ColorIndexPicture& colors);
// What the pixel at (x, y) may show: black, its group's upper and lower
// screen colours and its cell's colour-RAM colour, in bit-pair order.
std::array<std::uint8_t, 4> AvailableColors(const IfliImageBytes& image, int x, int y);

// False, with `error` saying why ("pixel (10, 50) lies in the left 24
// columns, which the C64 viewer shows black"), for a pixel outside the
// picture or in a blanked band.
bool CheckPaintable(int x, int y, std::string& error);

// --- Colour distances of a palette -----------------------------------------

// How far the palette's colours lie apart (CIELAB), and which colour comes
// nearest to the blend of two, as the edit model re-chooses colours.
struct EditPalette {
  explicit EditPalette(const Palette& palette);
  // The colour nearest (CIELAB) to a linear-light colour.
  int Nearest(const std::array<float, 3>& light) const;
  std::array<std::array<float, 3>, kC64ColorCount> light;  // linear light
  std::array<std::array<float, 3>, kC64ColorCount> lab;    // CIELAB L, a, b
  std::array<std::array<std::uint16_t, kC64ColorCount>, kC64ColorCount> distance;  // 0..~1000
};

// --- Region marks ----------------------------------------------------------

// Marks on picture pixels that a re-plan follows: lock (keep the pixel's
// colour), detail (weight of the interlace planner's error, 1 normal) and no
// flicker (both frames show the same colour at the place, the colour
// nearest to the conversion's blend around it, so that their brightness
// agrees). Empty vectors:
// no mark of that kind anywhere.
struct EditMarks {
  std::vector<std::uint8_t> lock;       // empty or kPixelCount, 1 = locked
  std::vector<float> detail;            // empty or kPixelCount
  std::vector<std::uint8_t> noFlicker;  // empty or kPixelCount, 1 = marked

  void Lock(const PixelRect& rect);
  void Detail(const PixelRect& rect, float weight);
  void NoFlicker(const PixelRect& rect);
  bool Locked(int x, int y) const { return !lock.empty() && lock[y * kPictureWidth + x] != 0; }
  bool Empty() const { return lock.empty() && detail.empty() && noFlicker.empty(); }
};

// --- Painting --------------------------------------------------------------

// What an edit cost: the pixels it painted and, beside them, the pixels it
// had to change to keep the IFLI rules.
struct StrokeCost {
  int painted = 0;
  int changedBeside = 0;
};

// Paints the pixel at (x, y) with colour `color` (0..15). False, with
// nothing changed, for a pixel CheckPaintable refuses or a colour out of
// range. `cost` adds this paint.
bool PaintPixel(IfliImageBytes& image, int x, int y, int color, const EditPalette& palette,
                const EditMarks& marks, StrokeCost& cost, std::string& error);

// A brush stroke: a square brush of `brushSize` pixels (1 = one pixel) at
// each point in turn, clipped to the paintable area. Pixels painted earlier
// in the stroke keep their colour where the rules allow. False, with nothing
// changed, when no point lies in the paintable area or the colour is out of
// range.
struct PixelPoint {
  int x = 0, y = 0;
};
bool PaintStroke(IfliImageBytes& image, std::span<const PixelPoint> points, int brushSize,
                 int color, const EditPalette& palette, const EditMarks& marks, StrokeCost& cost,
                 std::string& error);

// The region of (x, y): the pixels of its colour joined to it side by
// side, within the paintable area, as picture indices (y * 320 + x) in
// rising order; empty for a pixel CheckPaintable refuses.
std::vector<int> RegionOf(const IfliImageBytes& image, int x, int y);

// Fills the region of (x, y) (RegionOf), painted as one stroke.
bool FillRegion(IfliImageBytes& image, int x, int y, int color, const EditPalette& palette,
                const EditMarks& marks, StrokeCost& cost, std::string& error);

// --- Re-planning -----------------------------------------------------------

// Re-plans `area` of `image` from `source` (the framed 320x200 picture) with
// `settings` and the marks: the conversion's result inside the area, with
// the detail marks weighting the interlace planner, the no-flicker marks
// making both frames agree (EditMarks), the locked pixels and every pixel outside the
// area kept (their cells re-solved to keep them). With no marks, a re-plan
// of the whole picture gives exactly the conversion's bytes. `converted`,
// when given, receives the conversion the re-plan started from.
void Replan(IfliImageBytes& image, const Picture& source, const ConvertSettings& settings,
            const EditMarks& marks, const PixelRect& area, Converter& converter,
            IfliImageBytes* converted = nullptr);

// The re-plan's second half, for a caller that has the conversion (made with
// the marks' detail weights) already.
void ReplanFrom(IfliImageBytes& image, const IfliImageBytes& conversion, const EditPalette& palette,
                const EditMarks& marks, const PixelRect& area);

}  // namespace duoframe
