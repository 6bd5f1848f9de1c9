// CIEDE2000 linearised at a colour, in double precision: how far a small
// change of linear light is seen to move the colour.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "duoframe/color.h"

namespace duoframe {

// Carries the colour from linear RGB through XYZ to CIELAB and keeps the slope of each step, so
// that the chain rule gives a 3x3 matrix of Lab changes per RGB change. The last loop turns its a'
// and b rows to the colour's own hue and divides each row by its CIEDE2000 weight. Nothing is kept
// between calls.
std::array<std::array<double, 3>, 3> Ciede2000Gradient(double red, double green, double blue) {
  const double rgb[3] = {red, green, blue};
  double f[3], slope[3];
  for (int i = 0; i < 3; ++i) {
    double xyz = 0;
    for (int k = 0; k < 3; ++k) xyz += kLinearToXyz[i][k] * rgb[k];
    // Negative light counts as 0, which lands on the straight part of LabF.
    const double t = std::max(0.0, xyz / kWhiteXyz[i]);
    f[i] = LabF(t);
    // The division is the chain rule's share of t = xyz / white.
    slope[i] = LabFSlope(t, f[i]) / kWhiteXyz[i];
  }
  const double lightness = 116 * f[1] - 16;
  const double a = 500 * (f[0] - f[1]), b = 200 * (f[1] - f[2]);
  const double chroma = std::sqrt(a * a + b * b);
  const double c7 = std::pow(chroma, 7);
  const double aScale = 1 + 0.5 * (1 - std::sqrt(c7 / (c7 + 6103515625.0)));  // 25^7
  const double a2 = a * aScale;
  const double chroma2 = std::sqrt(a2 * a2 + b * b);

  // Rows of d(L, a', b)/d(linear RGB).
  double jac[3][3];
  for (int k = 0; k < 3; ++k) {
    const double dfx = slope[0] * kLinearToXyz[0][k];
    const double dfy = slope[1] * kLinearToXyz[1][k];
    const double dfz = slope[2] * kLinearToXyz[2][k];
    jac[0][k] = 116 * dfy;
    // aScale is taken as constant over the small step.
    jac[1][k] = 500 * (dfx - dfy) * aScale;
    jac[2][k] = 200 * (dfy - dfz);
  }
  const double l50 = (lightness - 50) * (lightness - 50);
  const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
  const double sc = 1 + 0.045 * chroma2;
  double cosH = 1, sinH = 0;
  // A grey has no hue: dividing by a chroma of 0 would give NaN, so it keeps the a' axis as its
  // radial direction.
  if (chroma2 > 1e-6) cosH = a2 / chroma2, sinH = b / chroma2;
  const double h = std::atan2(sinH, cosH);
  const double deg = std::numbers::pi / 180;
  const double tt = 1 - 0.17 * std::cos(h - 30 * deg) + 0.24 * std::cos(2 * h) +
                    0.32 * std::cos(3 * h + 6 * deg) - 0.20 * std::cos(4 * h - 63 * deg);
  const double sh = 1 + 0.015 * chroma2 * tt;

  // dE^2 = (dL/SL)^2 + (radial/SC)^2 + (tangential/SH)^2.
  std::array<std::array<double, 3>, 3> rows{};
  for (int k = 0; k < 3; ++k) {
    rows[0][k] = jac[0][k] / sl;
    rows[1][k] = (cosH * jac[1][k] + sinH * jac[2][k]) / sc;
    rows[2][k] = (-sinH * jac[1][k] + cosH * jac[2][k]) / sh;
  }
  return rows;
}

}  // namespace duoframe
