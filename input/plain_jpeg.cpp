#include "plain_jpeg.h"

#include <cmath>
#include <utility>

#include "jpeg_dc.h"
#include "orientation.h"

namespace duoframe {

bool LoadPlainJpeg(const std::string& path, std::span<const std::uint8_t> bytes,
                   const LoadRequest& request, SourcePicture& picture) {
  // The top-left corner needs the full decode.
  if (request.corner || !request.whole) return false;
  Orientation orientation;
  int uprightWidth = 0, uprightHeight = 0;
  const DcAccept accept = [&](const DcHeader& header) {
    // Grey and limits are left to the libvips reader, as is a reduction the
    // libvips reader would follow with a box average.
    if (header.bands != 3) return false;
    if (static_cast<std::int64_t>(header.width) * header.height > request.maxPixels) return false;
    orientation.code = header.orientation;
    uprightWidth = orientation.Swaps() ? header.height : header.width;
    uprightHeight = orientation.Swaps() ? header.width : header.height;
    const double reduction = LargestReduction(uprightWidth, uprightHeight);
    return reduction >= 8 && std::floor(reduction / 8 / 2) <= 1;
  };
  DcPicture dc;
  std::string error;
  if (ReadJpegDc(path, bytes, accept, dc, error) != DcRead::kRead) return false;
  SourcePicture result;
  result.width = uprightWidth;
  result.height = uprightHeight;
  // 8 to 16 bits as the libvips reader widens them.
  result.samples = TurnUpright(
      dc.pixels, dc.width, dc.height, orientation,
      [](std::uint8_t v) { return static_cast<std::uint16_t>(v * 257); }, result.sampleWidth,
      result.sampleHeight);
  picture = std::move(result);
  return true;
}

}  // namespace duoframe
