// Re-planning a region from the source with the region marks.
#include <memory>

#include "cell_solver.h"

namespace duoframe {
namespace {

// The no-flicker colour of frame column `fx` of row `y`: the colour nearest
// to the conversion's blend over the three frame columns and rows around
// it (within the area shown in colour), for both frames. Nearest to a
// smoothed blend, neighbouring places mostly get the same colour, so that
// frame B, one hires pixel to the right, meets the same brightness.
int SteadyColor(const ColorIndexPicture& planned, const EditPalette& palette, int fx, int y) {
  std::array<float, 3> sum{};
  int count = 0;
  for (int row = std::max(y - 1, kBlankRows); row <= std::min(y + 1, kPictureHeight - kBlankRows - 1); ++row) {
    for (int column = std::max(fx - 1, kBlankColumns / 2); column <= std::min(fx + 1, kFrameWidth - 1);
         ++column) {
      for (int frame = 0; frame < 2; ++frame) {
        const auto& c = palette.light[planned[row * kPictureWidth + 2 * column + frame]];
        for (int ch = 0; ch < 3; ++ch) sum[ch] += c[ch];
        ++count;
      }
    }
  }
  for (float& s : sum) s /= static_cast<float>(std::max(count, 1));
  return palette.Nearest(sum);
}

}  // namespace

void ReplanFrom(IfliImageBytes& image, const IfliImageBytes& conversion, const EditPalette& palette,
                const EditMarks& marks, const PixelRect& area) {
  std::unique_ptr<ColorIndexPicture> plannedPicture;
  if (!marks.noFlicker.empty()) {
    plannedPicture = std::make_unique<ColorIndexPicture>();
    DecodeColorIndices(conversion, *plannedPicture);
  }
  for (int cell = 0; cell < kCellCount; ++cell) {
    const PixelPoint corner = edit::PicturePixelOf(cell, 0);
    const PixelRect cellRect{corner.x, corner.y, corner.x + 7, corner.y + kCellLines - 1};
    if (cellRect.x1 < area.x0 || cellRect.x0 > area.x1 || cellRect.y1 < area.y0 ||
        cellRect.y0 > area.y1)
      continue;
    const edit::CellState planned = edit::ReadCell(conversion, cell);
    const auto plannedColors = edit::ShownColors(planned);
    const auto currentColors = edit::ShownColors(edit::ReadCell(image, cell));
    edit::CellWish wish{plannedColors, {}};
    bool plain = true;  // the conversion's cell as it is
    for (int p = 0; p < edit::kCellPixels; ++p) {
      const PixelPoint at = edit::PicturePixelOf(cell, p);
      if (!area.Contains(at.x, at.y) || marks.Locked(at.x, at.y)) {
        wish.want[p] = currentColors[p];
        wish.hard[p] = 1;
        plain = plain && currentColors[p] == plannedColors[p];
      } else if (!marks.noFlicker.empty() && marks.noFlicker[at.y * kPictureWidth + at.x] != 0) {
        // Frame B's pixel (after frame A's in the cell) takes the colour
        // frame A's got for the same place when that one is marked too.
        const bool pairDone = p >= 32 && wish.hard[p - 32] == 0 &&
                              marks.noFlicker[at.y * kPictureWidth + at.x - 1] != 0;
        wish.want[p] = pairDone ? wish.want[p - 32]
                                : static_cast<std::uint8_t>(SteadyColor(*plannedPicture, palette, at.x / 2, at.y));
        plain = plain && plannedColors[p] == wish.want[p];
      }
    }
    edit::CellState state = planned;
    if (!plain) edit::SolveCell(state, wish, palette);
    edit::WriteCell(image, cell, state);
  }
}

void Replan(IfliImageBytes& image, const Picture& source, const ConvertSettings& settings,
            const EditMarks& marks, const PixelRect& area, Converter& converter,
            IfliImageBytes* converted) {
  ConvertSettings marked = settings;
  marked.marks.detail = marks.detail;
  auto result = std::make_unique<ConversionResult>();
  converter.ConvertImage(source, marked, *result);
  ReplanFrom(image, result->image, EditPalette(settings.palette), marks, area);
  if (converted != nullptr) *converted = result->image;
}

}  // namespace duoframe
