// The blended preview: what the eye sees of the two frames shown alternately.

#include "duoframe/engine.h"

namespace duoframe {

// Frame A repeats every even column into the column after it; frame B repeats
// every odd column one further on. The flat index runs over the whole
// picture, so the second copy of a row's last pixel (x = 319) lands in column
// 0 of the next row, and entry 0 of frame B is never written. The preview is
// the channel-wise mean of the two, truncated.
void Engine::RenderPreview(Picture& preview) {
  for (int m = 0; m < kPixelCount / 2; ++m) {
    const int e = 2 * m;
    const int o = e + 1;
    const PixelWord even = ReadSourcePixel(e, 0);
    const PixelWord odd = ReadSourcePixel(o, 0);
    PreviewFrameA[e] = even;
    PreviewFrameA[e + 1] = even;
    PreviewFrameB[o] = odd;
    if (o + 1 < kPixelCount) PreviewFrameB[o + 1] = odd;
  }
  for (int i = 0; i < kPixelCount; ++i) {
    const PixelWord a = PreviewFrameA[i];
    const PixelWord b = PreviewFrameB[i];
    // Per-channel (a + b) / 2 without carries between channels.
    preview[i] = (a & b) + (((a ^ b) & 0x00FEFEFEu) >> 1);
  }
}

}  // namespace duoframe
