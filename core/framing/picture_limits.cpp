// The readers' size rules and their messages, shared by every reader.

#include <algorithm>
#include <string>

#include "duoframe/source_picture.h"

namespace duoframe {

std::string PixelLimitMessage(std::int64_t width, std::int64_t height, std::int64_t maxPixels) {
  const std::int64_t limit = maxPixels >= 1'000'000 ? maxPixels / 1'000'000 : maxPixels;
  return "Cannot read picture: " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels, more than the limit of " + std::to_string(limit) +
         (maxPixels >= 1'000'000 ? " megapixels" : " pixels");
}

std::string DecodeBudgetMessage(std::int64_t width, std::int64_t height, std::string_view what,
                                std::uint64_t bytes, std::uint64_t limit) {
  return "Cannot read picture: " + std::to_string(width) + "x" + std::to_string(height) + " " +
         std::string(what) + " needs " + std::to_string(bytes >> 20) +
         " MB to decode, more than the limit of " + std::to_string(limit >> 20) + " MB";
}

double LargestReduction(int width, int height) {
  // The largest scale any framing draws at is Fill's, at most
  // max(320 / width, 200 / height) screen pixels per picture pixel; NTSC's
  // narrow pixels need 1 / 0.75 times that across.
  const double scale = std::max(static_cast<double>(kPictureWidth) / std::max(width, 1),
                                static_cast<double>(kPictureHeight) / std::max(height, 1));
  return std::max(1.0, 0.75 / scale);
}

}  // namespace duoframe
