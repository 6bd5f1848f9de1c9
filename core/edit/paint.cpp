// Painting pixels, brush strokes and fills within the IFLI rules.
#include <algorithm>
#include <deque>

#include "cell_solver.h"

namespace duoframe {
namespace {

using edit::CellPixelOf;
using edit::CellOf;
using edit::CellState;
using edit::CellWish;

// Paints one pixel of a stroke; `stroke` (null for a single pixel) marks the
// pixels painted before it, kept like the locked ones where the rules allow.
void PaintOne(IfliImageBytes& image, int x, int y, int color, const EditPalette& palette,
              const EditMarks& marks, const std::vector<std::uint8_t>* stroke) {
  const int cell = CellOf(x, y);
  const int pixel = CellPixelOf(x, y);
  // A group is four pixels that share one bitmap byte and one screen byte, so pixel 37 of the cell
  // is position 1 of group 9.
  const int group = pixel / 4, position = pixel % 4;
  CellState state = edit::ReadCell(image, cell);
  const auto shown = edit::ShownColors(state);
  // Nothing is written here, yet both callers still count the pixel as painted, and a stroke still
  // holds it against its later paints.
  if (shown[pixel] == color) return;
  // A colour the pixel can show already: only its bit pair changes.
  const int available[4] = {0, state.screen[group] >> 4, state.screen[group] & 0x0F, state.colorRam & 0x0F};
  // When two sources hold the same colour, the lowest bit pair wins. The screen and colour-RAM
  // bytes stay as they are, so no other pixel changes.
  for (int bits = 0; bits < 4; ++bits) {
    if (available[bits] != color) continue;
    // The leftmost pixel sits in the top two bits: position 1 gives shift 4, so bit pair 2 clears
    // 0x30 and sets 0x20.
    const int shift = 6 - 2 * position;
    state.bitmap[group] = static_cast<std::uint8_t>((state.bitmap[group] & ~(3 << shift)) | bits << shift);
    edit::WriteCell(image, cell, state);
    return;
  }
  // The wish starts from the colours shown now, so every other pixel asks to stay as it is.
  CellWish wish{shown, {}};
  wish.want[pixel] = static_cast<std::uint8_t>(color);
  for (int p = 0; p < edit::kCellPixels; ++p) {
    const PixelPoint at = edit::PicturePixelOf(cell, p);
    wish.hard[p] = p == pixel || marks.Locked(at.x, at.y) ||
                   (stroke != nullptr && (*stroke)[at.y * kPictureWidth + at.x] != 0);
  }
  // The group's screen colours first; the cell colour only when that
  // changes fewer pixels. Without a way to keep the locked pixels and the
  // stroke's, only the painted pixel is held.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Each solver works on its own copy of the untouched state, so a rejected attempt leaves no
    // trace in the other.
    CellState byGroup = state;
    const std::int64_t groupCost = edit::SolveGroup(byGroup, wish, palette, group);
    // A cost below one kMiss means no pixel lost its wanted colour, so re-solving the whole cell
    // could not change fewer.
    if (groupCost < edit::kMiss) {
      edit::WriteCell(image, cell, byGroup);
      return;
    }
    CellState byCell = state;
    const std::int64_t cellCost = edit::SolveCell(byCell, wish, palette);
    if (std::min(groupCost, cellCost) < edit::kInfeasible) {
      // Dividing by kMiss compares whole missed pixels and drops the finer colour distance. Costs
      // of 2 * kMiss + 50 and 2 * kMiss + 10 tie at 2, and a tie keeps the group's solution, which
      // leaves the cell's shared colour alone.
      edit::WriteCell(image, cell, cellCost / edit::kMiss < groupCost / edit::kMiss ? byCell : byGroup);
      return;
    }
    // The released pixels keep their entries in `want`, so the second attempt still tries to
    // preserve them.
    wish.hard.fill(0);
    wish.hard[pixel] = 1;
  }
}

// PaintOne narrows the colour to a byte unchecked, so each public entry point must pass this
// before it writes anything.
bool CheckColor(int color, std::string& error) {
  if (color >= 0 && color < kC64ColorCount) return true;
  error = "colour " + std::to_string(color) + " is not a C64 colour (0-15)";
  return false;
}

// Paints `pixels` (picture indices, each paintable, no repeats) in order and
// adds the stroke's cost.
void PaintPixels(IfliImageBytes& image, const std::vector<int>& pixels, int color,
                 const EditPalette& palette, const EditMarks& marks, StrokeCost& cost) {
  std::vector<std::uint8_t> stroke(kPixelCount, 0);
  std::vector<std::uint8_t> touched(kCellCount, 0);
  // Cost is measured from this copy to the final picture: a pixel changed twice counts once, and
  // one changed and then restored does not count.
  const IfliImageBytes before = image;
  for (const int i : pixels) {
    const int x = i % kPictureWidth, y = i / kPictureWidth;
    PaintOne(image, x, y, color, palette, marks, &stroke);
    stroke[i] = 1;
    touched[CellOf(x, y)] = 1;
  }
  cost.painted += static_cast<int>(pixels.size());
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (touched[cell] == 0) continue;
    const auto was = edit::ShownColors(edit::ReadCell(before, cell));
    const auto now = edit::ShownColors(edit::ReadCell(image, cell));
    for (int p = 0; p < edit::kCellPixels; ++p) {
      const PixelPoint at = edit::PicturePixelOf(cell, p);
      // A pixel of the stroke is left out even if a later paint had to displace it.
      if (was[p] != now[p] && stroke[at.y * kPictureWidth + at.x] == 0) ++cost.changedBeside;
    }
  }
}

