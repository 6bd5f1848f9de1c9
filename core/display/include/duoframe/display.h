#pragma once
// What a PAL C64 running our viewer shows for an IFLI image: its two video
// frames, and their blend as the eye sees it (the preview).
//
//   Picture frameA, frameB, blend;
//   RenderC64Frames(image, palette, frameA, frameB);
//   BlendFrames(frameA, frameB, blend);
//
// Pictures are 320x200 in hires columns; the model covers the whole area,
// including the columns and rows where the chip shows no FLI colour.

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

}  // namespace duoframe
