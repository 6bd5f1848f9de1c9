#pragma once
// The area of the quality figures and the blur that comes before them.

#include <array>
#include <vector>

#include "duoframe/color.h"
#include "duoframe/measures.h"

namespace duoframe::detail {

inline constexpr int kAreaWidth = kQualityLastColumn - kQualityFirstColumn + 1;
inline constexpr int kAreaHeight = kQualityLastRow - kQualityFirstRow + 1;
inline constexpr int kAreaSize = kAreaWidth * kAreaHeight;

// A plane of linear-light values over the whole picture.
using Plane = std::vector<float>;

// Gaussian blur, sigma 1 pixel, edges repeating the outermost pixel: writes
// the blurred values of the quality area to `area` (kAreaSize values,
// row-major). `rows` is scratch for the horizontal pass.
inline void BlurIntoArea(const float* plane, std::vector<float>& rows, float* area) {
  constexpr BlurWindow kArea{kQualityFirstColumn, kQualityFirstRow, kAreaWidth, kAreaHeight};
  GaussianBlur(plane, kPictureWidth, kPictureHeight, kArea, rows, area);
}

// Working memory of StructuralSimilarity.
struct SimilarityScratch {
  std::array<Plane, 5> planes;
  Plane mean;
  std::vector<float> rows;
};

// Mean structural similarity (SSIM) of two area-sized planes: Gaussian window
// of sigma 1.5, population statistics, constants (0.01 dataRange)^2 and
// (0.03 dataRange)^2; 1 for equal planes.
double StructuralSimilarity(const float* x, const float* y, float dataRange,
                            SimilarityScratch& scratch);

// The three linear-light planes of a picture.
inline void DecodePicture(const Picture& picture, float* red, float* green, float* blue) {
  const auto& decode = SrgbDecodeTable();
  for (int i = 0; i < kPixelCount; ++i) {
    red[i] = decode[RedOf(picture[i])];
    green[i] = decode[GreenOf(picture[i])];
    blue[i] = decode[BlueOf(picture[i])];
  }
}

}  // namespace duoframe::detail
