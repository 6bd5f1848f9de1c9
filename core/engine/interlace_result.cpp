// The interlace planner's result: the IFLI image built from the planned
// colours, and the engine's maps filled to match.

#include "interlace_planner.h"
#include "preview_frames.h"

namespace duoframe::interlace {

namespace {

// Bit pair showing `color`: black 00, the cell colour 11, the upper screen
// colour 01, the lower 10. The planner only uses colours the group offers.
inline unsigned BitPair(std::uint8_t color, std::uint8_t upper, std::uint8_t lower,
                        std::uint8_t cell) {
  if (color == 0) return 0;
  if (color == cell) return 3;
  if (color == upper) return 1;
  return color == lower ? 2 : 0;
}

}  // namespace

void WriteResult(Engine& engine, const InterlacePlanes& p, Picture& preview, ProgressSink* sink) {
  for (int cy = 0; cy < kCellRows; ++cy) {
    Report(sink, ConversionStage::kCellRows, cy, kCellRows);
    for (int cx = 0; cx < kCellColumns; ++cx) {
      const int cellIndex = cy * kCellColumns + cx;
      const std::uint8_t cell = p.cellColor[cellIndex];
      engine.CellColorMap[cellIndex] = cell;
      engine.IfliImage[ColorRamOffset(cellIndex)] = cell;
      for (int l = 0; l < kCellLines; ++l) {
        const int y = kCellLines * cy + l;
        for (int frame = 0; frame < 2; ++frame) {
          const int g = GroupIndex(frame, 4 * cx, y);
          const std::uint8_t upper = p.upper[g], lower = p.lower[g];
          unsigned bits = 0;
          for (int i = 0; i < 4; ++i) {
            const std::uint8_t color = p.color[PixelIndex(frame, 4 * cx + i, y)];
            bits = bits << 2 | BitPair(color, upper, lower, cell);
          }
          engine.IfliImage[ScreenOffset(frame, l, cellIndex)] =
              static_cast<std::uint8_t>(upper << 4 | lower);
          engine.IfliImage[BitmapOffset(frame, cellIndex, l)] = static_cast<std::uint8_t>(bits);
        }
      }
    }
  }
  Report(sink, ConversionStage::kFinished, 0, 0);
  for (int k = 0; k < kFramePixelCount; ++k) {
    engine.FrameMapA[k] = p.color[k];
    engine.FrameMapB[k] = p.color[kFramePixelCount + k];
    engine.IndexMap[2 * k] = engine.FrameMapA[k];
    engine.IndexMap[2 * k + 1] = engine.FrameMapB[k];
  }
  const auto& indexMap = engine.IndexMap;
  const Palette& colors = p.tables.colors;
  RenderPreviewFrames([&indexMap, &colors](int i) { return colors[indexMap[i]]; },
                      engine.PreviewFrameA, engine.PreviewFrameB, preview);
}

}  // namespace duoframe::interlace
