// Gaussian blurs: the taps of a Gaussian; the eye's blur of a plane, sigma 1
// pixel, edges repeating the outermost pixel (a horizontal pass over the rows
// the window needs, then a vertical pass); and a blur of a plane's inside.

#include <algorithm>
#include <cmath>

#include "duoframe/color.h"

namespace duoframe {

namespace {

// Both blurs are separable: a horizontal pass fills an intermediate buffer, and a vertical pass
// over that buffer writes the result. GaussianBlur makes its own taps, clamps coordinates at the
// plane's edges and packs its output at the window's width. BlurInside takes ready taps, keeps the
// plane's stride and reads the margin instead of clamping.
constexpr int kRadius = 4;  // sigma 1: the weights beyond are below 1e-5
constexpr int kMaxRadius = 16;

}  // namespace

void GaussianKernel(double sigma, int radius, float* taps) {
  double sum = 0;
  // The sum runs over the kept taps alone, so a cut-off kernel still leaves a flat area at its
  // value. sigma must not be 0: the middle tap would be 0 / 0.
  for (int i = -radius; i <= radius; ++i) sum += std::exp(-0.5 * i * i / (sigma * sigma));
  for (int i = -radius; i <= radius; ++i) {
    taps[i + radius] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)) / sum);
  }
}

void GaussianBlur(const float* plane, int width, int height, const BlurWindow& window,
                  std::vector<float>& scratch, float* out) {
  GaussianBlur(plane, width, height, window, 1.0, kRadius, scratch, out);
}

void GaussianBlur(const float* plane, int width, int height, const BlurWindow& window, double sigma,
                  int radius, std::vector<float>& scratch, float* out) {
  // w has room for 33 taps, so a larger radius is cut to 16; radius 0 leaves one tap of 1, a plain
  // copy.
  radius = std::clamp(radius, 0, kMaxRadius);
  const int tapCount = 2 * radius + 1;
  float w[2 * kMaxRadius + 1];
  GaussianKernel(sigma, radius, w);
  const int rowCount = window.height + 2 * radius;
  const int paddedWidth = window.width + 2 * radius;
  // One buffer holds the horizontal pass and, behind it, one padded input row. A full 320x200
  // window at radius 4 takes 208 * 320 + 328 = 66,888 floats.
  scratch.resize(static_cast<std::size_t>(rowCount) * window.width + paddedWidth);
  float* const rows = scratch.data();
  float* const padded = rows + static_cast<std::size_t>(rowCount) * window.width;
  for (int r = 0; r < rowCount; ++r) {
    // With firstRow 0 and radius 4, r = 0..4 all read row 0.
    const int y = std::clamp(window.firstRow - radius + r, 0, height - 1);
    const float* in = plane + static_cast<std::size_t>(y) * width;
    for (int i = 0; i < paddedWidth; ++i) {
      padded[i] = in[std::clamp(window.firstColumn - radius + i, 0, width - 1)];
    }
    float* row = rows + static_cast<std::size_t>(r) * window.width;
    for (int x = 0; x < window.width; ++x) row[x] = 0;
    for (int k = 0; k < tapCount; ++k) {
      // tap[x] is the source pixel k - radius columns from the window's column x, so k = radius is
      // the pixel itself.
      const float* tap = padded + k;
      for (int x = 0; x < window.width; ++x) row[x] += w[k] * tap[x];
    }
  }
  for (int r = 0; r < window.height; ++r) {
    float* row = out + static_cast<std::size_t>(r) * window.width;
    for (int x = 0; x < window.width; ++x) row[x] = 0;
    for (int k = 0; k < tapCount; ++k) {
      const float* in = rows + static_cast<std::size_t>(r + k) * window.width;
      for (int x = 0; x < window.width; ++x) row[x] += w[k] * in[x];
    }
  }
}

void BlurInside(const float* plane, int stride, int rows, const float* taps, int radius,
                float* pass, float* out) {
  // The margin rows are blurred too, because the vertical pass reads up to `radius` rows beyond
  // the inner ones. `pass` and `out` must be separate, as each output row is cleared before it is
  // summed.
  for (int r = 0; r < rows; ++r) {
    const float* in = plane + static_cast<std::size_t>(r) * stride;
    float* row = pass + static_cast<std::size_t>(r) * stride;
    for (int c = radius; c < stride - radius; ++c) {
      float s = 0;
      for (int k = -radius; k <= radius; ++k) s += taps[k] * in[c + k];
      row[c] = s;
    }
  }
  for (int r = radius; r < rows - radius; ++r) {
    float* row = out + static_cast<std::size_t>(r) * stride;
    for (int c = radius; c < stride - radius; ++c) row[c] = 0;
    for (int k = -radius; k <= radius; ++k) {
      const float* in = pass + static_cast<std::size_t>(r + k) * stride;
      for (int c = radius; c < stride - radius; ++c) row[c] += taps[k] * in[c];
    }
  }
}

}  // namespace duoframe
