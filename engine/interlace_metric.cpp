// What the interlace planner measures: linear light, the blur the eye
// applies, and the perceptual weight of a colour error at each pixel.

#include <algorithm>
#include <cmath>

#include "interlace_planner.h"

namespace duoframe::interlace {

namespace {

constexpr double kPi = 3.14159265358979323846;

double DecodeSrgb(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// linear RGB -> XYZ (D65), rows X, Y, Z.
constexpr double kRgbToXyz[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                                    {0.2126729, 0.7151522, 0.0721750},
                                    {0.0193339, 0.1191920, 0.9503041}};
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883};

// CIELAB's f and its derivative.
constexpr double kDelta = 6.0 / 29.0;
double LabF(double t) {
  return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}
double LabFSlope(double t, double f) {
  return t > kDelta * kDelta * kDelta ? 1.0 / (3 * f * f) : 1.0 / (3 * kDelta * kDelta);
}

// Blur widths (sigma, hires pixels) of the luminance error, the colour error
// and flicker, and the weight of the colour error against the luminance
// error; chosen on photos for the least grain (structural similarity of the
// lightness, difference without blur) at a small loss of closeness after the
// blur.
constexpr double kSigma[kBlurCount] = {0.75, 0.8, 1.0};
constexpr double kChromaWeight = 0.6;

Kernel MakeKernel(Blur blur) {
  Kernel k{};
  const int radius = kBlurRadius[blur];
  const double sigma = kSigma[blur];
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += std::exp(-0.5 * i * i / (sigma * sigma));
  for (int i = -radius; i <= radius; ++i) {
    k.gauss[i + kMaxRadius] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)) / sum);
  }
  // A frame pixel covers hires columns 0 and 1, each at half weight in the blend.
  const auto g = [&k](int i) { return i >= -kMaxRadius && i <= kMaxRadius ? k.gauss[i + kMaxRadius] : 0.0f; };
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
    m[0][k] = kRgbToXyz[1][k];
    m[1][k] = kRgbToXyz[0][k] / kWhite[0] - kRgbToXyz[1][k];
    m[2][k] = kRgbToXyz[1][k] - kRgbToXyz[2][k] / kWhite[2];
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
    }
  }
  double lab[16][3];
  for (int c = 0; c < 16; ++c) {
    double f[3];
    for (int i = 0; i < 3; ++i) {
      double xyz = 0;
      for (int k = 0; k < 3; ++k) xyz += kRgbToXyz[i][k] * t.palette[c][k];
      f[i] = LabF(xyz / kWhite[i]);
    }
    lab[c][0] = 116 * f[1] - 16;
    lab[c][1] = 500 * (f[0] - f[1]);
    lab[c][2] = 200 * (f[1] - f[2]);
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
    for (int v = 0; v < 256; ++v) t.linear[v] = static_cast<float>(DecodeSrgb(v / 255.0));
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
  constexpr int kStride = InterlacePlanes::kStride;
  const int radius = kBlurRadius[blur];
  const float* g = GetTables().kernels[blur].gauss.data() + kMaxRadius;
  for (int r = 0; r < InterlacePlanes::kPlaneRows; ++r) {
    const float* in = &source[r * kStride];
    float* out = &pass[r * kStride];
    for (int c = radius; c < kStride - radius; ++c) {
      float s = 0;
      for (int k = -radius; k <= radius; ++k) s += g[k] * in[c + k];
      out[c] = s;
    }
  }
  for (int r = radius; r < InterlacePlanes::kPlaneRows - radius; ++r) {
    float* out = &result[r * kStride];
    for (int c = radius; c < kStride - radius; ++c) out[c] = 0;
    for (int k = -radius; k <= radius; ++k) {
      const float* in = &pass[(r + k) * kStride];
      for (int c = radius; c < kStride - radius; ++c) out[c] += g[k] * in[c];
    }
  }
}

// CIEDE2000 linearised at the colour (r, g, b): the matrix M with
// dE^2 ~ d^T M d for a small linear-RGB difference d. Lightness, chroma and
// hue differences carry the formula's weights SL, SC and SH; the rotation
// term for blues is left out.
std::array<float, 6> PerceptualWeight(float red, float green, float blue) {
  const double rgb[3] = {red, green, blue};
  double f[3], slope[3];
  for (int i = 0; i < 3; ++i) {
    double xyz = 0;
    for (int k = 0; k < 3; ++k) xyz += kRgbToXyz[i][k] * rgb[k];
    const double t = std::max(0.0, xyz / kWhite[i]);
    f[i] = LabF(t);
    slope[i] = LabFSlope(t, f[i]) / kWhite[i];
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
    const double dfx = slope[0] * kRgbToXyz[0][k];
    const double dfy = slope[1] * kRgbToXyz[1][k];
    const double dfz = slope[2] * kRgbToXyz[2][k];
    jac[0][k] = 116 * dfy;
    jac[1][k] = 500 * (dfx - dfy) * aScale;
    jac[2][k] = 200 * (dfy - dfz);
  }
  const double l50 = (lightness - 50) * (lightness - 50);
  const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
  const double sc = 1 + 0.045 * chroma2;
  double cosH = 1, sinH = 0;
  if (chroma2 > 1e-6) cosH = a2 / chroma2, sinH = b / chroma2;
  const double h = std::atan2(sinH, cosH);
  const double deg = kPi / 180;
  const double tt = 1 - 0.17 * std::cos(h - 30 * deg) + 0.24 * std::cos(2 * h) +
                    0.32 * std::cos(3 * h + 6 * deg) - 0.20 * std::cos(4 * h - 63 * deg);
  const double sh = 1 + 0.015 * chroma2 * tt;

  // dE^2 = (dL/SL)^2 + (radial/SC)^2 + (tangential/SH)^2.
  double rows[3][3];
  for (int k = 0; k < 3; ++k) {
    rows[0][k] = jac[0][k] / sl;
    rows[1][k] = (cosH * jac[1][k] + sinH * jac[2][k]) / sc;
    rows[2][k] = (-sinH * jac[1][k] + cosH * jac[2][k]) / sh;
  }
  // In the error channels: rows times the inverse channel transform, the
  // colour differences scaled by the square root of their weight.
  const Tables& t = GetTables();
  const double scale[3] = {1, std::sqrt(kChromaWeight), std::sqrt(kChromaWeight)};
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

}  // namespace duoframe::interlace
