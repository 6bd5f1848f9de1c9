// The CIEDE2000 colour difference.
//
// Branch-free and calling no library function but sqrt, so that the loop
// over planes vectorises: atan2, sin, cos and exp are polynomials here.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "duoframe/color.h"
#include "float_bits.h"

namespace duoframe {

namespace {

// Computes the colour difference in single precision, for one pair or over whole planes, with both
// entry points sharing Difference. That function corrects the a axis, derives chroma and hue, and
// divides the lightness, chroma and hue differences by weights taken from the pair's means.
// Choices are written as selects without early returns, so the unused side is computed too and
// must cause no harm, also for greys.
constexpr float kPi = std::numbers::pi_v<float>;

// atan2 in 0..2 pi, 0 for (0, 0); absolute error below 1e-7 (Abramowitz and
// Stegun 4.4.49 on one octant).
[[gnu::always_inline]] inline float Hue(float y, float x) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  // The floor turns 0/0 into 0 for a colour without chroma. Dividing the smaller by the larger
  // keeps t in 0..1, where the polynomial holds.
  const float big = std::max(std::max(ax, ay), 1e-30f), small = std::min(ax, ay);
  const float t = small / big, t2 = t * t;
  float p = 0.0028662257f;
  p = p * t2 - 0.0161657367f;
  p = p * t2 + 0.0429096138f;
  p = p * t2 - 0.0752896400f;
  p = p * t2 + 0.1065626393f;
  p = p * t2 - 0.1420889944f;
  p = p * t2 + 0.1999355085f;
  p = p * t2 - 0.3333314528f;
  float angle = t + t * t2 * p;
  // Unfolds the octant in this order. For y = -2, x = -1: 26.6 degrees becomes 63.4, then 116.6,
  // then 243.4.
  angle = ay > ax ? 0.5f * kPi - angle : angle;
  angle = x < 0.0f ? kPi - angle : angle;
  return y < 0.0f ? 2.0f * kPi - angle : angle;
}

// sin and cos for |x| <= pi, Taylor series to x^15 and x^16 (error below 1e-6).
[[gnu::always_inline]] inline float Sin(float x) {
  const float x2 = x * x;
  float p = -1.0f / 1307674368000.0f;
  p = p * x2 + 1.0f / 6227020800.0f;
  p = p * x2 - 1.0f / 39916800.0f;
  p = p * x2 + 1.0f / 362880.0f;
  p = p * x2 - 1.0f / 5040.0f;
  p = p * x2 + 1.0f / 120.0f;
  p = p * x2 - 1.0f / 6.0f;
  return x + x * x2 * p;
}
[[gnu::always_inline]] inline float Cos(float x) {
  const float x2 = x * x;
  float p = 1.0f / 20922789888000.0f;
  p = p * x2 - 1.0f / 87178291200.0f;
  p = p * x2 + 1.0f / 479001600.0f;
  p = p * x2 - 1.0f / 3628800.0f;
  p = p * x2 + 1.0f / 40320.0f;
  p = p * x2 - 1.0f / 720.0f;
  p = p * x2 + 1.0f / 24.0f;
  p = p * x2 - 0.5f;
  return 1.0f + x2 * p;
}

// e^x for x <= 0 (results below 1e-35 become 1e-35 or so): 2^n from the
// exponent bits times a series for the fraction (relative error below 1e-7).
[[gnu::always_inline]] inline float Exp(float x) {
  // The clamp keeps the exponent field positive: -80 gives n = -115, and -115 + 127 = 12.
  const float t = std::max(x, -80.0f) * std::numbers::log2e_v<float>;
  // Near 1.5 * 2^23 a float has no fraction bits, so the addition rounds. Compiler options that
  // let float sums be reordered would cancel the two steps and break this.
  const float n = (t + 12582912.0f) - 12582912.0f;  // t rounded to a whole number
  const float f = (t - n) * std::numbers::ln2_v<float>;
  float p = 1.0f / 5040.0f;
  p = p * f + 1.0f / 720.0f;
  p = p * f + 1.0f / 120.0f;
  p = p * f + 1.0f / 24.0f;
  p = p * f + 1.0f / 6.0f;
  p = p * f + 0.5f;
  p = p * f + 1.0f;
  p = p * f + 1.0f;
  const float scale = FloatOf(static_cast<std::uint32_t>(static_cast<int>(n) + 127) << 23);
  return p * scale;
}

[[gnu::always_inline]] inline float Pow7(float v) {
  const float v2 = v * v;
  return v2 * v2 * v2 * v;
}

[[gnu::always_inline]] inline float Difference(float l1, float a1, float b1, float l2, float a2,
                                               float b2) {
  constexpr float kDegree = kPi / 180.0f;
  constexpr float k25Pow7 = 6103515625.0f;  // 25^7
  constexpr float kCos30 = 0.8660254038f, kSin30 = 0.5f;
  constexpr float kCos6 = 0.9945218954f, kSin6 = 0.1045284633f;
  constexpr float kCos63 = 0.4539904997f, kSin63 = 0.8910065242f;

  const float chroma1 = std::sqrt(a1 * a1 + b1 * b1);
  const float chroma2 = std::sqrt(a2 * a2 + b2 * b2);
  const float cMean7 = Pow7(0.5f * (chroma1 + chroma2));
  // Stretches a for weakly coloured pairs: g is 0.5 at zero chroma, about 0.146 at a mean of 25,
  // and approaches 0 beyond.
  const float g = 0.5f * (1.0f - std::sqrt(cMean7 / (cMean7 + k25Pow7)));
  const float a1p = (1.0f + g) * a1, a2p = (1.0f + g) * a2;
  const float c1p = std::sqrt(a1p * a1p + b1 * b1);
  const float c2p = std::sqrt(a2p * a2p + b2 * b2);
  const float h1 = Hue(b1, a1p), h2 = Hue(b2, a2p);
  // Without chroma on either side a hue has no meaning, so the hue difference is forced to 0
  // below.
  const bool grey = c1p * c2p == 0.0f;

  const float dL = l2 - l1;
  const float dC = c2p - c1p;
  float dh = h2 - h1;
  // Takes the short way round the circle: hues of 10 and 350 degrees differ by -20, not 340.
  dh = dh > kPi ? dh - 2.0f * kPi : dh;
  dh = dh < -kPi ? dh + 2.0f * kPi : dh;
  dh = grey ? 0.0f : dh;
  const float dH = 2.0f * std::sqrt(c1p * c2p) * Sin(0.5f * dh);

  const float lMean = 0.5f * (l1 + l2);
  const float cMeanP = 0.5f * (c1p + c2p);
  const float hSum = h1 + h2;
  // The mean must lie on the short arc as well: 20 and 350 degrees give 185 - 180 = 5, while 10
  // and 340 give 175 + 180 = 355.
  const float hWrapped = hSum < 2.0f * kPi ? 0.5f * hSum + kPi : 0.5f * hSum - kPi;
  float hMean = std::fabs(h1 - h2) <= kPi ? 0.5f * hSum : hWrapped;
  // A colour with a and b both zero has hue 0, so the sum is simply the other colour's hue.
  hMean = grey ? hSum : hMean;
  // T from cos and sin of the mean hue and of its multiples.
  const float cos1 = -Cos(hMean - kPi), sin1 = -Sin(hMean - kPi);
  // Angle sums give the multiples without further series. The shift by pi above, undone by the
  // minus signs, keeps the argument within the range of Sin and Cos.
  const float cos2 = cos1 * cos1 - sin1 * sin1, sin2 = 2.0f * sin1 * cos1;
  const float cos3 = cos1 * cos2 - sin1 * sin2, sin3 = sin1 * cos2 + cos1 * sin2;
  const float cos4 = cos2 * cos2 - sin2 * sin2, sin4 = 2.0f * sin2 * cos2;
  // The constant pairs apply the phase shifts through the same identities: cos(h - 30), cos(3h +
  // 6) and cos(4h - 63), in degrees.
  const float t = 1.0f - 0.17f * (cos1 * kCos30 + sin1 * kSin30) + 0.24f * cos2 +
                  0.32f * (cos3 * kCos6 - sin3 * kSin6) - 0.20f * (cos4 * kCos63 + sin4 * kSin63);
  const float hueOff = (hMean * (1.0f / kDegree) - 275.0f) * (1.0f / 25.0f);
  // A bell around hue 275 degrees: 30 degrees at its centre, about 11 when the mean hue is 25
  // away. It drives the rotation term rt, which couples chroma and hue.
  const float dTheta = 30.0f * kDegree * Exp(-hueOff * hueOff);
  const float cMeanP7 = Pow7(cMeanP);
  const float rc = 2.0f * std::sqrt(cMeanP7 / (cMeanP7 + k25Pow7));
  const float lOff = (lMean - 50.0f) * (lMean - 50.0f);
  // Lightness differences count fully at a mean of 50, where sl is 1; at 100 it is about 1.75.
  const float sl = 1.0f + 0.015f * lOff / std::sqrt(20.0f + lOff);
  const float sc = 1.0f + 0.045f * cMeanP;
  const float sh = 1.0f + 0.015f * cMeanP * t;
  const float rt = -Sin(2.0f * dTheta) * rc;
  const float tl = dL / sl, tc = dC / sc, th = dH / sh;
  // The rotation term can be negative, and rounding could take a sum near zero below it, where
  // sqrt would return NaN.
  return std::sqrt(std::max(tl * tl + tc * tc + th * th + rt * tc * th, 0.0f));
}

}  // namespace

float Ciede2000(const Lab& x, const Lab& y) {
  return Difference(x.l, x.a, x.b, y.l, y.a, y.b);
}

// `difference` must not overlap the inputs: __restrict promises this to the compiler so that it
// can vectorise. A count of 0 writes nothing.
void Ciede2000Planes(const float* l1, const float* a1, const float* b1, const float* l2,
                     const float* a2, const float* b2, float* __restrict difference, int count) {
  for (int i = 0; i < count; ++i) {
    difference[i] = Difference(l1[i], a1[i], b1[i], l2[i], a2[i], b2[i]);
  }
}

}  // namespace duoframe
