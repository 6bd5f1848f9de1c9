// Frame split and the IFLI memory image (its layout: duoframe/c64.h).

#include "engine_steps.h"

namespace duoframe {

namespace {

// The leftmost pixel lands in the top byte whatever the host's byte order: 1, 2, 3, 4 give
// 0x01020304.
inline std::uint32_t PackGroup(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

// Needs no row arithmetic because the picture's width is even: k = 160 reads entries 320 and 321,
// columns 0 and 1 of row 1.
void Engine::SplitFrames() {
  for (int k = 0; k < kFramePixelCount; ++k) {
    FrameMapA[k] = IndexMap[2 * k];
    FrameMapB[k] = IndexMap[2 * k + 1];
  }
}

void Engine::BuildIfliImage() {
  for (int i = 0; i < kCellCount; ++i) IfliImage[ColorRamOffset(i)] = CellColorMap[i];

  for (int cy = 0; cy < kCellRows; ++cy) {
    for (int cx = 0; cx < kCellColumns; ++cx) {
      const int cell = cy * kCellColumns + cx;
      const std::uint8_t cellColor = CellColorMap[cell];
      for (int l = 0; l < kCellLines; ++l) {
        // First of four adjacent frame pixels: cy 1, l 2, cx 3 give 10 * 160 + 12 = 1612.
        const int group = (kCellLines * cy + l) * kFrameWidth + 4 * cx;

        // The high byte goes to screen memory, the low byte to the bitmap; both frames encode
        // against the same cell colour, since colour RAM is written once per cell.
        const std::uint16_t a = EncodePixelGroup(PackGroup(&FrameMapA[group]), cellColor);
        IfliImage[ScreenOffset(0, l, cell)] = static_cast<std::uint8_t>(a >> 8);
        IfliImage[BitmapOffset(0, cell, l)] = static_cast<std::uint8_t>(a);

        const std::uint16_t b = EncodePixelGroup(PackGroup(&FrameMapB[group]), cellColor);
        IfliImage[ScreenOffset(1, l, cell)] = static_cast<std::uint8_t>(b >> 8);
        IfliImage[BitmapOffset(1, cell, l)] = static_cast<std::uint8_t>(b);
      }
    }
  }
}

}  // namespace duoframe
