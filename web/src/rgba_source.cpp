/*
 * Turns decoded RGBA rows into a SourcePicture in one pass from the top. Each row is flattened
 * onto black in a reused buffer, which then feeds both the samples and the full-size corner. When
 * the plan's box is one pixel each way, the samples are widened directly and the reducer is given
 * no rows.
 */
#include "rgba_source.h"

#include <algorithm>
#include <vector>

#include "box_reducer.h"
#include "load_policy.h"

namespace duoframe {
namespace {

// A colour channel over black at opacity `alpha`, rounded down as the
// picture reader flattens 8-bit pictures.
std::uint8_t OverBlack(unsigned channel, unsigned alpha) {
  // Integer division drops the fraction: 200 at alpha 128 is 25600 / 255, giving 100. Alpha 255
  // keeps the channel exactly.
  return static_cast<std::uint8_t>(channel * alpha / 255u);
}

void FlattenRow(const std::uint8_t* rgba, int count, PixelWord* row) {
  for (int x = 0; x < count; ++x, rgba += 4)
    row[x] = MakePixel(OverBlack(rgba[0], rgba[3]), OverBlack(rgba[1], rgba[3]),
                       OverBlack(rgba[2], rgba[3]));
}

}  // namespace

bool SourceFromRgba(const std::uint8_t* rgba, int width, int height, SourcePicture& picture,
                    std::string& error) {
  if (width <= 0 || height <= 0 || rgba == nullptr) {
    error = "Cannot read picture: it has no pixels";
    return false;
  }
  // Widened before multiplying, as 65536 x 65536 would overflow an int.
  if (static_cast<std::int64_t>(width) * height > kMaxSourcePixels) {
    error = PixelLimitMessage(width, height, kMaxSourcePixels);
    return false;
  }
  const LoadPlan plan = PlanLoad(width, height, PictureKind::kOther);
  const bool whole = plan.boxAcross == 1 && plan.boxDown == 1;  // kept as it is
  BoxReducer reducer(width, height, plan.boxAcross, plan.boxDown, {}, !whole);
  std::vector<std::uint16_t> samples;
  if (whole) samples.resize(static_cast<std::size_t>(width) * height * 3);
  std::vector<PixelWord> row(static_cast<std::size_t>(width));
  // White goes in first, since the loop overwrites only the part the picture covers.
  picture.corner.fill(0x00FFFFFF);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    FlattenRow(rgba + y * stride, width, row.data());
    if (whole) {
      // 8 to 16 bits as the reader widens them; a block of one pixel is its
      // own average.
      std::uint16_t* out = samples.data() + static_cast<std::size_t>(y) * width * 3;
      // Times 257 repeats the byte in both halves: 128 becomes 32896 and 255 becomes 65535, the
      // full range.
      for (const PixelWord p : row) {
        *out++ = static_cast<std::uint16_t>(RedOf(p) * 257);
        *out++ = static_cast<std::uint16_t>(GreenOf(p) * 257);
        *out++ = static_cast<std::uint16_t>(BlueOf(p) * 257);
      }
    } else {
      reducer.Put(0, y, row.data(), width);
    }
    // Corner rows lie kPictureWidth apart whatever the picture's width, so a narrower one leaves
    // the rest of each row white.
    if (y < kPictureHeight)
      std::copy_n(row.begin(), std::min(width, kPictureWidth),
                  picture.corner.begin() + y * kPictureWidth);
  }
  reducer.Finish();
  picture.width = width;
  picture.height = height;
  picture.sampleWidth = whole ? width : reducer.ReducedWidth();
  picture.sampleHeight = whole ? height : reducer.ReducedHeight();
  picture.samples = whole ? std::move(samples) : std::move(reducer.Reduced());
  picture.emptyFile = false;
  picture.warning.clear();
  return true;
}

}  // namespace duoframe
