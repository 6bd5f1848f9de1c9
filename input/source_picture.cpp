// Tells the formats apart by content and sends the one open input to its
// reader. A file that starts with "BM", or is empty, goes to our BMP reader
// without starting libvips; so does anything that starts no picture format
// the readers know (picture_signatures.h) or that libvips does not
// recognise, which the BMP reader then refuses with its own messages.

#include "duoframe/source_picture.h"

#include <string_view>

#include "bmp_picture.h"
#include "byte_source.h"
#include "decoder_budget.h"
#include "jpeg_dc.h"
#include "jpeg_scans.h"
#include "load_policy.h"
#include "orientation.h"
#include "picture_signatures.h"
#include "plain_jpeg.h"
#include "vips_picture.h"

namespace duoframe {
namespace {

bool LooksLikeBmp(std::string_view start) {
  return start.empty() || start.starts_with("BM");
}

bool LooksLikeJpeg(std::string_view start) {
  return start == "\xFF\xD8\xFF";
}

// The limits a JPEG header alone shows; a plain progressive one framed by
// scaling is read here, without libvips; any other is checked for damage
// here, as libvips cannot tell damage from stray bytes (kChecked, with a
// harmless warning in `warning`), unless the libvips reader reads it whole
// from its first scans, which judges the data itself. kGoOn when libjpeg
// cannot read the header, or the libvips reader is to judge the data.
enum class JpegStep { kGoOn, kChecked, kLoaded, kFailed };

JpegStep LoadJpeg(const ByteSource& source, const LoadRequest& request, SourcePicture& picture,
                  std::string& error, std::string& warning) {
  JpegFacts facts;
  if (!ReadJpegFacts(source, facts)) return JpegStep::kGoOn;  // libvips says why
  if (static_cast<std::int64_t>(facts.width) * facts.height > request.maxPixels) {
    error = PixelLimitMessage(facts.width, facts.height, request.maxPixels);
    return JpegStep::kFailed;
  }
  // Each scan is a pass over the whole picture.
  const std::uint64_t scanLimit = JpegScanLimit(facts.width, facts.height);
  if (const std::uint64_t scans = CountJpegScans(source, scanLimit); scans > scanLimit) {
    error = "Cannot read picture: " + std::to_string(facts.width) + "x" +
            std::to_string(facts.height) + " JPEG with more than " + std::to_string(scanLimit) +
            " scans, the limit for its size";
    return JpegStep::kFailed;
  }
  if (facts.progressive && facts.coefficientBytes > kMaxJpegCoefficientBytes) {
    error = "Cannot read picture: " + std::to_string(facts.width) + "x" +
            std::to_string(facts.height) + " progressive JPEG needs " +
            std::to_string(facts.coefficientBytes >> 20) + " MB to decode, more than the limit of " +
            std::to_string(kMaxJpegCoefficientBytes >> 20) + " MB";
    return JpegStep::kFailed;
  }
  Orientation orientation;
  orientation.code = facts.orientation;
  const LoadPlan plan = PlanLoad(orientation.Swaps() ? facts.height : facts.width,
                                 orientation.Swaps() ? facts.width : facts.height,
                                 facts.firstScansSuit ? PictureKind::kProgressiveJpeg
                                                      : PictureKind::kJpeg);
  if (PlainJpegApplies(facts, plan, request))
    return LoadPlainJpeg(source, facts, picture, error) ? JpegStep::kLoaded : JpegStep::kFailed;
  if (PlainJpegCornerApplies(facts, request))
    return LoadPlainJpegCorner(source, facts, picture, error) ? JpegStep::kLoaded : JpegStep::kFailed;
  if (plan.firstScans && request.whole) return JpegStep::kGoOn;
  std::string reason;
  if (!CheckJpegData(source, reason, warning)) {
    error = "Cannot read picture: " + reason;
    return JpegStep::kFailed;
  }
  return JpegStep::kChecked;
}

bool Load(const ByteSource& source, const LoadRequest& request, SourcePicture& picture,
          std::string& error) {
  std::uint8_t head[kSignatureBytes] = {};
  std::size_t count = 0;
  if (!ReadAt(source, 0, head, count)) {
    error = "Stream read error";
    return false;
  }
  const std::string_view start(reinterpret_cast<const char*>(head), count);
  // A file no reader knows goes to the BMP reader at once, which refuses it
  // from its first bytes, whatever its size.
  const bool known = MayStartPicture(start);
  std::string warning;
  bool checked = false;
  if (LooksLikeJpeg(start.substr(0, 3))) {
    switch (LoadJpeg(source, request, picture, error, warning)) {
      case JpegStep::kLoaded:
        return true;
      case JpegStep::kFailed:
        return false;
      case JpegStep::kChecked:
        checked = true;
        break;
      case JpegStep::kGoOn:
        break;
    }
  }
  if (known && !LooksLikeBmp(start)) {
    std::string reason;
    if (!WithinDecoderBudget(source, reason)) {
      error = "Cannot read picture: " + reason;
      return false;
    }
    switch (LoadWithVips(source, request, checked, picture, error)) {
      case VipsLoad::kLoaded:
        if (!warning.empty()) picture.warning = warning;
        return true;
      case VipsLoad::kFailed:
        return false;
      case VipsLoad::kNotRecognised:
        break;
    }
  }
  if (!LoadBmpPicture(source, request, picture, error)) return false;
  picture.emptyFile = source.size == 0;
  return true;
}

}  // namespace

bool LoadSourcePicture(const std::string& path, const LoadRequest& request, SourcePicture& picture,
                       std::string& error) {
  OpenedInput input;
  switch (OpenInput(path, kMaxStreamBytes, input, error)) {
    case OpenResult::kOpened:
      return Load(input.source, request, picture, error);
    case OpenResult::kCannotOpen:
      error = "Cannot open file " + path;
      return false;
    case OpenResult::kFailed:
      return false;
  }
  return false;
}

bool LoadSourcePictureStream(int fd, const std::string& name, const LoadRequest& request,
                             SourcePicture& picture, std::string& error) {
  OpenedInput input;
  if (!ReadStreamInput(fd, name, kMaxStreamBytes, input, error)) return false;
  return Load(input.source, request, picture, error);
}

bool LoadSourcePictureBytes(std::span<const std::uint8_t> bytes, const LoadRequest& request,
                            SourcePicture& picture, std::string& error) {
  return Load(MemorySource(bytes), request, picture, error);
}

}  // namespace duoframe
