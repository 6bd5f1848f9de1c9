#include "jpeg_picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "box_reducer.h"
#include "duoframe/byte_source.h"
#include "corner_picture.h"
#include "jpeg_dc.h"
#include "jpeg_route.h"
#include "load_policy.h"
#include "orientation.h"

namespace duoframe {
namespace {

struct Errors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<Errors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings: the route has judged the data already, as the command line's
// does before libvips reads it (which then fails on nothing).
void OnMessage(j_common_ptr, int) {}

// Where decoded rows go: 16-bit RGB, as the libvips reader widens 8-bit
// samples (times 257, grey to all three).
struct RowSink {
  BoxReducer* reducer;
  std::vector<std::uint16_t> wide;
};

// Decodes `bytes` as libvips' JPEG loader has libjpeg do it (the default
// DCT and upsampling, RGB or grey out), reduced by `shrink` (1, 2, 4 or 8),
// rows 0 .. rows-1 (all for -1) into `sink`; the decoded size in `width`
// and `height` (given to the sink's reducer first through `start`). Nothing
// with a destructor lives between the setjmp and a longjmp here.
template <typename Start>
bool Decode(std::span<const std::uint8_t> bytes, int shrink, int rows, Start start,
            std::string& error) {
  jpeg_decompress_struct info{};
  Errors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnError;
  errors.manager.emit_message = OnMessage;
  std::vector<JSAMPLE> row;
  RowSink* sink = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    error = std::string("Cannot read picture: ") + errors.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(shrink);
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  // libvips gives the picture reduced by the decoder whole pixels only: its
  // size divided by the reduction, rounded down, where libjpeg rounds up.
  const int width = static_cast<int>(info.image_width) / shrink;
  const int height = static_cast<int>(info.image_height) / shrink;
  const int bands = info.output_components;
  row.resize(static_cast<std::size_t>(info.output_width) * bands);
  sink = start(width, height);
  sink->wide.resize(static_cast<std::size_t>(width) * 3);
  const int last = rows < 0 ? height : std::min(rows, height);
  while (static_cast<int>(info.output_scanline) < last) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rowPointer = row.data();
    jpeg_read_scanlines(&info, &rowPointer, 1);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        sink->wide[static_cast<std::size_t>(x) * 3 + c] = static_cast<std::uint16_t>(
            row[static_cast<std::size_t>(x) * bands + (bands == 1 ? 0 : c)] * 257);
    sink->reducer->Put(0, y, sink->wide.data(), width);
  }
  jpeg_destroy_decompress(&info);
  return true;
}

// The first scans' picture at an eighth, widened the same way.
void PutDc(const DcPicture& dc, BoxReducer& reducer) {
  std::vector<std::uint16_t> wide(static_cast<std::size_t>(dc.width) * 3);
  for (int y = 0; y < dc.height; ++y) {
    for (int x = 0; x < dc.width; ++x)
      for (int c = 0; c < 3; ++c)
        wide[static_cast<std::size_t>(x) * 3 + c] = static_cast<std::uint16_t>(
            dc.pixels[(static_cast<std::size_t>(y) * dc.width + x) * dc.bands +
                      (dc.bands == 1 ? 0 : c)] *
            257);
    reducer.Put(0, y, wide.data(), dc.width);
  }
}

// The orientation libvips takes from a JPEG file that is plain but for its
// one EXIF block, which holds no orientation the route reads (an empty or
// unusual directory): 1, as libvips has it without one; 0 for a file with
// anything else libvips acts on (an ICC profile or other APP2 block, an
// Adobe block, several EXIF blocks), or one whose markers do not read.
int OrientationBesideExif(std::span<const std::uint8_t> bytes) {
  int exifBlocks = 0;
  std::size_t at = 2;  // after the start of image
  while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xDA || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                           marker != 0xCC))
      return exifBlocks <= 1 ? 1 : 0;  // the frame or the scan: the markers before it are read
    const std::size_t length = std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (length < 2 || at + 2 + length > bytes.size()) return 0;
    const std::span<const std::uint8_t> block = bytes.subspan(at + 4, length - 2);
    if (marker == 0xE2 || (marker == 0xEE && block.size() >= 5 && std::memcmp(block.data(), "Adobe", 5) == 0))
      return 0;
    if (marker == 0xE1 && block.size() >= 4 && std::memcmp(block.data(), "Exif", 4) == 0) ++exifBlocks;
    at += 2 + length;
  }
  return 0;
}

