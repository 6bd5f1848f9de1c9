// Frame split and the IFLI memory image.
//
// Image layout (offsets into the 33,792 bytes):
//   0x0000 + 0x400 * k  frame A, screen k (k = 0..7), 1,000 bytes written of 1,024
//   0x2000              frame A, bitmap, 8,000 bytes written of 8,192
//   0x4000 + 0x400 * k  frame B, screen k
//   0x6000              frame B, bitmap
//   0x8000              colour RAM, 1,000 bytes written of 1,024
// Screen k serves pixel line k of every cell. The 792 bytes past each block's
// written part are never written and stay 0.

#include "duoframe/engine.h"

namespace duoframe {

namespace {

constexpr int kFrameBOffset = 0x4000;
constexpr int kBitmapOffset = 0x2000;
constexpr int kColorRamOffset = 0x8000;

inline std::uint32_t PackGroup(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

void Engine::SplitFrames() {
  for (int k = 0; k < kFramePixelCount; ++k) {
    FrameMapA[k] = IndexMap[2 * k];
    FrameMapB[k] = IndexMap[2 * k + 1];
  }
}

void Engine::BuildIfliImage() {
  for (int i = 0; i < kCellCount; ++i) IfliImage[kColorRamOffset + i] = CellColorMap[i];

  for (int cy = 0; cy < kCellRows; ++cy) {
    for (int cx = 0; cx < kCellColumns; ++cx) {
      const std::uint8_t cellColor = CellColorMap[cy * kCellColumns + cx];
      for (int l = 0; l < 8; ++l) {
        const int group = (8 * cy + l) * kFrameWidth + 4 * cx;
        const int screen = 0x400 * l + kCellColumns * cy + cx;
        const int bitmap = kBitmapOffset + 320 * cy + 8 * cx + l;

        const std::uint16_t a = EncodePixelGroup(PackGroup(&FrameMapA[group]), cellColor);
        IfliImage[screen] = static_cast<std::uint8_t>(a >> 8);
        IfliImage[bitmap] = static_cast<std::uint8_t>(a);

        const std::uint16_t b = EncodePixelGroup(PackGroup(&FrameMapB[group]), cellColor);
        IfliImage[kFrameBOffset + screen] = static_cast<std::uint8_t>(b >> 8);
        IfliImage[kFrameBOffset + bitmap] = static_cast<std::uint8_t>(b);
      }
    }
  }
}

}  // namespace duoframe
