#include "jpeg_route.h"

#include <utility>

#include "corner_picture.h"
#include "orientation.h"

namespace duoframe {
namespace {

// Whether this path reads the file: a plain colour JPEG whose plan reads the
// first scans, with only the whole picture asked for.
bool PlainJpegApplies(const JpegFacts& facts, const LoadPlan& plan, const LoadRequest& request) {
  return plan.firstScans && facts.plain && facts.bands == 3 && request.whole && !request.corner;
}

// Reads the file into `picture`; on failure `error` is "Cannot read picture:
// <reason>" and `picture` is untouched.
bool LoadPlainJpeg(const ByteSource& source, const JpegFacts& facts, SourcePicture& picture,
                   std::string& error) {
  DcPicture dc;
  std::string reason;
  SourcePicture result;
  if (ReadJpegDc(source, dc, reason, result.warning) != DcRead::kRead) {
    error = "Cannot read picture: " + (reason.empty() ? std::string("not a JPEG file") : reason);
    return false;
  }
  Orientation orientation;
  orientation.code = facts.orientation;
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

// Whether the corner path reads the file: a plain progressive grey or colour
// JPEG with only the corner asked for.
bool PlainJpegCornerApplies(const JpegFacts& facts, const LoadRequest& request) {
  return facts.firstScansSuit && facts.plain && request.corner && !request.whole;
}

// Reads the file's corner into `picture` as LoadPlainJpeg reads its samples.
bool LoadPlainJpegCorner(const ByteSource& source, const JpegFacts& facts, SourcePicture& picture,
                         std::string& error) {
  Orientation orientation;
  orientation.code = facts.orientation;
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
  picture.sampleWidth = 0;
  picture.sampleHeight = 0;
  picture.samples.clear();
  picture.emptyFile = false;
  picture.warning = warning;
  return true;
}

}  // namespace

JpegStep LoadJpeg(const ByteSource& source, const LoadRequest& request, SourcePicture& picture,
                  JpegFacts& facts, bool& headerRead, std::string& error, std::string& warning) {
  headerRead = ReadJpegFacts(source, facts);
  if (!headerRead) return JpegStep::kGoOn;  // libvips says why
  if (static_cast<std::int64_t>(facts.width) * facts.height > request.maxPixels) {
    error = PixelLimitMessage(facts.width, facts.height, request.maxPixels);
    return JpegStep::kFailed;
  }
  if (facts.progressive && facts.coefficientBytes > kMaxJpegCoefficientBytes) {
    error = DecodeBudgetMessage(facts.width, facts.height, "progressive JPEG",
                                facts.coefficientBytes, kMaxJpegCoefficientBytes);
    return JpegStep::kFailed;
  }
  Orientation orientation;
  orientation.code = facts.orientation;
  const LoadPlan plan =
      PlanLoad(orientation.Swaps() ? facts.height : facts.width,
               orientation.Swaps() ? facts.width : facts.height,
               facts.firstScansSuit ? PictureKind::kProgressiveJpeg : PictureKind::kJpeg);
  if (PlainJpegApplies(facts, plan, request))
    return LoadPlainJpeg(source, facts, picture, error) ? JpegStep::kLoaded : JpegStep::kFailed;
  if (PlainJpegCornerApplies(facts, request))
    return LoadPlainJpegCorner(source, facts, picture, error) ? JpegStep::kLoaded
                                                              : JpegStep::kFailed;
  if (plan.firstScans && request.whole) return JpegStep::kGoOn;
  std::string reason;
  if (!CheckJpegData(source, reason, warning)) {
    error = "Cannot read picture: " + reason;
    return JpegStep::kFailed;
  }
  return JpegStep::kChecked;
}

}  // namespace duoframe