// One part of the picture, the whole (reduced samples) or the corner, as
// the command line reads it for a framing that needs only that part: its
// route first, then its libvips reader's way with libjpeg.
JpegLoad LoadPart(std::span<const std::uint8_t> bytes, bool whole, SourcePicture& result,
                  std::string& error) {
  const ByteSource source = MemorySource(bytes);
  LoadRequest request;
  request.corner = !whole;
  request.whole = whole;
  JpegFacts facts;
  bool headerRead = false;
  std::string warning;
  switch (LoadJpeg(source, request, result, facts, headerRead, error, warning)) {
    case JpegStep::kFailed:
      return JpegLoad::kFailed;
    case JpegStep::kLoaded:
      return JpegLoad::kLoaded;
    default:
      break;
  }
  if (!headerRead || (facts.bands != 1 && facts.bands != 3)) return JpegLoad::kNotRead;
  Orientation orientation;
  orientation.code = facts.plain ? facts.orientation : OrientationBesideExif(bytes);
  if (orientation.code == 0) return JpegLoad::kNotRead;
  result.width = orientation.Swaps() ? facts.height : facts.width;
  result.height = orientation.Swaps() ? facts.width : facts.height;
  result.warning = warning;
  const LoadPlan plan = PlanLoad(result.width, result.height,
                                 facts.firstScansSuit ? PictureKind::kProgressiveJpeg
                                                      : PictureKind::kJpeg);
  const Rectangle corner = StoredCorner(orientation, facts.width, facts.height);
  std::unique_ptr<BoxReducer> reducer;
  RowSink sink;
  if (!whole) {
    // Decoded at full size, as far down as the corner goes.
    const auto start = [&](int width, int height) {
      reducer = std::make_unique<BoxReducer>(width, height, 1, 1, corner, false);
      sink.reducer = reducer.get();
      return &sink;
    };
    if (!Decode(bytes, 1, corner.top + corner.height, start, error)) return JpegLoad::kFailed;
    reducer->Finish();
    FillCorner(reducer->Kept(), orientation, facts.width, facts.height, result.corner);
    return JpegLoad::kLoaded;
  }
  const int shrink = plan.decoderShrink;
  const int boxAcross = (orientation.Swaps() ? plan.boxDown : plan.boxAcross) / shrink;
  const int boxDown = (orientation.Swaps() ? plan.boxAcross : plan.boxDown) / shrink;
  if (plan.firstScans) {
    DcPicture dc;
    if (ReadJpegDc(source, dc, error, result.warning) != DcRead::kRead) {
      error = "Cannot read picture: " + error;
      return JpegLoad::kFailed;
    }
    reducer = std::make_unique<BoxReducer>(dc.width, dc.height, boxAcross, boxDown, Rectangle{}, true);
    PutDc(dc, *reducer);
  } else {
    const auto start = [&](int width, int height) {
      reducer = std::make_unique<BoxReducer>(width, height, boxAcross, boxDown, Rectangle{}, true);
      sink.reducer = reducer.get();
      return &sink;
    };
    if (!Decode(bytes, shrink, -1, start, error)) return JpegLoad::kFailed;
  }
  reducer->Finish();
  result.samples = TurnUpright(
      reducer->Reduced(), reducer->ReducedWidth(), reducer->ReducedHeight(), orientation,
      [](std::uint16_t v) { return v; }, result.sampleWidth, result.sampleHeight);
  return JpegLoad::kLoaded;
}

}  // namespace

JpegLoad LoadJpegPicture(std::span<const std::uint8_t> bytes, SourcePicture& picture,
                         std::string& error) {
  SourcePicture whole, corner;
  for (const auto& [part, isWhole] : {std::pair{&whole, true}, std::pair{&corner, false}}) {
    const JpegLoad step = LoadPart(bytes, isWhole, *part, error);
    if (step != JpegLoad::kLoaded) return step;
  }
  whole.corner = corner.corner;
  if (whole.warning.empty()) whole.warning = corner.warning;
  picture = std::move(whole);
  return JpegLoad::kLoaded;
}

}  // namespace duoframe
