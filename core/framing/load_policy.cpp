#include "load_policy.h"

#include <algorithm>
#include <cmath>

#include "duoframe/source_picture.h"

namespace duoframe {
namespace {

// The smallest factor that brings `size` samples to at most `limit`.
int FactorFor(std::int64_t size, std::int64_t limit) {
  return static_cast<int>(std::max<std::int64_t>(1, (size + limit - 1) / limit));
}

int Reduced(int size, int factor) {
  return (size + factor - 1) / factor;
}

}  // namespace

LoadPlan PlanLoad(int width, int height, PictureKind kind) {
  LoadPlan plan;
  if (width <= 0 || height <= 0) return plan;
  const double reduction = LargestReduction(width, height);
  // The decoder reduces a JPEG by a power of two up to 8, and the box
  // average follows while at least twice the needed size is left.
  if (kind == PictureKind::kJpeg || kind == PictureKind::kProgressiveJpeg)
    plan.decoderShrink = reduction >= 8 ? 8 : reduction >= 4 ? 4 : reduction >= 2 ? 2 : 1;
  const int box = std::max(1, static_cast<int>(std::floor(reduction / plan.decoderShrink / 2)));
  plan.firstScans = kind == PictureKind::kProgressiveJpeg && plan.decoderShrink == 8 && box == 1;
  plan.boxAcross = plan.decoderShrink * box;
  plan.boxDown = plan.boxAcross;
  // Shapes far from the screen's keep no more samples than the bounds allow.
  plan.boxAcross = std::max(plan.boxAcross, FactorFor(width, kMaxSampleSide));
  plan.boxDown = std::max(plan.boxDown, FactorFor(height, kMaxSampleSide));
  const std::int64_t samples =
      static_cast<std::int64_t>(Reduced(width, plan.boxAcross)) * Reduced(height, plan.boxDown);
  if (samples > kMaxWholeSamples) {
    // The longer side gives up samples first.
    if (Reduced(width, plan.boxAcross) >= Reduced(height, plan.boxDown)) {
      plan.boxAcross = FactorFor(width, kMaxWholeSamples / Reduced(height, plan.boxDown));
    } else {
      plan.boxDown = FactorFor(height, kMaxWholeSamples / Reduced(width, plan.boxAcross));
    }
  }
  // The decoder's reduction divides the totals, or is not used.
  if (plan.boxAcross % plan.decoderShrink != 0 || plan.boxDown % plan.decoderShrink != 0) {
    plan.decoderShrink = 1;
    plan.firstScans = false;
  }
  if (plan.firstScans && (plan.boxAcross != 8 || plan.boxDown != 8)) plan.firstScans = false;
  return plan;
}

}  // namespace duoframe
