/*
 * Checks the colour arithmetic against known values and against itself. One table of colour pairs
 * serves two tests: the single-pair CIEDE2000 function must meet the published differences, and
 * the version for whole planes must then equal the single-pair function exactly. The sRGB, Lab and
 * luminance tests use round trips and greys with known results. The blur test runs on small planes
 * where the result follows directly from the filter taps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "duoframe/color.h"

namespace duoframe {
namespace {

// The 34 pairs of Sharma, Wu and Dalal, "The CIEDE2000 Color-Difference
// Formula: Implementation Notes, Supplementary Test Data, and Mathematical
// Observations" (2005), Table 1: hue wrap-around, the mean hue near 0/360
// degrees, grey against colour, large and small differences. Pair 14's hues
// lie exactly 180 degrees apart, where the formula jumps; in float the hue
// angles land on either side, so either side's value is right there.
struct SharmaPair {
  Lab x, y;
  float difference;
  // 0 means that the pair has no second value; only pair 14 sets one.
  float acrossTheJump = 0;
};
// Pairs 13 to 15 show the jump: as the second colour's a goes from 0.0009 over 0.0010 to 0.0011,
// the difference drops from 4.8045 to 4.7461. A wrong branch in the hue arithmetic shows up in
// such rows first.
constexpr SharmaPair kSharmaPairs[] = {
    {{50.0000f, 2.6772f, -79.7751f}, {50.0000f, 0.0000f, -82.7485f}, 2.0425f},
    {{50.0000f, 3.1571f, -77.2803f}, {50.0000f, 0.0000f, -82.7485f}, 2.8615f},
    {{50.0000f, 2.8361f, -74.0200f}, {50.0000f, 0.0000f, -82.7485f}, 3.4412f},
    {{50.0000f, -1.3802f, -84.2814f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000f},
    {{50.0000f, -1.1848f, -84.8006f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000f},
    {{50.0000f, -0.9009f, -85.5211f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000f},
    {{50.0000f, 0.0000f, 0.0000f}, {50.0000f, -1.0000f, 2.0000f}, 2.3669f},
    {{50.0000f, -1.0000f, 2.0000f}, {50.0000f, 0.0000f, 0.0000f}, 2.3669f},
    {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0009f}, 7.1792f},
    {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0010f}, 7.1792f},
    {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0011f}, 7.2195f},
    {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0012f}, 7.2195f},
    {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0009f, -2.4900f}, 4.8045f},
    {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0010f, -2.4900f}, 4.8045f, 4.7461f},
    {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0011f, -2.4900f}, 4.7461f},
    {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 0.0000f, -2.5000f}, 4.3065f},
    {{50.0000f, 2.5000f, 0.0000f}, {73.0000f, 25.0000f, -18.0000f}, 27.1492f},
    {{50.0000f, 2.5000f, 0.0000f}, {61.0000f, -5.0000f, 29.0000f}, 22.8977f},
    {{50.0000f, 2.5000f, 0.0000f}, {56.0000f, -27.0000f, -3.0000f}, 31.9030f},
    {{50.0000f, 2.5000f, 0.0000f}, {58.0000f, 24.0000f, 15.0000f}, 19.4535f},
    {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.1736f, 0.5854f}, 1.0000f},
    {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.2972f, 0.0000f}, 1.0000f},
    {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 1.8634f, 0.5757f}, 1.0000f},
    {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.2592f, 0.3350f}, 1.0000f},
    {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644f},
    {{63.0109f, -31.0961f, -5.8663f}, {62.8187f, -29.7946f, -4.0864f}, 1.2630f},
    {{61.2901f, 3.7196f, -5.3901f}, {61.4292f, 2.2480f, -4.9620f}, 1.8731f},
    {{35.0831f, -44.1164f, 3.7933f}, {35.0232f, -40.0716f, 1.5901f}, 1.8645f},
    {{22.7233f, 20.0904f, -46.6940f}, {23.0331f, 14.9730f, -42.5619f}, 2.0373f},
    {{36.4612f, 47.8580f, 18.3852f}, {36.2715f, 50.5065f, 21.2231f}, 1.4146f},
    {{90.8027f, -2.0831f, 1.4410f}, {91.1528f, -1.6435f, 0.0447f}, 1.4441f},
    {{90.9257f, -0.5406f, -0.9208f}, {88.6381f, -0.8985f, -0.7239f}, 1.5381f},
    {{6.7747f, -0.2908f, -2.4247f}, {5.8714f, -0.0985f, -2.2286f}, 0.6377f},
    {{2.0776f, 0.0795f, -1.1350f}, {0.9033f, -0.0636f, -0.5514f}, 0.9082f},
};

TEST(Ciede2000, MatchesThePublishedPairsBothWaysRound) {
  const auto matches = [](float value, const SharmaPair& p) {
    // The published values have four decimals, so rounding alone can put them off by 0.00005; the
    // rest of the 0.0002 leaves room for float arithmetic. The test for 0 keeps a result near zero
    // from passing on pairs that have no second value.
    return std::fabs(value - p.difference) < 2e-4f ||
           (p.acrossTheJump != 0 && std::fabs(value - p.acrossTheJump) < 2e-4f);
  };
  for (const SharmaPair& p : kSharmaPairs) {
    EXPECT_TRUE(matches(Ciede2000(p.x, p.y), p)) << Ciede2000(p.x, p.y) << " for " << p.difference;
    EXPECT_TRUE(matches(Ciede2000(p.y, p.x), p)) << Ciede2000(p.y, p.x) << " for " << p.difference;
  }
}

TEST(Ciede2000, PlanesGiveThePerColorResult) {
  // One array for each channel of each side, the layout that Ciede2000Planes reads.
  std::vector<float> l1, a1, b1, l2, a2, b2;
  for (const SharmaPair& p : kSharmaPairs) {
    l1.push_back(p.x.l), a1.push_back(p.x.a), b1.push_back(p.x.b);
    l2.push_back(p.y.l), a2.push_back(p.y.a), b2.push_back(p.y.b);
  }
  // Given its full size first, because the function writes through a plain pointer and cannot make
  // the vector grow.
  std::vector<float> difference(l1.size());
  Ciede2000Planes(l1.data(), a1.data(), b1.data(), l2.data(), a2.data(), b2.data(),
                  difference.data(), static_cast<int>(difference.size()));
  for (std::size_t i = 0; i < difference.size(); ++i) {
    // Exact equality, so both versions must round alike at each step. The 34 pairs are no multiple
    // of 4 or 8, so a loop that works in such groups must also get its last few values right.
    EXPECT_EQ(difference[i], Ciede2000(kSharmaPairs[i].x, kSharmaPairs[i].y)) << i;
  }
}

TEST(Srgb, DecodesAndEncodesEveryByteBackToItself) {
  for (int v = 0; v < 256; ++v) {
    // Decoding must keep neighbouring bytes far enough apart in float that encoding finds each one
    // again, in the dark values too.
    EXPECT_EQ(SrgbEncode8(SrgbDecodeTable()[v]), v);
    EXPECT_FLOAT_EQ(SrgbDecodeTable()[v], static_cast<float>(SrgbDecode(v / 255.0)));
  }
  // A fixed point on the curve itself: a round trip and a table that agrees with its function
  // would also hold for a wrong curve.
  EXPECT_NEAR(SrgbDecode(0.5), 0.21404, 1e-5);
}

TEST(Lab, WhiteGreyAndBlackLieOnTheGreyAxis) {
  // Lightness is 116 times the cube root of the linear value, minus 16, for all but very dark
  // greys: for 0.18 the root is about 0.5646, which gives 49.496.
  const struct {
    float linear, lightness;
  } cases[] = {{1.0f, 100.0f}, {0.0f, 0.0f}, {0.18f, 49.496f}};
  for (const auto& c : cases) {
    const Lab lab = LinearToLab(c.linear, c.linear, c.linear);
    // Equal channels must give a and b of zero, which holds only if the white point matches the
    // sums of the rows in the RGB matrix.
    EXPECT_NEAR(lab.l, c.lightness, 1e-3f);
    EXPECT_NEAR(lab.a, 0.0f, 1e-3f);
    EXPECT_NEAR(lab.b, 0.0f, 1e-3f);
  }
}

TEST(Luminance, WeighsTheChannelsByRec709) {
  // The result runs from 0 to 100, not to 1, so the green weight 0.7152 appears as 71.52.
  EXPECT_FLOAT_EQ(Luminance(1, 1, 1), 100.0f);
  EXPECT_FLOAT_EQ(Luminance(0, 1, 0), 71.52f);
}

TEST(GaussianBlur, KeepsAFlatPlaneAndSpreadsAPointByTheTaps) {
  constexpr int kWidth = 20, kHeight = 12;
  std::vector<float> plane(kWidth * kHeight, 0.25f), out(kWidth * kHeight), scratch;
  const BlurWindow whole{0, 0, kWidth, kHeight};
  GaussianBlur(plane.data(), kWidth, kHeight, whole, scratch, out.data());
  // The flat value must hold up to the borders, so the weights have to add up to 1 even where the
  // taps reach past the plane.
  for (float v : out) EXPECT_NEAR(v, 0.25f, 1e-6f);

  std::fill(plane.begin(), plane.end(), 0.0f);
  // A single point at column 10, row 6 makes the output a picture of the filter itself.
  plane[6 * kWidth + 10] = 1.0f;
  const BlurWindow window{8, 5, 5, 3};  // columns 8..12, rows 5..7
  GaussianBlur(plane.data(), kWidth, kHeight, window, scratch, out.data());
  const auto& taps = GaussianTaps<4>();
  EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0f), 1.0f, 1e-6f);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 5; ++c) {
      // The blur is a product of a vertical and a horizontal pass, and taps[4] is the centre. The
      // output is packed to the window's width of 5, and the point lies at r = 1, c = 2 in it. For
      // r = 0, c = 0, one row up and two columns left, the value is taps[3] * taps[2].
      EXPECT_NEAR(out[r * 5 + c], taps[4 + r - 1] * taps[4 + c - 2], 1e-7f) << r << "," << c;
    }
  }
}

}  // namespace
}  // namespace duoframe
