// Tells the formats apart by content and sends the one open input to its
// reader. A file that starts with "BM", or is empty, goes to our BMP reader
// without starting libvips; so does anything that starts no picture format
// the readers know (picture_signatures.h) or that libvips does not
// recognise, which the BMP reader then refuses, saying what it looks like.

#include "duoframe/picture_reader.h"

#include <string_view>

#include "duoframe/bmp_picture.h"
#include "duoframe/byte_source.h"
#include "duoframe/decoder_budget.h"
#include "jpeg_route.h"
#include "duoframe/picture_signatures.h"
#include "vips_loader.h"

namespace duoframe {
namespace {

bool LooksLikeBmp(std::string_view start) {
  return start.empty() || start.starts_with("BM");
}

bool LooksLikeJpeg(std::string_view start) {
  return start == "\xFF\xD8\xFF";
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
  JpegFacts facts;
  bool headerRead = false;
  const bool jpeg = LooksLikeJpeg(start.substr(0, 3));
  if (jpeg) {
    switch (LoadJpeg(source, request, picture, facts, headerRead, error, warning)) {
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
    const VipsJpegHeader header = !jpeg        ? VipsJpegHeader::kNotRead
                                  : headerRead ? VipsJpegHeader::kRead
                                               : VipsJpegHeader::kUnreadable;
    switch (LoadWithVips(source, request, checked, header, facts, picture, error)) {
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
