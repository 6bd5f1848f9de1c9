#pragma once
// Separable Lanczos-3 resampling of 16-bit sRGB samples into 8-bit pixel
// words, in linear light.

#include <cstdint>
#include <vector>

#include "duoframe/picture.h"

namespace duoframe {

// How one axis of the output maps onto the samples: output pixel i, for i in
// 0 .. count-1, is drawn at screen position start + i and shows the samples
// around (i + offset + 0.5) * sampleCount / scaledSize - 0.5, where
// scaledSize is the whole picture's size on this axis in output pixels.
struct AxisMap {
  int start = 0;
  int count = 0;
  double scaledSize = 1.0;
  double offset = 0.0;
};

// Draws the samples (sampleWidth x sampleHeight, red, green, blue per pixel)
// into the rectangle that `across` and `down` give; the rest of `picture` is
// left as it is.
void Resample(const std::vector<std::uint16_t>& samples, int sampleWidth, int sampleHeight,
              const AxisMap& across, const AxisMap& down, Picture& picture);

}  // namespace duoframe
