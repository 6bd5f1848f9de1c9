// What the interlace planner measures: its error channels, its blurs, and
// the perceptual weight of a colour error at each pixel (the colour maths
// itself: duoframe/color.h).

#include <algorithm>
#include <cmath>

#include "duoframe/color.h"
#include "interlace_planner.h"

namespace duoframe::interlace {

namespace {

// Blur widths (sigma, hires pixels) of the luminance error, the colour error
// and flicker, and the weight of the colour error against the luminance
// error; chosen on photos for the least grain (structural similarity of the
// lightness, difference without blur) at a small loss of closeness after the
// blur.
constexpr double kSigma[kBlurCount] = {0.74, 0.8, 1.0};
constexpr double kChromaWeight = 0.6;

// Dark saturated colours (a dusk sky, deep water) weigh more, lightness,
// colour differences and chroma alike: there the eye sees a lost hue at once,
// while CIEDE2000's lightness scale and the colour differences' low weight
// would let the blend turn grey. The weight rises from L* 45 to 38 and from
// chroma 10 to 14 (CIELAB), to these factors at full strength.
constexpr double kDarkLightnessBoost = 3;  // the lightness row
constexpr double kDarkChromaRowBoost = 1;  // the chroma row
constexpr double kDarkChannelBoost = 3;    // the colour differences' weight
// Their flicker weighs more as well, so that the hue is not bought with
// flicker (at 8 the photos flicker about as much as without the boosts).
constexpr double kDarkFlickerBoost = 8;
constexpr double kDarkLightnessFrom = 45, kDarkLightnessTo = 38;
constexpr double kDarkChromaFrom = 10, kDarkChromaTo = 14;

// How far a colour lies inside the dark saturated range, 0..1.
double DarkSaturation(double red, double green, double blue) {
  // Lighter than L* 45 (a little above its luminance), without the cube roots.
  constexpr double kLightest = 0.1455;  // ((45 + 16) / 116)^3 = 0.14542
  double y = 0;
  for (int k = 0; k < 3; ++k) y += kLinearToXyz[1][k] * (k == 0 ? red : k == 1 ? green : blue);
  if (y > kLightest) return 0;
  const auto lab = LinearToLabPrecise(red, green, blue);
  const auto ramp = [](double v, double from, double to) {
    return std::clamp((v - from) / (to - from), 0.0, 1.0);
  };
  return ramp(lab[0], kDarkLightnessFrom, kDarkLightnessTo) *
         ramp(std::hypot(lab[1], lab[2]), kDarkChromaFrom, kDarkChromaTo);
}

Kernel MakeKernel(Blur blur) {
  Kernel k{};
  const int radius = kBlurRadius[blur];
  GaussianKernel(kSigma[blur], radius, k.gauss.data() + kMaxRadius - radius);
  // A frame pixel covers hires columns 0 and 1, each at half weight in the blend.
  const auto g = [&k](int i) {
    return i >= -kMaxRadius && i <= kMaxRadius ? k.gauss[i + kMaxRadius] : 0.0f;
  };
  for (int j = 0; j < kKernelWidth; ++j) {
    const int column = j - kMaxRadius;
    k.columns[j] = 0.5f * (g(column) + g(column - 1));
  }
  for (int r = 0; r < kKernelHeight; ++r) {
    for (int j = 0; j < kKernelWidth; ++j) k.taps[r][j] = k.gauss[r] * k.columns[j];
  }
  return k;
}

// Sum over i of a[i] b[i + d], for d = 0.. the array's size.
template <std::size_t N>
std::array<float, N> Correlation(const std::array<float, N>& a, const std::array<float, N>& b) {
  std::array<float, N> result{};
  for (std::size_t d = 0; d < N; ++d) {
    double s = 0;
    for (std::size_t i = 0; i + d < N; ++i) s += a[i] * b[i + d];
    result[d] = static_cast<float>(s);
  }
  return result;
}

void Invert(const double m[3][3], float inverse[3][3]) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inverse[i][j] = static_cast<float>((m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det);
    }
  }
}

// Linear RGB -> the error channels (rows Y, X/Xn - Y, Y - Z/Zn).
void ChannelTransform(double m[3][3]) {
  for (int k = 0; k < 3; ++k) {
    m[0][k] = kLinearToXyz[1][k];
    m[1][k] = kLinearToXyz[0][k] / kWhiteXyz[0] - kLinearToXyz[1][k];
    m[2][k] = kLinearToXyz[1][k] - kLinearToXyz[2][k] / kWhiteXyz[2];
  }
}

}  // namespace

