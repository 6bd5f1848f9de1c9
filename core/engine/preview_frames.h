#pragma once
// The blended preview from the colour of every pixel: what the eye sees of
// the two frames shown alternately.
//
// Frame A repeats every even column into the column after it; frame B repeats
// every odd column one further on. The flat index runs over the whole
// picture, so the second copy of a row's last pixel (x = 319) lands in column
// 0 of the next row, and entry 0 of frame B is never written. The preview is
// the channel-wise mean of the two, truncated.

#include "duoframe/picture.h"

namespace duoframe {

// `word(i)` gives the colour of pixel i (0..kPixelCount-1).
template <typename PixelAt>
void RenderPreviewFrames(PixelAt word, Picture& frameA, Picture& frameB, Picture& preview) {
  for (int e = 0; e < kPixelCount; e += 2) {
    const PixelWord even = word(e);
    frameA[e] = even;
    frameA[e + 1] = even;
  }
  for (int o = 1; o < kPixelCount - 1; o += 2) {
    const PixelWord odd = word(o);
    frameB[o] = odd;
    frameB[o + 1] = odd;
  }
  frameB[kPixelCount - 1] = word(kPixelCount - 1);
  for (int i = 0; i < kPixelCount; ++i) {
    const PixelWord a = frameA[i];
    const PixelWord b = frameB[i];
    // Per-channel (a + b) / 2 without carries between channels.
    preview[i] = (a & b) + (((a ^ b) & 0x00FEFEFEu) >> 1);
  }
}

}  // namespace duoframe
