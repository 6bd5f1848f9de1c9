/*
 * Averages a picture into blocks as runs of pixels arrive, and copies one rectangle out at full
 * size on the way. The pixel-word Put widens its input and passes it to the 16-bit Put, which
 * clips the run, offers it to Keep and adds it to the current band's sums. Entering another band
 * writes out the previous one, so returning to a flushed band would overwrite its averages. Finish
 * must follow the last run, since nothing else flushes the final band.
 */
#include "box_reducer.h"

#include <algorithm>

namespace duoframe {
namespace {

constexpr std::uint16_t kWhite16 = 65535;

}  // namespace

BoxReducer::BoxReducer(int width, int height, int boxAcross, int boxDown, Rectangle keep,
                       bool reduce)
    : width_(width),
      height_(height),
      boxAcross_(std::max(boxAcross, 1)),
      boxDown_(std::max(boxDown, 1)),
      keep_(keep),
      reduce_(reduce && width > 0 && height > 0) {
  if (reduce_) {
    // Rounding up gives a partial block at the edge its own output: 10 pixels in blocks of 4 make
    // (10 + 3) / 4 = 3.
    reducedWidth_ = (width_ + boxAcross_ - 1) / boxAcross_;
    reducedHeight_ = (height_ + boxDown_ - 1) / boxDown_;
    sums_.assign(static_cast<std::size_t>(reducedWidth_) * 3, 0);
    counts_.assign(static_cast<std::size_t>(reducedWidth_), 0);
    reduced_.assign(static_cast<std::size_t>(reducedWidth_) * reducedHeight_ * 3, kWhite16);
  }
  kept_.assign(static_cast<std::size_t>(keep_.width) * keep_.height * 3, kWhite16);
}

void BoxReducer::Keep(int x, int y, const std::uint16_t* rgb, int count) {
  if (y < keep_.top || y >= keep_.top + keep_.height) return;
  const int from = std::max(x, keep_.left);
  const int to = std::min(x + count, keep_.left + keep_.width);
  if (from >= to) return;
  std::copy(rgb + static_cast<std::size_t>(from - x) * 3, rgb + static_cast<std::size_t>(to - x) * 3,
            kept_.data() + (static_cast<std::size_t>(y - keep_.top) * keep_.width +
                            (from - keep_.left)) * 3);
}

void BoxReducer::Put(int x, int y, const std::uint16_t* rgb, int count) {
  if (y < 0 || y >= height_ || x < 0 || count <= 0) return;
  count = std::min(count, width_ - x);
  if (count <= 0) return;
  Keep(x, y, rgb, count);
  if (!reduce_) return;
  EnterBand(y / boxDown_);
  int block = x / boxAcross_;
  // With blocks of 4, a run from x = 5 starts in block 1 with 3 pixels left.
  int left = boxAcross_ - x % boxAcross_;  // pixels left in this block
  std::uint64_t* sum = sums_.data() + static_cast<std::size_t>(block) * 3;
  std::uint64_t r = 0, g = 0, b = 0;
  int n = 0;
  for (int i = 0; i < count; ++i, rgb += 3) {
    r += rgb[0];
    g += rgb[1];
    b += rgb[2];
    ++n;
    // Totals are also stored when the run ends inside a block, so a later run can add the rest.
    if (--left == 0 || i + 1 == count) {
      sum[0] += r;
      sum[1] += g;
      sum[2] += b;
      counts_[static_cast<std::size_t>(block)] += static_cast<std::uint32_t>(n);
      r = g = b = 0;
      n = 0;
      ++block;
      sum += 3;
      left = boxAcross_;
    }
  }
}

void BoxReducer::Put(int x, int y, const PixelWord* pixels, int count) {
  constexpr int kRun = 4096;
  for (int done = 0; done < count; done += kRun) {
    const int n = std::min(kRun, count - done);
    wide_.resize(static_cast<std::size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
      const PixelWord p = pixels[done + i];
      // Multiplying by 257 maps 0..255 exactly onto 0..65535.
      wide_[static_cast<std::size_t>(i) * 3] = static_cast<std::uint16_t>(RedOf(p) * 257);
      wide_[static_cast<std::size_t>(i) * 3 + 1] = static_cast<std::uint16_t>(GreenOf(p) * 257);
      wide_[static_cast<std::size_t>(i) * 3 + 2] = static_cast<std::uint16_t>(BlueOf(p) * 257);
    }
    Put(x + done, y, wide_.data(), n);
  }
}

void BoxReducer::EnterBand(int band) {
  if (band == band_) return;
  FlushBand();
  band_ = band;
}

void BoxReducer::FlushBand() {
  // No band is pending, so a repeated Finish changes nothing.
  if (band_ < 0) return;
  const std::uint64_t rows =
      static_cast<std::uint64_t>(std::min(height_, (band_ + 1) * boxDown_) - band_ * boxDown_);
  std::uint16_t* out = reduced_.data() + static_cast<std::size_t>(band_) * reducedWidth_ * 3;
  for (int block = 0; block < reducedWidth_; ++block) {
    // Edge blocks are divided by their real size: at width 10 with blocks of 4, block 2 has 10 - 8
    // = 2 columns.
    const std::uint64_t columns = static_cast<std::uint64_t>(
        std::min(width_, (block + 1) * boxAcross_) - block * boxAcross_);
    const std::uint64_t area = columns * rows;
    const std::uint64_t white = (area - counts_[static_cast<std::size_t>(block)]) * kWhite16;
    for (int c = 0; c < 3; ++c) {
      // A block of 8 pixels with 6 delivered gets 2 * 65535 added here; adding half the area below
      // then rounds the division to nearest.
      const std::uint64_t sum = sums_[static_cast<std::size_t>(block) * 3 + c] + white;
      out[static_cast<std::size_t>(block) * 3 + c] =
          static_cast<std::uint16_t>((sum + area / 2) / area);
    }
  }
  std::fill(sums_.begin(), sums_.end(), 0);
  std::fill(counts_.begin(), counts_.end(), 0);
  band_ = -1;
}

void BoxReducer::Finish() {
  if (reduce_) FlushBand();
}

}  // namespace duoframe
