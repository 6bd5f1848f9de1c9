#pragma once
// The test photo converted once per mode, for the edit tests.

#include <memory>
#include <random>

#include "duoframe/edit.h"
#include "photo_like.h"

namespace duoframe::test {

inline const Picture& EditPhoto() {
  static const std::unique_ptr<Picture> photo = PhotoLike();
  return *photo;
}

inline ConvertSettings SettingsFor(ConversionMode mode) {
  ConvertSettings settings;
  settings.mode = mode;
  return settings;
}

// The photo's conversion in `mode`, made once.
inline const IfliImageBytes& Converted(ConversionMode mode) {
  static std::unique_ptr<IfliImageBytes> images[3];
  auto& image = images[static_cast<int>(mode)];
  if (!image) {
    Converter converter;
    auto result = std::make_unique<ConversionResult>();
    converter.ConvertImage(EditPhoto(), SettingsFor(mode), *result);
    image = std::make_unique<IfliImageBytes>(result->image);
  }
  return *image;
}

inline constexpr ConversionMode kAllModes[] = {ConversionMode::kNearestColor,
                                               ConversionMode::kFloydSteinberg,
                                               ConversionMode::kInterlace};

// A pixel the viewer shows in colour.
inline PixelPoint RandomPaintable(std::mt19937& random) {
  return {std::uniform_int_distribution<int>(kBlankColumns, kPictureWidth - 1)(random),
          std::uniform_int_distribution<int>(kBlankRows, kPictureHeight - kBlankRows - 1)(random)};
}

}  // namespace duoframe::test
