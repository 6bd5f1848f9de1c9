#pragma once
// How much a load reduces a picture, decided in one place for every reader.
//
// The whole picture is kept at a size from which every scaled framing can be
// drawn: reduced by a whole factor per axis while it is read, never below
// twice the size Fill draws it at (the largest of the framings), and never
// above kMaxSampleSide samples on an axis or kMaxWholeSamples in all, so that
// pictures of any shape under the pixel limit cost memory and time in
// proportion to what is shown, not to what they claim. A JPEG may be reduced
// by its decoder first (by 2, 4 or 8), a large progressive one read from its
// first scans; the rest of the reduction is a box average of whole blocks.

#include <cstdint>

namespace duoframe {

inline constexpr int kMaxSampleSide = 16384;
inline constexpr std::int64_t kMaxWholeSamples = 8'000'000;

enum class PictureKind { kBmp, kJpeg, kProgressiveJpeg, kOther };

struct LoadPlan {
  int boxAcross = 1;      // total reduction across (decoder times box), upright
  int boxDown = 1;        // total reduction down, upright
  int decoderShrink = 1;  // 1, 2, 4 or 8: a JPEG reduced by its decoder
  bool firstScans = false;  // a progressive JPEG read at an eighth from its first scans
};

// The plan for a picture of this upright size and kind.
LoadPlan PlanLoad(int width, int height, PictureKind kind);

}  // namespace duoframe

namespace duoframe {

// A progressive JPEG is decoded into a buffer of the whole picture's
// coefficients before any pixel comes out; one that needs more is refused.
inline constexpr std::uint64_t kMaxJpegCoefficientBytes = std::uint64_t{256} << 20;

}  // namespace duoframe
