// Gaussian blur of a linear-light plane over the quality area.

#include <algorithm>
#include <cmath>

#include "color_math.h"
#include "quality_area.h"

namespace duoframe::detail {

namespace {

constexpr int kRadius = 4;  // sigma 1: the weights beyond are below 1e-5

struct Kernel {
  std::array<float, 2 * kRadius + 1> weights{};
};

// Built once, on the first call. Dividing by the sum of the nine kept weights makes them add up to
// 1, so a flat plane keeps its level although the tails are cut off.
const Kernel& GaussianKernel() {
  static const Kernel kernel = [] {
    Kernel k;
    double sum = 0;
    for (int i = -kRadius; i <= kRadius; ++i) sum += std::exp(-0.5 * i * i);
    for (int i = -kRadius; i <= kRadius; ++i) {
      k.weights[i + kRadius] = static_cast<float>(std::exp(-0.5 * i * i) / sum);
    }
    return k;
  }();
  return kernel;
}

// Rows the vertical pass reads.
constexpr int kFirstRow = kQualityFirstRow - kRadius;
constexpr int kRowCount = kAreaHeight + 2 * kRadius;

}  // namespace

// The Gaussian is separable: a horizontal pass fills `rows`, then a vertical pass over `rows`
// fills `area`. `rows` keeps its old contents between calls, so each output row is zeroed before
// the weighted sums are added.
void BlurIntoArea(const float* plane, std::vector<float>& rows, float* area) {
  const auto& w = GaussianKernel().weights;
  rows.resize(static_cast<std::size_t>(kRowCount) * kAreaWidth);
  std::array<float, kAreaWidth + 2 * kRadius> padded{};
  for (int r = 0; r < kRowCount; ++r) {
    const int y = std::clamp(kFirstRow + r, 0, kPictureHeight - 1);
    const float* in = plane + y * kPictureWidth;
    for (int i = 0; i < kAreaWidth + 2 * kRadius; ++i) {
      // On the right, columns 320-323 repeat column 319; on the left, the real columns 20-23 are
      // read.
      padded[i] = in[std::clamp(kQualityFirstColumn - kRadius + i, 0, kPictureWidth - 1)];
    }
    float* out = rows.data() + r * kAreaWidth;
    for (int x = 0; x < kAreaWidth; ++x) out[x] = 0;
    for (int k = 0; k <= 2 * kRadius; ++k) {
      const float* in = padded.data() + k;
      for (int x = 0; x < kAreaWidth; ++x) out[x] += w[k] * in[x];
    }
  }
  for (int r = 0; r < kAreaHeight; ++r) {
    float* out = area + r * kAreaWidth;
    for (int x = 0; x < kAreaWidth; ++x) out[x] = 0;
    for (int k = 0; k <= 2 * kRadius; ++k) {
      // `rows` starts kRadius rows above the area, so area row 0 (picture row 8) sums picture rows
      // 4-12, centred at k = 4.
      const float* in = rows.data() + (r + k) * kAreaWidth;
      for (int x = 0; x < kAreaWidth; ++x) out[x] += w[k] * in[x];
    }
  }
}

// Decodes the whole picture, since the blur also reads pixels outside the area; each plane needs
// room for kPixelCount values.
void DecodePicture(const Picture& picture, float* red, float* green, float* blue) {
  const auto& decode = SrgbDecodeTable();
  for (int i = 0; i < kPixelCount; ++i) {
    red[i] = decode[RedOf(picture[i])];
    green[i] = decode[GreenOf(picture[i])];
    blue[i] = decode[BlueOf(picture[i])];
  }
}

}  // namespace duoframe::detail
