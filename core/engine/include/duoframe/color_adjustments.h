#pragma once
// Brightness, contrast, saturation and gamma of a picture, as the user sets
// them before a conversion. The engine applies them to the source before the
// channel offsets; front ends call `AdjustColors` to show the picture so.
//
//   gamma G      each channel v (0..1) becomes v^(1/G): G > 1 lightens the
//                middle tones, ends stay put;
//   contrast C   spreads (C > 0) or gathers (C < 0) the channel values about
//                mid-grey, by a factor 1 + 3C/100 above 0 and 1 + C/100 below
//                (-100: every channel mid-grey);
//   brightness B scales the light itself (linear light) by 2^(B/50), two
//                stops either way;
//   saturation S moves each channel away from (S > 0) or toward (S < 0) the
//                pixel's luminance, in linear light, by a factor 1 + S/100
//                (-100: grey of the same luminance).
// They are applied in that order; the result is rounded to the nearest sRGB
// byte. Neutral settings (0, 0, 0, 1) leave every byte as it is.

#include <cstdint>

#include "duoframe/picture.h"

namespace duoframe {

inline constexpr int kMinAdjustment = -100;
inline constexpr int kMaxAdjustment = 100;
inline constexpr double kMinGamma = 0.2;
inline constexpr double kMaxGamma = 5.0;

struct ColorAdjustments {
  int brightness = 0;  // -100..100
  int contrast = 0;    // -100..100
  int saturation = 0;  // -100..100
  double gamma = 1.0;  // 0.2..5.0

  bool IsNeutral() const {
    return brightness == 0 && contrast == 0 && saturation == 0 && gamma == 1.0;
  }
  bool operator==(const ColorAdjustments&) const = default;
};

// `result` may be `source` itself. Allocates nothing.
void AdjustColors(const Picture& source, const ColorAdjustments& adjustments, Picture& result);
// The same result as three planes of kPixelCount channel bytes (the
// engine's source planes), for settings that are not neutral.
void AdjustColorsIntoPlanes(const Picture& source, const ColorAdjustments& adjustments,
                            std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);

}  // namespace duoframe
