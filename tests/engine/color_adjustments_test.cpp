/*
 * Checks AdjustColors one setting at a time, mostly on pictures of a single colour. Adjusted fills
 * a picture, adjusts it in place and returns the resulting colour, which the tests compare by Sum
 * for lightness and Spread for distance from grey. Exact bytes are expected where the arithmetic
 * is known, and a direction or a margin elsewhere.
 */
#include "duoframe/color_adjustments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace duoframe {
namespace {

std::unique_ptr<Picture> RandomPicture() {
  auto p = std::make_unique<Picture>();
  std::mt19937 random(19);
  // The generator yields 32 bits; the mask clears the top byte, leaving three 8-bit channels. The
  // fixed seed repeats the same picture on each run.
  for (auto& w : *p) w = random() & 0xFFFFFFu;
  return p;
}

TEST(ColorAdjustments, NeutralSettingsChangeNothing) {
  const auto source = RandomPicture();
  auto result = std::make_unique<Picture>();
  ASSERT_TRUE(ColorAdjustments{}.IsNeutral());
  AdjustColors(*source, ColorAdjustments{}, *result);
  EXPECT_EQ(*result, *source);
  AdjustColors(*result, ColorAdjustments{}, *result);  // in place
  EXPECT_EQ(*result, *source);
}

// A picture of one colour, adjusted.
PixelWord Adjusted(PixelWord color, const ColorAdjustments& a) {
  auto p = std::make_unique<Picture>();
  p->fill(color);
  AdjustColors(*p, a, *p);
  // The result must not depend on a pixel's position, otherwise returning the first pixel would
  // not stand for the picture.
  EXPECT_TRUE(std::all_of(p->begin(), p->end(), [&](PixelWord w) { return w == (*p)[0]; }));
  return (*p)[0];
}

int Sum(PixelWord w) {
  return RedOf(w) + GreenOf(w) + BlueOf(w);
}
int Spread(PixelWord w) {
  return std::max({RedOf(w), GreenOf(w), BlueOf(w)}) - std::min({RedOf(w), GreenOf(w), BlueOf(w)});
}

// Every channel of kDark is below 128 and every channel of kLight above it, so contrast must move
// their sums in opposite directions. The sums are 128, 318 and 568.
constexpr PixelWord kDark = 0x402818, kMid = 0x8A6A4A, kLight = 0xD0C0A8;

TEST(ColorAdjustments, BrightnessScalesLightKeepingBlack) {
  EXPECT_GT(Sum(Adjusted(kMid, {.brightness = 40})), Sum(kMid) + 60);
  EXPECT_LT(Sum(Adjusted(kMid, {.brightness = -40})), Sum(kMid) - 60);
  EXPECT_EQ(Adjusted(0x000000, {.brightness = 100}), 0x000000u);
  // The lowest channel, 168, is about 39 % light, so reaching white takes a factor of about 2.5
  // and clipping at the top.
  EXPECT_EQ(Adjusted(kLight, {.brightness = 100}), 0xFFFFFFu);
  // Light, not the sRGB value, is scaled: +50 doubles it (one stop), so a
  // byte of 128 (21.6 % light) goes to 43.2 % light, byte 176.
  EXPECT_EQ(Adjusted(0x808080, {.brightness = 50}), 0xB0B0B0u);
}

TEST(ColorAdjustments, ContrastSpreadsOrGathersAboutMidGrey) {
  EXPECT_LT(Sum(Adjusted(kDark, {.contrast = 50})), Sum(kDark));
  EXPECT_GT(Sum(Adjusted(kLight, {.contrast = 50})), Sum(kLight));
  EXPECT_GT(Sum(Adjusted(kDark, {.contrast = -50})), Sum(kDark));
  EXPECT_LT(Sum(Adjusted(kLight, {.contrast = -50})), Sum(kLight));
  const PixelWord flat = Adjusted(kDark, {.contrast = -100});
  // At -100 the source colour no longer matters: dark and light meet in one grey.
  EXPECT_EQ(flat, Adjusted(kLight, {.contrast = -100}));
  EXPECT_EQ(Spread(flat), 0);
  EXPECT_NEAR(RedOf(flat), 128, 1);
}

TEST(ColorAdjustments, SaturationMovesTowardOrAwayFromGreyOfTheSameLuminance) {
  const PixelWord grey = Adjusted(kMid, {.saturation = -100});
  EXPECT_EQ(Spread(grey), 0);
  // Rec. 709 luminance of 8A6A4A in linear light is 16.2 %: byte 112.
  EXPECT_NEAR(RedOf(grey), 112, 1);
  EXPECT_LT(Spread(Adjusted(kMid, {.saturation = -50})), Spread(kMid));
  EXPECT_GT(Spread(Adjusted(kMid, {.saturation = 50})), Spread(kMid));
  EXPECT_EQ(Adjusted(0x808080, {.saturation = 100}), 0x808080u);
}

TEST(ColorAdjustments, GammaBendsMiddleTonesKeepingTheEnds) {
  EXPECT_GT(Sum(Adjusted(kMid, {.gamma = 2.0})), Sum(kMid) + 60);
  EXPECT_LT(Sum(Adjusted(kMid, {.gamma = 0.5})), Sum(kMid) - 60);
  for (double g : {0.2, 5.0}) {
    // 0 and 1 stay themselves under any positive power, so black and white hold at strong bends
    // either way.
    EXPECT_EQ(Adjusted(0x000000, {.gamma = g}), 0x000000u);
    EXPECT_EQ(Adjusted(0xFFFFFF, {.gamma = g}), 0xFFFFFFu);
  }
  // v^(1/2): byte 64 (0.251) becomes 0.501, byte 128.
  EXPECT_EQ(Adjusted(0x404040, {.gamma = 2.0}), 0x808080u);
}

TEST(ColorAdjustments, OutOfRangeValuesActLikeTheNearestEnd) {
  EXPECT_EQ(Adjusted(kMid, {.gamma = 0.0}), Adjusted(kMid, {.gamma = kMinGamma}));
  // NaN compares false with everything, so a plain clamp would let it through; it has to end at
  // the minimum.
  EXPECT_EQ(Adjusted(kMid, {.gamma = std::nan("")}), Adjusted(kMid, {.gamma = kMinGamma}));
  EXPECT_EQ(Adjusted(kMid, {.contrast = 500}), Adjusted(kMid, {.contrast = 100}));
}

}  // namespace
}  // namespace duoframe
