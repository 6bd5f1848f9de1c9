// CIELAB (D65 white) of linear-light sRGB colours: for planes branch-free,
// with a polynomial cube root, so that the loop vectorises; for single
// colours in double precision.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "duoframe/color.h"
#include "float_bits.h"

namespace duoframe {

namespace {

// Linear light goes through the XYZ matrix, is divided by the white, passes through f and is mixed
// into L, a and b. This exists twice: in float, where LinearToLab and LinearToLabPlanes share
// ToLab and so agree on the method, and in double, where LinearToLabPrecise uses LabF. LabFSlope
// is the derivative of LabF.
constexpr float Single(double v) {
  return static_cast<float>(v);
}
constexpr float kWhiteX = Single(kWhiteXyz[0]);
constexpr float kWhiteZ = Single(kWhiteXyz[2]);
constexpr double kDelta = 6.0 / 29.0;

[[gnu::always_inline]] inline float FastLabF(float t) {
  constexpr float kEpsilon = 216.0f / 24389.0f;
  constexpr float kKappa = 24389.0f / 27.0f;
  // The root is computed even for dark values, to keep the code free of branches; the max keeps
  // CubeRoot's argument positive. At t = kEpsilon the line gives (8 + 16) / 116 = 6/29, the same
  // as the root.
  const float root = CubeRoot(std::max(t, kEpsilon));
  return t > kEpsilon ? root : (kKappa * t + 16.0f) / 116.0f;
}

[[gnu::always_inline]] inline Lab ToLab(float r, float g, float b) {
  constexpr auto& m = kLinearToXyz;
  const float x =
      (Single(m[0][0]) * r + Single(m[0][1]) * g + Single(m[0][2]) * b) * (1.0f / kWhiteX);
  // Y needs no division, its white being 1.
  const float y = Single(m[1][0]) * r + Single(m[1][1]) * g + Single(m[1][2]) * b;
  const float z =
      (Single(m[2][0]) * r + Single(m[2][1]) * g + Single(m[2][2]) * b) * (1.0f / kWhiteZ);
  const float fx = FastLabF(x), fy = FastLabF(y), fz = FastLabF(z);
  return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

}  // namespace

double LabF(double t) {
  return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

double LabFSlope(double t, double f) {
  // The slope of the cube root is 1 / (3 t^(2/3)), and f * f already is t^(2/3), so no second root
  // is needed. f must be LabF of the same t; at t = 1 the slope is 1/3.
  return t > kDelta * kDelta * kDelta ? 1.0 / (3 * f * f) : 1.0 / (3 * kDelta * kDelta);
}

std::array<double, 3> LinearToLabPrecise(double red, double green, double blue) {
  const double rgb[3] = {red, green, blue};
  double f[3];
  for (int i = 0; i < 3; ++i) {
    double xyz = 0;
    for (int k = 0; k < 3; ++k) xyz += kLinearToXyz[i][k] * rgb[k];
    f[i] = LabF(xyz / kWhiteXyz[i]);
  }
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

Lab LinearToLab(float r, float g, float b) {
  return ToLab(r, g, b);
}

void LinearToLabPlanes(const float* red, const float* green, const float* blue, float* __restrict l,
                       float* __restrict a, float* __restrict b, int count) {
  for (int i = 0; i < count; ++i) {
    const Lab lab = ToLab(red[i], green[i], blue[i]);
    l[i] = lab.l;
    a[i] = lab.a;
    b[i] = lab.b;
  }
}

}  // namespace duoframe
