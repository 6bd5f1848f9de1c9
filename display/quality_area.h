#pragma once
// The area of the quality figures and the blur that comes before them.

#include <array>
#include <vector>

#include "duoframe/display.h"

namespace duoframe::detail {

inline constexpr int kAreaWidth = kQualityLastColumn - kQualityFirstColumn + 1;
inline constexpr int kAreaHeight = kQualityLastRow - kQualityFirstRow + 1;
inline constexpr int kAreaSize = kAreaWidth * kAreaHeight;

// A plane of linear-light values over the whole picture.
using Plane = std::vector<float>;

// Gaussian blur, sigma 1 pixel, edges repeating the outermost pixel: writes
// the blurred values of the quality area to `area` (kAreaSize values,
// row-major). `rows` is scratch for the horizontal pass.
void BlurIntoArea(const float* plane, std::vector<float>& rows, float* area);

// The three linear-light planes of a picture.
void DecodePicture(const Picture& picture, float* red, float* green, float* blue);

}  // namespace duoframe::detail
