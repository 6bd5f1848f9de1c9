#include <gtest/gtest.h>

#include <memory>

#include "color_math.h"
#include "duoframe/display.h"

namespace duoframe {
namespace {

std::unique_ptr<Picture> Uniform(PixelWord color) {
  auto picture = std::make_unique<Picture>();
  picture->fill(color);
  return picture;
}

// Pairs from Sharma, Wu and Dalal, "The CIEDE2000 Color-Difference Formula:
// Implementation Notes, Supplementary Test Data, and Mathematical
// Observations" (2005): hue wrap-around, the mean hue near 0/360 degrees,
// grey against colour, large differences.
TEST(Ciede2000Test, MatchesPublishedPairs) {
  struct Pair {
    detail::Lab x, y;
    float difference;
  };
  const Pair pairs[] = {
      {{50.0f, 2.6772f, -79.7751f}, {50.0f, 0.0f, -82.7485f}, 2.0425f},             // pair 1
      {{50.0f, -1.3802f, -84.2814f}, {50.0f, 0.0f, -82.7485f}, 1.0000f},            // pair 5
      {{50.0f, 0.0f, 0.0f}, {50.0f, -1.0f, 2.0f}, 2.3669f},                         // pair 8
      {{50.0f, 2.49f, -0.001f}, {50.0f, -2.49f, 0.0011f}, 7.2195f},                 // pair 14
      {{50.0f, 2.5f, 0.0f}, {73.0f, 25.0f, -18.0f}, 27.1492f},                      // pair 17
      {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644f},  // pair 25
      {{2.0776f, 0.0795f, -1.135f}, {0.9033f, -0.0636f, -0.5514f}, 0.9082f},        // pair 34
  };
  for (const Pair& p : pairs) {
    EXPECT_NEAR(detail::Ciede2000(p.x, p.y), p.difference, 2e-4f) << p.difference;
    EXPECT_NEAR(detail::Ciede2000(p.y, p.x), p.difference, 2e-4f) << p.difference;
  }
}

TEST(BlendFramesTest, AveragesInLinearLight) {
  auto blend = std::make_unique<Picture>();
  BlendFrames(*Uniform(0xFFFFFF), *Uniform(0x000000), *blend);
  EXPECT_EQ((*blend)[0], MakePixel(188, 188, 188));  // 255 * E(0.5) = 187.52
  BlendFrames(*Uniform(MakePixel(137, 64, 54)), *Uniform(0xFFFFFF), *blend);
  EXPECT_EQ((*blend)[1234], MakePixel(207, 192, 191));
  BlendFrames(*Uniform(0x7ABFC7), *Uniform(0x7ABFC7), *blend);
  EXPECT_EQ((*blend)[63999], 0x7ABFC7u);
}

TEST(MeasureQualityTest, IdenticalPicturesDifferByNothing) {
  auto picture = std::make_unique<Picture>();
  for (int i = 0; i < kPixelCount; ++i) picture->at(i) = kStandardPalette[(i * 7 + i / 320) % 16];
  const QualityFigures figures = MeasureQuality(*picture, *picture, *picture);
  EXPECT_NEAR(figures.perceivedDifference, 0.0, 1e-3);
  EXPECT_NEAR(figures.flicker, 0.0, 1e-4);
  EXPECT_NEAR(figures.lightnessSimilarity, 1.0, 1e-4);
  EXPECT_NEAR(figures.pixelDifference, 0.0, 1e-3);
}

// Grain: a checkerboard of black and white frames blends, blurred, to nearly
// the grey of its mean, but pixel by pixel it is far from it, and its
// lightness carries structure that the grey source has not.
TEST(MeasureQualityTest, GrainLowersSimilarityAndRaisesThePixelDifference) {
  auto grain = std::make_unique<Picture>();
  for (int i = 0; i < kPixelCount; ++i) (*grain)[i] = ((i + i / 320) / 2) % 2 ? 0xFFFFFF : 0;
  auto grey = Uniform(MakePixel(188, 188, 188));
  const QualityFigures figures = MeasureQuality(*grey, *grain, *grain);
  EXPECT_LT(figures.perceivedDifference, 25.0);
  EXPECT_GT(figures.pixelDifference, 40.0);
  EXPECT_LT(figures.lightnessSimilarity, 0.9);
  const QualityFigures smooth = MeasureQuality(*grey, *grey, *grey);
  EXPECT_NEAR(smooth.lightnessSimilarity, 1.0, 1e-4);
  EXPECT_NEAR(smooth.pixelDifference, 0.0, 1e-3);
}

TEST(MeasureQualityTest, PixelDifferenceOfUniformPicturesIsTheirCiede2000) {
  const auto red = Uniform(MakePixel(137, 64, 54)), white = Uniform(0xFFFFFF);
  const detail::Lab x = detail::LinearToLab(0.2502f, 0.0513f, 0.0368f);  // sRGB 137, 64, 54
  const detail::Lab y = detail::LinearToLab(1.0f, 1.0f, 1.0f);
  EXPECT_NEAR(MeasureQuality(*red, *white, *white).pixelDifference, detail::Ciede2000(x, y), 0.05);
}

TEST(MeasureQualityTest, FlickerOfUniformFramesIsTheirLuminanceDifference) {
  // Y of sRGB 128 is 21.586; white 100, black 0.
  auto scratch = MakeQualityScratch();
  const auto white = Uniform(0xFFFFFF), grey = Uniform(0x808080), black = Uniform(0);
  EXPECT_NEAR(MeasureQuality(*grey, *white, *black, *scratch).flicker, 100.0, 1e-3);
  EXPECT_NEAR(MeasureQuality(*grey, *grey, *white, *scratch).flicker, 100.0 - 21.586, 1e-3);
  // The blend of white and black is sRGB 188, not 128.
  EXPECT_GT(MeasureQuality(*grey, *white, *black, *scratch).perceivedDifference, 15.0);
  EXPECT_NEAR(MeasureQuality(*Uniform(MakePixel(188, 188, 188)), *white, *black, *scratch)
                  .perceivedDifference,
              0.0, 0.05);
}

TEST(MeasureQualityTest, CountsOnlyTheAreaEveryFrameShowsInColor) {
  auto source = Uniform(0x808080), frame = Uniform(0x808080);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (y < 4 || y > 195 || x < 20) (*frame)[y * 320 + x] = 0xFFFFFF;
    }
  }
  const QualityFigures figures = MeasureQuality(*source, *frame, *frame);
  EXPECT_NEAR(figures.perceivedDifference, 0.0, 1e-3);
}

TEST(GamutFloorTest, ZeroForMixesOfThePaletteAndPositiveOutside) {
  const Palette palette = kStandardPalette;
  EXPECT_NEAR(GamutFloor(*Uniform(palette[6]), palette), 0.0, 1e-3);
  EXPECT_NEAR(GamutFloor(*Uniform(MakePixel(188, 188, 188)), palette), 0.0, 1e-3);
  // Pure blue lies far outside the C64's colours; pure white is one of them.
  EXPECT_GT(GamutFloor(*Uniform(0x0000FF), palette), 10.0);
  EXPECT_NEAR(GamutFloor(*Uniform(0xFFFFFF), palette), 0.0, 1e-3);
}

}  // namespace
}  // namespace duoframe
