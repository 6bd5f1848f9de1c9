// The one load policy: what every reader keeps of a picture of a given shape.

#include "load_policy.h"

#include <gtest/gtest.h>

namespace duoframe {
namespace {

struct Planned {
  int width;
  int height;
  PictureKind kind;
  LoadPlan plan;
};

TEST(LoadPolicy, ReducesToTwiceTheFramedSizeAndNoFurtherThanTheBounds) {
  using enum PictureKind;
  const Planned table[] = {
      // Screen-sized and smaller: kept as they are.
      {320, 200, kBmp, {1, 1, 1, false}},
      {1, 1, kOther, {1, 1, 1, false}},
      // A photo: the decoder reduces by 8, the first scans of a progressive
      // one suffice; a BMP is box-averaged to as much.
      {6000, 4000, kJpeg, {8, 8, 8, false}},
      {6000, 4000, kProgressiveJpeg, {8, 8, 8, true}},
      {6000, 4000, kBmp, {7, 7, 1, false}},
      {3200, 2000, kJpeg, {4, 4, 4, false}},
      // Shapes far from the screen's: no more than 16384 samples a side.
      {1, 200'000'000, kBmp, {1, 12208, 1, false}},
      {200'000'000, 1, kOther, {12208, 1, 1, false}},
      {14142, 14142, kProgressiveJpeg, {16, 16, 8, false}},
      // Nor more than eight million in all; the longer side gives them up.
      {1000, 100'000, kBmp, {1, 13, 1, false}},
  };
  for (const Planned& row : table) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    const LoadPlan plan = PlanLoad(row.width, row.height, row.kind);
    EXPECT_EQ(plan.boxAcross, row.plan.boxAcross);
    EXPECT_EQ(plan.boxDown, row.plan.boxDown);
    EXPECT_EQ(plan.decoderShrink, row.plan.decoderShrink);
    EXPECT_EQ(plan.firstScans, row.plan.firstScans);
    const std::int64_t samples =
        static_cast<std::int64_t>((row.width + plan.boxAcross - 1) / plan.boxAcross) *
        ((row.height + plan.boxDown - 1) / plan.boxDown);
    EXPECT_LE(samples, kMaxWholeSamples);
  }
}

}  // namespace
}  // namespace duoframe
