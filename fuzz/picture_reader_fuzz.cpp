// libFuzzer target: any bytes through the picture reader (libvips formats and
// BMP alike) and every framing. A load must either succeed, giving a picture
// whose samples match its size, or fail with a one-line message, leaving the
// picture untouched. The same bytes are also loaded corner only and whole
// only, as the command line does for its framings (the latter the path that
// reads plain JPEG files without libvips): all loads succeed or fail alike,
// with the same message, and what they keep agrees.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "duoframe/framing.h"
#include "duoframe/picture_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duoframe;
  static SourcePicture source;
  static SourcePicture whole;
  static Picture picture;
  source.width = -1;
  std::string error;
  // A lower pixel limit than the programs' keeps each input's memory small,
  // yet lets a picture large enough for the JPEG fast path through.
  const LoadRequest request{.corner = true, .whole = true, .maxPixels = 16'000'000};
  const LoadRequest cornerRequest{.corner = true, .whole = false, .maxPixels = request.maxPixels};
  const LoadRequest wholeRequest{.corner = false, .whole = true, .maxPixels = request.maxPixels};
  if (!LoadSourcePictureBytes(std::span(data, size), request, source, error)) {
    if (error.empty() || error.find('\n') != std::string::npos || source.width != -1) std::abort();
    // Every framing fails alike.
    for (const LoadRequest& other : {cornerRequest, wholeRequest}) {
      std::string otherError;
      if (LoadSourcePictureBytes(std::span(data, size), other, whole, otherError) ||
          otherError != error)
        std::abort();
    }
    return 0;
  }
  if (source.samples.size() !=
      static_cast<std::size_t>(source.sampleWidth) * source.sampleHeight * 3)
    std::abort();
  std::string wholeError;
  if (!LoadSourcePictureBytes(std::span(data, size), cornerRequest, whole, wholeError) ||
      whole.corner != source.corner)
    std::abort();
  if (!LoadSourcePictureBytes(std::span(data, size), wholeRequest, whole, wholeError) ||
      whole.width != source.width || whole.height != source.height ||
      whole.sampleWidth != source.sampleWidth || whole.samples != source.samples)
    std::abort();
  for (Framing framing : {Framing::kTopLeft, Framing::kFit, Framing::kFill, Framing::kStretch}) {
    FramePicture(source, {framing, PixelAspect::kPal, 30, 70}, picture);
  }
  return 0;
}
