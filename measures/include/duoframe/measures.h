#pragma once
// How close a conversion comes to its source picture, as the benchmarks and
// tests measure it; the programs themselves measure nothing.
//
//   auto scratch = MakeQualityScratch();                 // kept between calls
//   QualityFigures f = MeasureQuality(source, frameA, frameB, *scratch);
//   double floor = GamutFloor(source, palette);          // the best any mix could do

#include <memory>

#include "duoframe/c64.h"
#include "duoframe/palette.h"
#include "duoframe/picture.h"

namespace duoframe {

struct QualityFigures {
  double perceivedDifference;  // mean CIEDE2000 after the blur, 0 for identical pictures
  double flicker;              // mean |Y_A - Y_B|, Y in 0..100
  double lightnessSimilarity;  // SSIM of the blurred L*, 1 for identical pictures
  double pixelDifference;      // mean CIEDE2000 without the blur: grain counts in full
};

// The area that every frame shows in FLI colour, where the figures are taken.
inline constexpr int kQualityFirstRow = kBlankRows;
inline constexpr int kQualityLastRow = kPictureHeight - kBlankRows - 1;
inline constexpr int kQualityFirstColumn = kBlankColumns;
inline constexpr int kQualityLastColumn = kPictureWidth - 1;

// Working memory of the quality figures, to be kept between calls.
struct QualityScratch;
struct QualityScratchDeleter {
  void operator()(QualityScratch* scratch) const;
};
using QualityScratchPtr = std::unique_ptr<QualityScratch, QualityScratchDeleter>;
QualityScratchPtr MakeQualityScratch();

// Perceived difference: mean CIEDE2000 between `source` and the blend of the
// two frames, both blurred first with a Gaussian of sigma 1 pixel in linear
// light (edges repeat the outermost pixel), over rows 8-191 and columns
// 24-319. Flicker: mean absolute difference of the luminance Y (0..100,
// Rec. 709 weights on linear RGB) of frame A and frame B after the same blur,
// over the same area. Lightness similarity: SSIM (Gaussian window of sigma
// 1.5, population statistics, constants for a data range of 100) of the
// CIELAB lightness L* of the two blurred pictures, over the same area; it
// falls with grain and with lost structure that the mean difference hides.
// Pixel difference: mean CIEDE2000 of source and blend without a blur.
QualityFigures MeasureQuality(const Picture& source, const Picture& frameA, const Picture& frameB);
QualityFigures MeasureQuality(const Picture& source, const Picture& frameA, const Picture& frameB,
                              QualityScratch& scratch);

// The mean perceived difference of the best that any mix of the palette's
// colours could do: each blurred source pixel projected onto the convex hull
// of the palette in linear light, compared with CIEDE2000 over the same area.
double GamutFloor(const Picture& source, const Palette& palette);

}  // namespace duoframe
