// The quality figures: perceived difference, flicker, lightness similarity
// and pixel difference.

#include <algorithm>
#include <cmath>

#include "duoframe/color.h"
#include "duoframe/display.h"
#include "quality_area.h"

namespace duoframe {

using detail::kAreaSize;
using detail::Plane;

// `planes` cover the whole picture, the other planes sized here just the measured area.
// MeasureQuality overwrites them on each call, so one scratch must not serve two calls at once.
struct QualityScratch {
  std::array<Plane, 7> planes;  // source red, green, blue; blend red, green, blue; Y_A - Y_B
  std::array<Plane, 7> blurred;
  std::array<Plane, 6> lab;  // source L, a, b; blend L, a, b
  std::array<Plane, 6> unblurred;  // the planes' area without the blur
  Plane differences;
  std::vector<float> rows;
  detail::SimilarityScratch similarity;
  Picture blend{};
  QualityScratch() {
    for (auto& p : planes) p.resize(kPixelCount);
    for (auto& p : blurred) p.resize(kAreaSize);
    for (auto& p : lab) p.resize(kAreaSize);
    for (auto& p : unblurred) p.resize(kAreaSize);
    differences.resize(kAreaSize);
  }
};

// Defined here, where QualityScratch is complete: the header only declares it, and deleting
// through an incomplete type would not run its destructor properly.
void QualityScratchDeleter::operator()(QualityScratch* scratch) const {
  delete scratch;
}

QualityScratchPtr MakeQualityScratch() {
  return QualityScratchPtr(new QualityScratch);
}

QualityFigures MeasureQuality(const Picture& source, const Picture& frameA, const Picture& frameB) {
  // The temporary scratch lives until the end of the full expression, so the inner call can use it
  // throughout.
  return MeasureQuality(source, frameA, frameB, *MakeQualityScratch());
}

QualityFigures MeasureQuality(const Picture& source, const Picture& frameA, const Picture& frameB,
                              QualityScratch& scratch) {
  auto& p = scratch.planes;
  detail::DecodePicture(source, p[0].data(), p[1].data(), p[2].data());
  BlendFrames(frameA, frameB, scratch.blend);
  detail::DecodePicture(scratch.blend, p[3].data(), p[4].data(), p[5].data());
  const auto& decode = SrgbDecodeTable();
  const auto luminance = [&decode](PixelWord w) {
    return Luminance(decode[RedOf(w)], decode[GreenOf(w)], decode[BlueOf(w)]);
  };
  // The sign is kept until after the blur. As a Gaussian blur is linear, blurring the difference
  // equals subtracting two blurred luminances, with one plane instead of two; neighbours at +10
  // and -10 partly cancel, which they would not if fabs came first.
  for (int i = 0; i < kPixelCount; ++i) p[6][i] = luminance(frameA[i]) - luminance(frameB[i]);
  for (std::size_t c = 0; c < p.size(); ++c) {
    detail::BlurIntoArea(p[c].data(), scratch.rows, scratch.blurred[c].data());
  }

  const auto& b = scratch.blurred;
  auto& lab = scratch.lab;
  for (int c = 0; c < 6; c += 3) {
    LinearToLabPlanes(b[c].data(), b[c + 1].data(), b[c + 2].data(), lab[c].data(),
                      lab[c + 1].data(), lab[c + 2].data(), kAreaSize);
  }
  float* const differences = scratch.differences.data();
  Ciede2000Planes(lab[0].data(), lab[1].data(), lab[2].data(), lab[3].data(), lab[4].data(),
                  lab[5].data(), differences, kAreaSize);
  double difference = 0, flicker = 0;
  for (int i = 0; i < kAreaSize; ++i) {
    difference += differences[i];
    flicker += std::fabs(b[6][i]);
  }
  // Has to run before the unblurred pass below overwrites `lab`; planes 0 and 3 are the L* of
  // source and blend.
  const double similarity =
      detail::StructuralSimilarity(lab[0].data(), lab[3].data(), 100.0f, scratch.similarity);

  // The same comparison pixel by pixel, without the blur.
  auto& u = scratch.unblurred;
  // Six planes, not seven: flicker is taken from the blurred plane alone. `p` still holds the
  // values from before the blur, whose results went to scratch.blurred.
  for (int c = 0; c < 6; ++c) {
    for (int r = 0; r < detail::kAreaHeight; ++r) {
      // With row 8 and column 24 first in a picture 320 wide, r = 0 starts at 8 * 320 + 24 = 2584;
      // in `u` the rows follow each other without gaps.
      const float* in = p[c].data() + (kQualityFirstRow + r) * kPictureWidth + kQualityFirstColumn;
      std::copy_n(in, detail::kAreaWidth, u[c].data() + r * detail::kAreaWidth);
    }
  }
  for (int c = 0; c < 6; c += 3) {
    LinearToLabPlanes(u[c].data(), u[c + 1].data(), u[c + 2].data(), lab[c].data(),
                              lab[c + 1].data(), lab[c + 2].data(), kAreaSize);
  }
  Ciede2000Planes(lab[0].data(), lab[1].data(), lab[2].data(), lab[3].data(),
                          lab[4].data(), lab[5].data(), differences, kAreaSize);
  double pixelDifference = 0;
  for (int i = 0; i < kAreaSize; ++i) pixelDifference += differences[i];
  return {difference / kAreaSize, flicker / kAreaSize, similarity, pixelDifference / kAreaSize};
}

}  // namespace duoframe
