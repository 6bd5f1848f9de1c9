#pragma once
// The settings table's "dither" choices as the desktop shows them: the
// conversion modes on their own (Floyd Steinberg, Nearest Color, Interlace:
// the window's radio buttons), and the dithers of the Floyd-Steinberg mode
// (its own error diffusion and the further kinds: the list of Picture >
// Dithering...). Both are worked out from the table's entry, through the
// engine settings each choice gives.
//
//   for (const SettingChoice& choice : DitherEntry().choices)
//     if (IsConversionMode(choice)) ...      // a radio button
//   if (DitherMode(value.Number("dither")) == ConversionMode::kFloydSteinberg) ...

#include "duoframe/engine.h"

namespace duoframe {

struct Setting;
struct SettingChoice;

// The table's "dither" entry.
const Setting& DitherEntry();
// The conversion mode a "dither" value (a choice's number) converts in.
ConversionMode DitherMode(double number);
// Whether `choice` is a conversion mode with its own dithering, rather than
// the Floyd-Steinberg mode with a further kind.
bool IsConversionMode(const SettingChoice& choice);

}  // namespace duoframe
