#pragma once
// How a source picture becomes the 320x200 picture the engine converts.
//
//   SourcePicture source;  // loaded with at least RequestFor(settings)
//   Picture picture;
//   FramePicture(source, {Framing::kFit, PixelAspect::kPal}, picture);
//
// - kTopLeft: the picture's own top-left 320x200, white where it does not
//   reach.
// - kFit: the whole picture scaled to fit inside the screen, centred, the rest
//   black.
// - kFill: scaled to cover the screen; the 320x200 crop window is placed at
//   cropX, cropY percent of the slack (50, 50: centred).
// - kStretch: scaled to exactly 320x200.
//
// The scaled framings respect the shape of a C64 pixel on the chosen screen:
// on PAL a hires pixel is 0.9365 as wide as it is tall, so 320x200 pixels
// show an area of 1.50:1; on NTSC 0.75; square treats them as square.
// Resampling is Lanczos-3 (widened when reducing, so it also smooths),
// computed in linear light in floating point and rounded once to 8 bits.
// Where a framing shrinks the loaded samples by more than 8, whole blocks are
// averaged first, so that framing costs time and memory in proportion to the
// screen, whatever the picture's shape.

#include "duoframe/picture.h"
#include "duoframe/source_picture.h"

namespace duoframe {

enum class Framing { kTopLeft, kFit, kFill, kStretch };
enum class PixelAspect { kPal, kNtsc, kSquare };

struct FramingSettings {
  Framing framing = Framing::kTopLeft;
  PixelAspect aspect = PixelAspect::kPal;
  double cropX = 50.0;  // percent, 0..100; Fill only
  double cropY = 50.0;
};

// Width of a C64 hires pixel relative to its height.
double PixelAspectRatio(PixelAspect aspect);

// What a load must keep for these settings.
LoadRequest RequestFor(const FramingSettings& settings);

// Frames `source` (loaded with at least RequestFor(settings)) into `picture`.
void FramePicture(const SourcePicture& source, const FramingSettings& settings, Picture& picture);

// The same without a copy where there is nothing to frame: `source.corner`
// itself for kTopLeft, otherwise `scratch`, framed.
const Picture& FramedPicture(const SourcePicture& source, const FramingSettings& settings,
                             Picture& scratch);

}  // namespace duoframe
