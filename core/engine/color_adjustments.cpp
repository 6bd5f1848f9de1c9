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

// The settings within their ranges: out-of-range values act like the
// nearest end of their range.
ColorAdjustments Ranged(const ColorAdjustments& a) {
  const auto ranged = [](int v) { return std::clamp(v, kMinAdjustment, kMaxAdjustment); };
  double gamma = a.gamma;
  if (!(gamma >= kMinGamma)) gamma = kMinGamma;  // also not a number
  if (gamma > kMaxGamma) gamma = kMaxGamma;
  return {ranged(a.brightness), ranged(a.contrast), ranged(a.saturation), gamma};
}

// Linear light of every channel byte, as SrgbDecode gives it: most curves
// (any without gamma, most bytes of those without contrast) need only these.
const std::array<double, 256>& DecodedBytes() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = SrgbDecode(v / 255.0);
    return t;
  }();
  return table;
}

// Gamma, contrast and brightness of each channel byte: linear light
// 0..kLinearMax.
std::array<std::int16_t, 256> LinearCurve(const ColorAdjustments& a) {
  const double exponent = 1.0 / a.gamma;
  const double k = a.contrast >= 0 ? 1 + 3 * a.contrast / 100.0 : 1 + a.contrast / 100.0;
  const double light = std::exp2(a.brightness / 50.0);
  const std::array<double, 256>& decoded = DecodedBytes();
  std::array<std::int16_t, 256> linear;
  for (int v = 0; v < 256; ++v) {
    const double byte = v / 255.0;
    double x = a.gamma == 1.0 ? byte : std::pow(byte, exponent);  // x^1 is x exactly
    x = std::clamp(0.5 + (x - 0.5) * k, 0.0, 1.0);
    const double l = x == byte ? decoded[v] : SrgbDecode(x);
    linear[v] = static_cast<std::int16_t>(std::lround(std::min(l * light, 1.0) * kLinearMax));
  }
  return linear;
}

// Luminance in fixed point: the luminance weights (duoframe/color.h) in
// 65536ths, green's the rest, so that
// y = g + (kRed (r - g) + kBlue (b - g) + 32768) / 65536 (rounded down), with
// every product of 16 bits by 16 bits.
constexpr std::int16_t InSixtyFourKths(float weight) {
  return static_cast<std::int16_t>(weight * 65536 + 0.5f);
}
constexpr std::int16_t kRed = InSixtyFourKths(kLuminanceRed);    // 13933
constexpr std::int16_t kBlue = InSixtyFourKths(kLuminanceBlue);  // 4732

// A row of channels in linear light, each moved away from or toward the
// pixel's luminance by factor / 256 (rounded down) and clipped; in place.
// All in 16-bit lanes for the compiler to vectorise: products are taken as
// their high and low halves, a channel minus the luminance fits, and so does
// the mix before it is clipped.
void MixRow(std::int16_t* __restrict red, std::int16_t* __restrict green,
            std::int16_t* __restrict blue, std::int16_t factor) {
  const auto high = [](std::int16_t x, std::int16_t y) {
    return static_cast<std::int16_t>((x * y) >> 16);
  };
  const auto low = [](std::int16_t x, std::int16_t y) { return static_cast<std::uint16_t>(x * y); };
  const auto mix = [&](std::int16_t c, std::int16_t y) {
    const auto d = static_cast<std::int16_t>(c - y);
    const auto scaled = static_cast<std::int16_t>(static_cast<std::uint16_t>(high(d, factor)) << 8 |
                                                  low(d, factor) >> 8);
    return std::clamp(static_cast<std::int16_t>(y + scaled), std::int16_t{0}, std::int16_t{kLinearMax});
  };
  for (int i = 0; i < kPictureWidth; ++i) {
    const std::int16_t r = red[i], g = green[i], b = blue[i];
    const auto dr = static_cast<std::int16_t>(r - g), db = static_cast<std::int16_t>(b - g);
    // The low halves' sum and the rounding half carry into the high halves'.
    const std::uint16_t lr = low(dr, kRed), lb = low(db, kBlue);
    const auto lows = static_cast<std::uint16_t>(lr + lb);
    const int carry = (lows < lr) + (lows >= 32768);
    const auto y = static_cast<std::int16_t>(g + high(dr, kRed) + high(db, kBlue) + carry);
    red[i] = mix(r, y);
    green[i] = mix(g, y);
    blue[i] = mix(b, y);
  }
}

// Calls store(i, red, green, blue) with every pixel adjusted.
template <typename Store>
void Adjust(const Picture& source, const ColorAdjustments& adjustments, Store store) {
  const ColorAdjustments a = Ranged(adjustments);
  const std::array<std::int16_t, 256> linear = LinearCurve(a);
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
  // A row at a time: into linear light through the curve, the mix, back to
  // bytes through the table.
  const auto factor = static_cast<std::int16_t>(256 + a.saturation * 256 / 100);
  std::array<std::int16_t, kPictureWidth> red, green, blue;
  for (int row = 0; row < kPixelCount; row += kPictureWidth) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const PixelWord p = source[row + x];
      red[x] = linear[RedOf(p)];
      green[x] = linear[GreenOf(p)];
      blue[x] = linear[BlueOf(p)];
    }
    MixRow(red.data(), green.data(), blue.data(), factor);
    for (int x = 0; x < kPictureWidth; ++x) {
      store(row + x, encode[red[x]], encode[green[x]], encode[blue[x]]);
    }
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
