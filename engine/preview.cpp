// The blended preview: what the eye sees of the two frames shown alternately.

#include "duoframe/engine.h"

namespace duoframe {

// Frame A repeats every even column into the column after it; frame B repeats
// every odd column one further on. The flat index runs over the whole
// picture, so the second copy of a row's last pixel (x = 319) lands in column
// 0 of the next row, and entry 0 of frame B is never written. The preview is
// the channel-wise mean of the two, truncated.
void Engine::RenderPreview(Picture& preview) {
  const auto& planes = SourcePlanes;
  const auto word = [&planes](int i) {
    return MakePixel(planes[0][i], planes[1][i], planes[2][i]);
  };
  for (int e = 0; e < kPixelCount; e += 2) {
    const PixelWord even = word(e);
    PreviewFrameA[e] = even;
    PreviewFrameA[e + 1] = even;
  }
  for (int o = 1; o < kPixelCount - 1; o += 2) {
    const PixelWord odd = word(o);
    PreviewFrameB[o] = odd;
    PreviewFrameB[o + 1] = odd;
  }
  PreviewFrameB[kPixelCount - 1] = word(kPixelCount - 1);
  for (int i = 0; i < kPixelCount; ++i) {
    const PixelWord a = PreviewFrameA[i];
    const PixelWord b = PreviewFrameB[i];
    // Per-channel (a + b) / 2 without carries between channels.
    preview[i] = (a & b) + (((a ^ b) & 0x00FEFEFEu) >> 1);
  }
}

}  // namespace duoframe
