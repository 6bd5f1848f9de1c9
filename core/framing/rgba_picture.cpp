// A source picture from pixels a front end has decoded itself.

#include <utility>
#include <vector>

#include "box_reducer.h"
#include "corner_picture.h"
#include "duoframe/source_picture.h"
#include "load_policy.h"

namespace duoframe {

// Every check runs before the first write to `source`, so a failure changes only `error`. The
// pixels then go row by row through the box reducer, which yields the corner and the reduced
// samples that the request asks for.
bool SourcePictureFromRgba(std::span<const std::uint8_t> rgba, int width, int height,
                           const LoadRequest& request, SourcePicture& source, std::string& error) {
  if (width <= 0 || height <= 0) {
    error =
        "Cannot read picture: " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return false;
  }
  // Widened before the multiplication, since the product can pass 32 bits: 65536 x 65536 is 2^32.
  const std::int64_t pixels = std::int64_t{width} * height;
  if (pixels > request.maxPixels) {
    error = PixelLimitMessage(width, height, request.maxPixels);
    return false;
  }
  // Counts whole four-byte pixels, so a partial one at the end does not help. A longer buffer is
  // accepted and its excess ignored.
  if (rgba.size() / 4 < static_cast<std::uint64_t>(pixels)) {
    error = "Cannot read picture: " + std::to_string(rgba.size()) + " bytes for " +
            std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return false;
  }
  const LoadPlan plan = PlanLoad(width, height, PictureKind::kOther);
  const Orientation upright;
  const Rectangle corner = request.corner ? StoredCorner(upright, width, height) : Rectangle{};
  BoxReducer reducer(width, height, plan.boxAcross, plan.boxDown, corner, request.whole);
  std::vector<PixelWord> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, in += 4) {
      // Flattened onto black.
      const unsigned alpha = in[3];
      // Adding 127 rounds to the nearest level: 200 at alpha 130 is 26000 / 255 = 101.96, which
      // gives 102 where plain division would give 101.
      row[static_cast<std::size_t>(x)] = MakePixel(
          (in[0] * alpha + 127) / 255, (in[1] * alpha + 127) / 255, (in[2] * alpha + 127) / 255);
    }
    reducer.Put(0, y, row.data(), width);
  }
  reducer.Finish();
  source.width = width;
  source.height = height;
  if (request.corner) FillCorner(reducer.Kept(), upright, width, height, source.corner);
  if (request.whole) {
    source.sampleWidth = reducer.ReducedWidth();
    source.sampleHeight = reducer.ReducedHeight();
    source.samples = std::move(reducer.Reduced());
  } else {
    // Emptied so that a reused `source` does not keep an earlier picture's samples.
    source.sampleWidth = 0;
    source.sampleHeight = 0;
    source.samples.clear();
  }
  source.emptyFile = false;
  source.warning.clear();
  return true;
}

}  // namespace duoframe