bool Paintable(int x, int y) {
  std::string ignored;
  return CheckPaintable(x, y, ignored);
}

}  // namespace

bool PaintPixel(IfliImageBytes& image, int x, int y, int color, const EditPalette& palette,
                const EditMarks& marks, StrokeCost& cost, std::string& error) {
  // Both checks run before the first write, which keeps the picture and `cost` unchanged on
  // failure.
  if (!CheckPaintable(x, y, error) || !CheckColor(color, error)) return false;
  // One cell changes at most: only it is compared.
  const int cell = CellOf(x, y);
  const auto was = edit::ShownColors(edit::ReadCell(image, cell));
  PaintOne(image, x, y, color, palette, marks, nullptr);
  const auto now = edit::ShownColors(edit::ReadCell(image, cell));
  ++cost.painted;
  for (int p = 0; p < edit::kCellPixels; ++p) {
    if (was[p] != now[p] && p != CellPixelOf(x, y)) ++cost.changedBeside;
  }
  return true;
}

bool PaintStroke(IfliImageBytes& image, std::span<const PixelPoint> points, int brushSize,
                 int color, const EditPalette& palette, const EditMarks& marks, StrokeCost& cost,
                 std::string& error) {
  if (!CheckColor(color, error)) return false;
  // Sizes below 1 paint a single pixel; the upper bound is the picture's width, not kMaxBrushSize.
  const int size = std::clamp(brushSize, 1, kPictureWidth);
  // Overlapping brush squares would list a pixel twice; this map gives PaintPixels the list
  // without repeats that it requires.
  std::vector<std::uint8_t> taken(kPixelCount, 0);
  std::vector<int> pixels;
  for (const PixelPoint& point : points) {
    // An odd brush is centred on the point, an even one reaches one pixel further right and down:
    // size 4 at x = 100 covers 99 to 102.
    for (int y = point.y - (size - 1) / 2; y < point.y - (size - 1) / 2 + size; ++y) {
      for (int x = point.x - (size - 1) / 2; x < point.x - (size - 1) / 2 + size; ++x) {
        // Paintable has to come first, since coordinates outside the picture would index outside
        // `taken`.
        if (!Paintable(x, y) || taken[y * kPictureWidth + x] != 0) continue;
        taken[y * kPictureWidth + x] = 1;
        pixels.push_back(y * kPictureWidth + x);
      }
    }
  }
  if (pixels.empty()) {
    error = "the stroke touches no pixel the C64 viewer shows in colour";
    return false;
  }
  PaintPixels(image, pixels, color, palette, marks, cost);
  return true;
}

std::vector<int> RegionOf(const IfliImageBytes& image, int x, int y) {
  if (!Paintable(x, y)) return {};
  ColorIndexPicture colors;
  DecodeColorIndices(image, colors);
  const std::uint8_t region = colors[y * kPictureWidth + x];
  std::vector<std::uint8_t> seen(kPixelCount, 0);
  std::vector<int> pixels;
  std::deque<int> next = {y * kPictureWidth + x};
  // Pixels are marked when queued, not when taken out, so none enters the queue twice.
  seen[next.front()] = 1;
  while (!next.empty()) {
    const int i = next.front();
    next.pop_front();
    pixels.push_back(i);
    const int px = i % kPictureWidth, py = i / kPictureWidth;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = px + dx, ny = py + dy;
      // Without this test, a step right from x = 319 would become the index of the next row's
      // first pixel.
      if (!Paintable(nx, ny)) continue;
      const int n = ny * kPictureWidth + nx;
      if (seen[n] != 0 || colors[n] != region) continue;
      seen[n] = 1;
      next.push_back(n);
    }
  }
  // The search finds pixels in rings around the start. Order matters to FillRegion, because pixels
  // painted earlier are held against later ones.
  std::sort(pixels.begin(), pixels.end());
  return pixels;
}

bool FillRegion(IfliImageBytes& image, int x, int y, int color, const EditPalette& palette,
                const EditMarks& marks, StrokeCost& cost, std::string& error) {
  if (!CheckPaintable(x, y, error) || !CheckColor(color, error)) return false;
  // The region is complete before painting starts, so pixels recoloured along the way cannot
  // extend or cut it.
  PaintPixels(image, RegionOf(image, x, y), color, palette, marks, cost);
  return true;
}

}  // namespace duoframe
