#pragma once
// What a PAL C64 running our viewer shows for an IFLI image, and how close
// that comes to a source picture.
//
// Pictures are 320x200 in hires columns; the model covers the whole area,
// including the columns and rows where the chip shows no FLI colour.

#include <array>
#include <memory>

#include "duoframe/c64.h"
#include "duoframe/palette.h"
#include "duoframe/picture.h"

namespace duoframe {

// The two video frames that a PAL C64 shows, one after the other, for
// `image` under our viewer: frame A (the bank at $4000, horizontal scroll 0)
// and frame B (the bank at $C000, horizontal scroll 1). Multicolour bitmap:
// bit pair 00 black, 01 the screen byte's high nibble, 10 its low nibble, 11
// the colour-RAM nibble. Besides the FLI picture this includes what the
// VIC-II really draws where the viewer cannot give it screen data: the three
// character columns at the left of every forced bad line (screen byte $FF,
// colour-RAM nibble taken from the bus), rows 0-2, which the viewer's raster
// pass reaches late, rows 194-196 without a bad line, and rows 197-199 under
// the lower border.
void RenderC64Frames(const IfliImageBytes& image, const Palette& palette, Picture& frameA,
                     Picture& frameB);

// The blend of the two frames as the eye sees it: per channel, with
// D(v) the sRGB decoding of v/255 to linear light and E its inverse,
//   blend = round(255 * E((D(a) + D(b)) / 2)).
void BlendFrames(const Picture& frameA, const Picture& frameB, Picture& blend);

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