void SetPalette(Tables& t, const Palette& palette) {
  t.colors = palette;
  double toChannels[3][3];
  ChannelTransform(toChannels);
  for (int c = 0; c < 16; ++c) {
    t.palette[c][0] = t.linear[RedOf(palette[c])];
    t.palette[c][1] = t.linear[GreenOf(palette[c])];
    t.palette[c][2] = t.linear[BlueOf(palette[c])];
    t.luminance[c] = Luminance(t.palette[c][0], t.palette[c][1], t.palette[c][2]);
    for (int ch = 0; ch < 3; ++ch) {
      double v = 0;
      for (int k = 0; k < 3; ++k) v += toChannels[ch][k] * t.palette[c][k];
      t.channels[c][ch] = static_cast<float>(v);
      t.channelPlanes[ch][c] = t.channels[c][ch];
    }
  }
  std::array<double, 3> lab[16];
  for (int c = 0; c < 16; ++c) {
    lab[c] = LinearToLabPrecise(t.palette[c][0], t.palette[c][1], t.palette[c][2]);
  }
  for (int a = 0; a < 16; ++a) {
    for (int b = 0; b < 16; ++b) {
      const double dl = lab[a][0] - lab[b][0], da = lab[a][1] - lab[b][1],
                   db = lab[a][2] - lab[b][2];
      t.distance[a][b] = static_cast<float>(std::sqrt(dl * dl + da * da + db * db));
    }
  }
}

const Tables& GetTables() {
  static const Tables tables = [] {
    Tables t{};
    double toChannels[3][3];
    ChannelTransform(toChannels);
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 3; ++k) t.toChannels[c][k] = static_cast<float>(toChannels[c][k]);
    }
    Invert(toChannels, t.fromChannels);
    t.linear = SrgbDecodeTable();
    SetPalette(t, kStandardPalette);
    for (int b = 0; b < kBlurCount; ++b) t.kernels[b] = MakeKernel(static_cast<Blur>(b));
    const Blur pairs[kBlurPairCount][2] = {{kLumaBlur, kLumaBlur},
                                           {kLumaBlur, kChromaBlur},
                                           {kChromaBlur, kChromaBlur},
                                           {kFlickerBlur, kFlickerBlur}};
    for (int p = 0; p < kBlurPairCount; ++p) {
      const Kernel& a = t.kernels[pairs[p][0]];
      const Kernel& b = t.kernels[pairs[p][1]];
      t.columnOverlap[p] = Correlation(a.columns, b.columns);
      t.rowOverlap[p] = Correlation(a.gauss, b.gauss);
      t.energy[p] = t.columnOverlap[p][0] * t.rowOverlap[p][0];
    }
    return t;
  }();
  return tables;
}

void BlurPlane(const InterlacePlanes::Plane& source, Blur blur, InterlacePlanes::Plane& pass,
               InterlacePlanes::Plane& result) {
  BlurInside(source.data(), InterlacePlanes::kStride, InterlacePlanes::kPlaneRows,
             GetTables().kernels[blur].gauss.data() + kMaxRadius, kBlurRadius[blur], pass.data(),
             result.data());
}

// The matrix W of the planner's cost at the colour (r, g, b): CIEDE2000
// linearised there, taken into the error channels.
std::array<float, 6> PerceptualWeight(float red, float green, float blue) {
  auto rows = Ciede2000Gradient(red, green, blue);
  const double dark = DarkSaturation(red, green, blue);
  for (int k = 0; k < 3; ++k) {
    rows[0][k] *= std::sqrt(1 + kDarkLightnessBoost * dark);
    rows[1][k] *= std::sqrt(1 + kDarkChromaRowBoost * dark);
  }
  // In the error channels: rows times the inverse channel transform, the
  // colour differences scaled by the square root of their weight.
  const Tables& t = GetTables();
  const double chroma = kChromaWeight * (1 + kDarkChannelBoost * dark);
  const double scale[3] = {1, std::sqrt(chroma), std::sqrt(chroma)};
  double channelRows[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += rows[r][k] * t.fromChannels[k][c];
      channelRows[r][c] = s * scale[c];
    }
  }
  std::array<float, 6> m{};
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += channelRows[k][i] * channelRows[k][j];
      m[n++] = static_cast<float>(s);
    }
  }
  return m;
}

float DarkFlickerScale(float red, float green, float blue) {
  return static_cast<float>(1 + kDarkFlickerBoost * DarkSaturation(red, green, blue));
}

}  // namespace duoframe::interlace
