// The blend of the two frames in linear light.

#include <vector>

#include "duoframe/color.h"
#include "duoframe/display.h"

namespace duoframe {

namespace {

// Blended channel value of every pair of 8-bit channel values.
const std::vector<std::uint8_t>& ChannelBlendTable() {
  static const std::vector<std::uint8_t> table = [] {
    std::vector<std::uint8_t> t(256 * 256);
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        const double mean = (SrgbDecode(a / 255.0) + SrgbDecode(b / 255.0)) / 2.0;
        t[a * 256 + b] = SrgbEncode8(mean);
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

void BlendFrames(const Picture& frameA, const Picture& frameB, Picture& blend) {
  const std::uint8_t* table = ChannelBlendTable().data();
  for (int i = 0; i < kPixelCount; ++i) {
    const PixelWord a = frameA[i], b = frameB[i];
    blend[i] = MakePixel(table[RedOf(a) * 256 + RedOf(b)], table[GreenOf(a) * 256 + GreenOf(b)],
                         table[BlueOf(a) * 256 + BlueOf(b)]);
  }
}

}  // namespace duoframe
