// Lanczos-3 is a sharp, well-behaved windowed sinc: it keeps detail a
// bilinear or bicubic filter blurs, and when reducing its window widens with
// the reduction so every sample contributes (no aliasing). Filtering happens
// in linear light (sRGB decoded through a 65,536-entry table) and in floating
// point, and the result is rounded to 8 bits once at the end, so gradients
// stay smooth and a dark/bright edge keeps its brightness. An output pixel
// that lands exactly on a sample at scale 1 reproduces it exactly.

#include "resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "duoframe/color.h"

namespace duoframe {
namespace {

constexpr double kLobes = 3.0;

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double Lanczos(double x) {
  return std::abs(x) < kLobes ? Sinc(x) * Sinc(x / kLobes) : 0.0;
}

const std::array<float, 65536>& LinearTable() {
  static const auto table = [] {
    std::array<float, 65536> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
      const double v = static_cast<double>(i) / 65535.0;
      t[i] = static_cast<float>(SrgbDecode(v));
    }
    return t;
  }();
  return table;
}

unsigned ToSrgb8(float linear) {
  return SrgbEncode8(linear);
}

// The taps of every output pixel on one axis: first sample index and
// normalised weights (indices clamped to the edge).
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;  // count[i] per pixel, in order
  std::vector<std::size_t> at;
};

Taps MakeTaps(const AxisMap& axis, int sampleCount) {
  Taps taps;
  const double step = sampleCount / axis.scaledSize;  // samples per output pixel
  const double widen = std::max(1.0, step);
  const double radius = kLobes * widen;
  for (int i = 0; i < axis.count; ++i) {
    const double centre = (i + axis.offset + 0.5) * step - 0.5;
    const int lo = static_cast<int>(std::ceil(centre - radius));
    const int hi = static_cast<int>(std::floor(centre + radius));
    std::vector<double> w;
    double total = 0.0;
    for (int j = lo; j <= hi; ++j) {
      const double weight = Lanczos((j - centre) / widen);
      w.push_back(weight);
      total += weight;
    }
    // Fold the taps past either edge onto the edge sample.
    const int first = std::clamp(lo, 0, sampleCount - 1);
    const int last = std::clamp(hi, 0, sampleCount - 1);
    std::vector<double> folded(static_cast<std::size_t>(last - first + 1), 0.0);
    for (int j = lo; j <= hi; ++j) {
      folded[static_cast<std::size_t>(std::clamp(j, first, last) - first)] +=
          w[static_cast<std::size_t>(j - lo)];
    }
    taps.first.push_back(first);
    taps.count.push_back(static_cast<int>(folded.size()));
    taps.at.push_back(taps.weights.size());
    for (double weight : folded) taps.weights.push_back(static_cast<float>(weight / total));
  }
  return taps;
}

}  // namespace

void Resample(const std::vector<std::uint16_t>& samples, int sampleWidth, int sampleHeight,
              const AxisMap& across, const AxisMap& down, Picture& picture) {
  if (sampleWidth <= 0 || sampleHeight <= 0 || across.count <= 0 || down.count <= 0) return;
  const auto& linear = LinearTable();
  const Taps columns = MakeTaps(across, sampleWidth);
  const Taps rows = MakeTaps(down, sampleHeight);

  // Only the sample rows some output row reads go through the first pass.
  const int rowFirst = rows.first.front();
  const int rowLast = rows.first.back() + rows.count.back() - 1;
  const std::size_t width = static_cast<std::size_t>(across.count);
  std::vector<float> wide(static_cast<std::size_t>(rowLast - rowFirst + 1) * width * 3);
  for (int sy = rowFirst; sy <= rowLast; ++sy) {
    const std::uint16_t* row = samples.data() + static_cast<std::size_t>(sy) * sampleWidth * 3;
    float* out = wide.data() + static_cast<std::size_t>(sy - rowFirst) * width * 3;
    for (std::size_t x = 0; x < width; ++x) {
      const float* w = columns.weights.data() + columns.at[x];
      const std::uint16_t* p = row + static_cast<std::size_t>(columns.first[x]) * 3;
      float r = 0, g = 0, b = 0;
      for (int k = 0; k < columns.count[x]; ++k, p += 3) {
        r += w[k] * linear[p[0]];
        g += w[k] * linear[p[1]];
        b += w[k] * linear[p[2]];
      }
      out[x * 3] = r;
      out[x * 3 + 1] = g;
      out[x * 3 + 2] = b;
    }
  }

  for (int y = 0; y < down.count; ++y) {
    const float* w = rows.weights.data() + rows.at[static_cast<std::size_t>(y)];
    const int first = rows.first[static_cast<std::size_t>(y)] - rowFirst;
    PixelWord* out =
        picture.data() + static_cast<std::size_t>(down.start + y) * kPictureWidth + across.start;
    for (std::size_t x = 0; x < width; ++x) {
      float r = 0, g = 0, b = 0;
      for (int k = 0; k < rows.count[static_cast<std::size_t>(y)]; ++k) {
        const float* p = wide.data() + (static_cast<std::size_t>(first + k) * width + x) * 3;
        r += w[k] * p[0];
        g += w[k] * p[1];
        b += w[k] * p[2];
      }
      out[x] = MakePixel(ToSrgb8(r), ToSrgb8(g), ToSrgb8(b));
    }
  }
}

}  // namespace duoframe
