#pragma once
// The BMP reader with the whole picture as its window, for the framings that
// scale a picture. Files are accepted and pixels decoded exactly as by
// LoadBmpFile; only the window differs.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "duoframe/picture.h"
#include "duoframe/source_picture.h"

namespace duoframe {

struct WholeBmp {
  int width = 0;
  int height = 0;
  std::vector<PixelWord> pixels;  // width * height, row 0 at the top
};

// Fails with the BMP reader's messages, or with PixelLimitMessage when the
// picture has more than `maxPixels` pixels. `picture` is untouched on failure.
bool LoadWholeBmpFile(const std::string& path, std::int64_t maxPixels, WholeBmp& picture,
                      std::string& error);
bool LoadWholeBmpBytes(std::span<const std::uint8_t> bytes, std::int64_t maxPixels,
                       WholeBmp& picture, std::string& error);

}  // namespace duoframe
