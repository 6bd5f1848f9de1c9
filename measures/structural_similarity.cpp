// Structural similarity (SSIM, Wang, Bovik, Sheikh and Simoncelli 2004) of
// two planes over the quality area: local means, variances and covariance
// under a Gaussian window of sigma 1.5 (population statistics, edges
// repeating the outermost value), the index taken per pixel and averaged.

#include <algorithm>

#include "quality_area.h"

namespace duoframe::detail {

namespace {

constexpr double kSigma = 1.5;
constexpr int kRadius = 5;  // cut at 3.5 sigma

// Local mean of `in` (area-sized) under the window, into `out`; `rows` holds
// the horizontal pass.
void WindowMean(const float* in, std::vector<float>& rows, float* out) {
  constexpr BlurWindow kWhole{0, 0, kAreaWidth, kAreaHeight};
  GaussianBlur(in, kAreaWidth, kAreaHeight, kWhole, kSigma, kRadius, rows, out);
}

}  // namespace

double StructuralSimilarity(const float* x, const float* y, float dataRange,
                            SimilarityScratch& scratch) {
  for (auto& plane : scratch.planes) plane.resize(kAreaSize);
  scratch.mean.resize(kAreaSize);
  auto& [xx, yy, xy, meanX, meanY] = scratch.planes;
  for (int i = 0; i < kAreaSize; ++i) {
    xx[i] = x[i] * x[i];
    yy[i] = y[i] * y[i];
    xy[i] = x[i] * y[i];
  }
  WindowMean(x, scratch.rows, meanX.data());
  WindowMean(y, scratch.rows, meanY.data());
  // In place: each plane becomes its own local mean.
  for (Plane* plane : {&xx, &yy, &xy}) {
    WindowMean(plane->data(), scratch.rows, scratch.mean.data());
    std::copy(scratch.mean.begin(), scratch.mean.end(), plane->begin());
  }
  const double c1 = (0.01 * dataRange) * (0.01 * dataRange);
  const double c2 = (0.03 * dataRange) * (0.03 * dataRange);
  double sum = 0;
  for (int i = 0; i < kAreaSize; ++i) {
    const double mx = meanX[i], my = meanY[i];
    const double vx = xx[i] - mx * mx, vy = yy[i] - my * my, cxy = xy[i] - mx * my;
    sum += (2 * mx * my + c1) * (2 * cxy + c2) / ((mx * mx + my * my + c1) * (vx + vy + c2));
  }
  return sum / kAreaSize;
}

}  // namespace duoframe::detail
