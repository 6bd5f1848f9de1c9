#pragma once
// Reduces a picture while it is being decoded: pixels arrive a run at a time,
// rows in either order (top to bottom or bottom to top, never back), and are
// summed into blocks of boxAcross x boxDown; a band of blocks is complete, and
// written out, once the rows leave it. A pixel never delivered counts as
// white. The memory is one band of sums and the reduced picture, whatever
// the picture's size. A rectangle of the picture (the top-left corner) can be
// kept at full size on the way.

#include <cstdint>
#include <vector>

#include "duoframe/picture.h"

namespace duoframe {

struct Rectangle {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class BoxReducer {
 public:
  // A picture width x height (stored, as decoded), reduced by the factors;
  // `keep` is kept at full size (empty: nothing). `reduce` false keeps only
  // that rectangle.
  BoxReducer(int width, int height, int boxAcross, int boxDown, Rectangle keep, bool reduce);

  // `count` pixels of row y from column x on, 16-bit red, green, blue.
  void Put(int x, int y, const std::uint16_t* rgb, int count);
  // The same for 8-bit pixel words.
  void Put(int x, int y, const PixelWord* pixels, int count);

  // Completes the last band. The reduced picture is reducedWidth x
  // reducedHeight, red, green, blue per pixel, 16 bits; the kept rectangle
  // keep.width x keep.height the same.
  void Finish();
  int ReducedWidth() const { return reducedWidth_; }
  int ReducedHeight() const { return reducedHeight_; }
  std::vector<std::uint16_t>& Reduced() { return reduced_; }
  std::vector<std::uint16_t>& Kept() { return kept_; }

 private:
  void EnterBand(int band);
  void FlushBand();
  void Keep(int x, int y, const std::uint16_t* rgb, int count);

  int width_;
  int height_;
  int boxAcross_;
  int boxDown_;
  Rectangle keep_;
  bool reduce_;
  int reducedWidth_ = 0;
  int reducedHeight_ = 0;
  int band_ = -1;
  std::vector<std::uint64_t> sums_;    // one band, three per block
  std::vector<std::uint32_t> counts_;  // pixels delivered per block
  std::vector<std::uint16_t> reduced_;
  std::vector<std::uint16_t> kept_;
  std::vector<std::uint16_t> wide_;  // a run of pixel words widened
};

}  // namespace duoframe
