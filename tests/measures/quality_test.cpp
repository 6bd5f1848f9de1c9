/*
 * Checks frame blending, the quality figures and the gamut floor on synthetic pictures whose
 * results can be worked out by hand. MeasureQuality takes the source first and then the two frames
 * shown in turn. The difference figures compare the source with the blend of those frames, while
 * flicker compares the frames with each other. Grey 188 recurs because it is the blend of black
 * and white in linear light.
 */
#include <gtest/gtest.h>

#include <memory>

#include "duoframe/color.h"
#include "duoframe/display.h"
#include "duoframe/measures.h"

namespace duoframe {
namespace {

// The picture lives on the heap and belongs to the caller. A temporary written as *Uniform(...) in
// an argument lasts until the full expression ends, so the callee may read it but must not keep a
// reference.
std::unique_ptr<Picture> Uniform(PixelWord color) {
  auto picture = std::make_unique<Picture>();
  picture->fill(color);
  return picture;
}

TEST(BlendFramesTest, AveragesInLinearLight) {
  auto blend = std::make_unique<Picture>();
  BlendFrames(*Uniform(0xFFFFFF), *Uniform(0x000000), *blend);
  EXPECT_EQ((*blend)[0], MakePixel(188, 188, 188));  // 255 * E(0.5) = 187.52
  // Red's linear red channel is about 0.2502, so the mean with white is 0.6251, which encodes to
  // 207.
  BlendFrames(*Uniform(StandardColor(C64Color::kRed)), *Uniform(0xFFFFFF), *blend);
  EXPECT_EQ((*blend)[1234], MakePixel(207, 192, 191));
  // Blending a colour with itself must give back the same word, so the trip to linear light and
  // back may not drift. Index 63999 is the last pixel.
  const PixelWord cyan = StandardColor(C64Color::kCyan);
  BlendFrames(*Uniform(cyan), *Uniform(cyan), *blend);
  EXPECT_EQ((*blend)[63999], cyan);
}

TEST(MeasureQualityTest, IdenticalPicturesDifferByNothing) {
  auto picture = std::make_unique<Picture>();
  // Since 7 and 16 share no factor, any 16 neighbours in a row cover the whole palette. The i /
  // 320 term shifts each row by one entry; without it all rows would be equal, as 320 * 7 is a
  // multiple of 16.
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
  // Pixels come in pairs, two black and two white, and each row starts one step later in that
  // cycle. Half of every row is white, so the mean is 188 in linear light.
  for (int i = 0; i < kPixelCount; ++i) (*grain)[i] = ((i + i / 320) / 2) % 2 ? 0xFFFFFF : 0;
  auto grey = Uniform(MakePixel(188, 188, 188));
  const QualityFigures figures = MeasureQuality(*grey, *grain, *grain);
  EXPECT_LT(figures.perceivedDifference, 25.0);
  EXPECT_GT(figures.pixelDifference, 40.0);
  EXPECT_LT(figures.lightnessSimilarity, 0.9);
  // The control: the same grey without grain reaches the ideal values.
  const QualityFigures smooth = MeasureQuality(*grey, *grey, *grey);
  EXPECT_NEAR(smooth.lightnessSimilarity, 1.0, 1e-4);
  EXPECT_NEAR(smooth.pixelDifference, 0.0, 1e-3);
}

TEST(MeasureQualityTest, PixelDifferenceOfUniformPicturesIsTheirCiede2000) {
  const auto red = Uniform(StandardColor(C64Color::kRed)), white = Uniform(0xFFFFFF);
  // The linear values are rounded to four places, hence the wide tolerance of 0.05 below.
  const Lab x = LinearToLab(0.2502f, 0.0513f, 0.0368f);  // the red's linear light
  const Lab y = LinearToLab(1.0f, 1.0f, 1.0f);
  EXPECT_NEAR(MeasureQuality(*red, *white, *white).pixelDifference, Ciede2000(x, y), 0.05);
}

TEST(MeasureQualityTest, FlickerOfUniformFramesIsTheirLuminanceDifference) {
  // Y of sRGB 128 is 21.586; white 100, black 0.
  auto scratch = MakeQualityScratch();
  // The calls below share one scratch, so no result may depend on what an earlier call left in it.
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
      // White covers rows 0 to 3, rows 196 to 199 and columns 0 to 19, leaving 300 by 192 matching
      // pixels. Any border pixel that counted would lift the difference above zero.
      if (y < 4 || y > 195 || x < 20) (*frame)[y * 320 + x] = 0xFFFFFF;
    }
  }
  const QualityFigures figures = MeasureQuality(*source, *frame, *frame);
  EXPECT_NEAR(figures.perceivedDifference, 0.0, 1e-3);
}

TEST(GamutFloorTest, ZeroForMixesOfThePaletteAndPositiveOutside) {
  const Palette palette = kStandardPalette;
  // A single palette entry is the simplest mix, and 188 grey is black and white in equal parts.
  EXPECT_NEAR(GamutFloor(*Uniform(palette[6]), palette), 0.0, 1e-3);
  EXPECT_NEAR(GamutFloor(*Uniform(MakePixel(188, 188, 188)), palette), 0.0, 1e-3);
  // Pure blue lies far outside the C64's colours; pure white is one of them.
  EXPECT_GT(GamutFloor(*Uniform(0x0000FF), palette), 10.0);
  EXPECT_NEAR(GamutFloor(*Uniform(0xFFFFFF), palette), 0.0, 1e-3);
}

}  // namespace
}  // namespace duoframe
