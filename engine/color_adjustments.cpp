// Brightness, contrast, saturation and gamma: a curve per channel byte and,
// for saturation, a mix in linear light.

#include "duoframe/color_adjustments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "duoframe/color.h"

namespace duoframe {
namespace {

// Linear light is held in 14 bits: fine enough that the darkest sRGB bytes
// stay apart (byte 1 is 5 steps), small enough that the table back to bytes
// (16 KB) stays in the processor's nearest cache, and that the luminance sum
// fits in 32 bits.
constexpr int kLinearBits = 14;
constexpr std::int32_t kLinearMax = (1 << kLinearBits) - 1;

// Linear light (0..kLinearMax) -> the nearest sRGB byte: a byte's range ends
// where the encoded value passes its midpoint to the next.
struct EncodeTable {
  std::array<std::uint8_t, kLinearMax + 1> byte;
  EncodeTable() {
    int v = 0;
    double next = SrgbDecode(0.5 / 255) * kLinearMax;
    for (int i = 0; i <= kLinearMax; ++i) {
      while (v < 255 && i >= next) next = SrgbDecode((++v + 0.5) / 255) * kLinearMax;
      byte[i] = static_cast<std::uint8_t>(v);
    }
  }
};

const EncodeTable& Encoder() {
  static const EncodeTable table;
  return table;
}

// Gamma, contrast and brightness of one channel byte, as linear light 0..1
// (not yet clipped above).
double ToneCurve(int v, const ColorAdjustments& a) {
  double x = std::pow(v / 255.0, 1.0 / a.gamma);
  const double k = a.contrast >= 0 ? 1 + 3 * a.contrast / 100.0 : 1 + a.contrast / 100.0;
  x = std::clamp(0.5 + (x - 0.5) * k, 0.0, 1.0);
  return SrgbDecode(x) * std::exp2(a.brightness / 50.0);
}

// Calls store(i, red, green, blue) with every pixel adjusted.
template <typename Store>
void Adjust(const Picture& source, const ColorAdjustments& adjustments, Store store) {
  // Out-of-range values act like the nearest end of their range.
  const auto ranged = [](int v) { return std::clamp(v, kMinAdjustment, kMaxAdjustment); };
  double gamma = adjustments.gamma;
  if (!(gamma >= kMinGamma)) gamma = kMinGamma;  // also not a number
  if (gamma > kMaxGamma) gamma = kMaxGamma;
  const ColorAdjustments a{ranged(adjustments.brightness), ranged(adjustments.contrast),
                           ranged(adjustments.saturation), gamma};
  // Linear light per channel byte.
  std::array<std::int32_t, 256> linear;
  for (int v = 0; v < 256; ++v) {
    linear[v] = static_cast<std::int32_t>(std::lround(std::min(ToneCurve(v, a), 1.0) * kLinearMax));
  }
  const std::uint8_t* encode = Encoder().byte.data();

  if (a.saturation == 0) {
    std::array<std::uint8_t, 256> curve;
    for (int v = 0; v < 256; ++v) curve[v] = encode[linear[v]];
    for (int i = 0; i < kPixelCount; ++i) {
      const PixelWord p = source[i];
      store(i, curve[RedOf(p)], curve[GreenOf(p)], curve[BlueOf(p)]);
    }
    return;
  }
  // Luminance (Rec. 709 weights, summing to 65536) and the factor, both in
  // fixed point.
  constexpr std::int32_t kRed = 13933, kGreen = 46871, kBlue = 65536 - kRed - kGreen;
  const std::int32_t factor = 256 + a.saturation * 256 / 100;
  const auto mix = [encode, factor](std::int32_t c, std::int32_t y) {
    return encode[std::clamp(y + (((c - y) * factor) >> 8), 0, kLinearMax)];
  };
  for (int i = 0; i < kPixelCount; ++i) {
    const PixelWord p = source[i];
    const std::int32_t r = linear[RedOf(p)], g = linear[GreenOf(p)], b = linear[BlueOf(p)];
    const std::int32_t y = (kRed * r + kGreen * g + kBlue * b + 32768) >> 16;
    store(i, mix(r, y), mix(g, y), mix(b, y));
  }
}

}  // namespace

void AdjustColors(const Picture& source, const ColorAdjustments& adjustments, Picture& result) {
  if (adjustments.IsNeutral()) {
    if (&result != &source) result = source;
    return;
  }
  Adjust(source, adjustments, [&result](int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    result[i] = MakePixel(r, g, b);
  });
}

void AdjustColorsIntoPlanes(const Picture& source, const ColorAdjustments& adjustments,
                            std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) {
  Adjust(source, adjustments, [=](int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    red[i] = r;
    green[i] = g;
    blue[i] = b;
  });
}

}  // namespace duoframe
