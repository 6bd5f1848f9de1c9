// sRGB decoding and encoding: linear light from 8-bit values and back.

#include <algorithm>
#include <cmath>

#include "duoframe/color.h"

namespace duoframe {

// Converts between sRGB values and linear light, each way with a straight piece near black and a
// power curve above it.
double SrgbDecode(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double SrgbEncode(double v) {
  return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

const std::array<float, 256>& SrgbDecodeTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(SrgbDecode(i / 255.0));
    return t;
  }();
  return table;
}

std::uint8_t SrgbEncode8(double v) {
  // Clamping first keeps the rounded result within 0..255. Light 0.001 encodes to 0.01292, times
  // 255 is 3.29, giving 3.
  const double e = SrgbEncode(std::clamp(v, 0.0, 1.0));
  return static_cast<std::uint8_t>(std::lround(e * 255.0));
}

}  // namespace duoframe
