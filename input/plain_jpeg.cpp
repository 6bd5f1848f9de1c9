/*
 * Loads plain JPEGs in one of two ways, each a test paired with a loader: the whole picture as
 * reduced samples, or only its corner at full resolution. The loader relies on its test having
 * passed, with `facts` taken from the same source. Both turn the stored pixels upright and report
 * the upright size.
 */
#include "plain_jpeg.h"

#include <utility>

#include "corner_picture.h"
#include "orientation.h"

namespace duoframe {

bool PlainJpegApplies(const JpegFacts& facts, const LoadPlan& plan, const LoadRequest& request) {
  // A request for both the whole picture and the corner passes neither test.
  return plan.firstScans && facts.plain && facts.bands == 3 && request.whole && !request.corner;
}

bool LoadPlainJpeg(const ByteSource& source, const JpegFacts& facts, SourcePicture& picture,
                   std::string& error) {
  DcPicture dc;
  std::string reason;
  SourcePicture result;
  if (ReadJpegDc(source, dc, reason, result.warning) != DcRead::kRead) {
    // An empty reason means the reader declined the file without an error message.
    error = "Cannot read picture: " + (reason.empty() ? std::string("not a JPEG file") : reason);
    return false;
  }
  Orientation orientation;
  orientation.code = facts.orientation;
  // The full size, not the reduced one: when the sides swap, 4000 x 3000 becomes 3000 x 4000.
  result.width = orientation.Swaps() ? facts.height : facts.width;
  result.height = orientation.Swaps() ? facts.width : facts.height;
  // 8 to 16 bits as the libvips reader widens them.
  result.samples = TurnUpright(
      dc.pixels, dc.width, dc.height, orientation,
      [](std::uint8_t v) { return static_cast<std::uint16_t>(v * 257); }, result.sampleWidth,
      result.sampleHeight);
  picture = std::move(result);
  return true;
}

bool PlainJpegCornerApplies(const JpegFacts& facts, const LoadRequest& request) {
  return facts.firstScansSuit && facts.plain && request.corner && !request.whole;
}

bool LoadPlainJpegCorner(const ByteSource& source, const JpegFacts& facts, SourcePicture& picture,
                         std::string& error) {
  Orientation orientation;
  orientation.code = facts.orientation;
  // The corner is upright, so it is first mapped to the stored rectangle to decode.
  const Rectangle stored = StoredCorner(orientation, facts.width, facts.height);
  std::vector<std::uint16_t> kept;
  std::string reason, warning;
  if (!ReadProgressiveJpegRectangle(source, stored, kept, reason, warning)) {
    error = "Cannot read picture: " + reason;
    return false;
  }
  picture.width = orientation.Swaps() ? facts.height : facts.width;
  picture.height = orientation.Swaps() ? facts.width : facts.height;
  FillCorner(kept, orientation, facts.width, facts.height, picture.corner);
  // `picture` is filled in place, so samples left from an earlier load must be cleared.
  picture.sampleWidth = 0;
  picture.sampleHeight = 0;
  picture.samples.clear();
  picture.emptyFile = false;
  picture.warning = warning;
  return true;
}

}  // namespace duoframe
