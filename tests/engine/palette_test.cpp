/*
 * Pins down how a pixel is matched to one of the C64 colours: the smallest sum of the three
 * channel distances wins, and the lower index wins a tie. Fixed cases cover known ties, and a
 * plain search repeats the comparison over a grid of the colour cube. The last two tests go
 * through an engine's own planes and index map, where a pixel is addressed by its column plus the
 * offset of its row's first pixel.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine_probe.h"

namespace duoframe {
namespace {

struct NearestCase {
  int r, g, b;
  int index;
};

class NearestColor : public testing::TestWithParam<NearestCase> {};

TEST_P(NearestColor, PicksSmallestSumOfChannelDistancesLowestIndexOnTies) {
  const NearestCase c = GetParam();
  EXPECT_EQ(NearestPaletteIndex(MakePixel(c.r, c.g, c.b)), c.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, NearestColor,
                         testing::Values(NearestCase{0, 0, 0, 0}, NearestCase{255, 255, 255, 1},
                                         NearestCase{128, 128, 128, 12},
                                         NearestCase{0, 200, 0, 0},      // tie black/green
                                         NearestCase{0, 90, 130, 6},     // tie blue/dark grey
                                         NearestCase{213, 213, 213, 7},  // no grey preference
                                         NearestCase{171, 171, 172, 15}));

TEST(NearestColor, EveryPaletteColorMapsToItself) {
  for (int i = 0; i < kC64ColorCount; ++i) EXPECT_EQ(NearestPaletteIndex(kStandardPalette[i]), i);
}

// Reference: the rule exactly as stated, compared over a coarse sweep of the
// colour cube (including every tie the sweep meets).
TEST(NearestColor, AgreesWithPlainMinimumSearch) {
  // Steps of 3, 5 and 7 give 86 * 52 * 37 = 165464 colours, few enough to search in full.
  for (int r = 0; r < 256; r += 3) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; b += 7) {
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < kC64ColorCount; ++i) {
          const PixelWord c = kStandardPalette[i];
          const int d = std::abs(r - RedOf(c)) + std::abs(g - GreenOf(c)) + std::abs(b - BlueOf(c));
          // The strict comparison keeps the first of equally near colours, so the lowest index
          // wins; the start value lies above the largest possible distance, 3 * 255 = 765.
          if (d < bestDistance) bestDistance = d, best = i;
        }
        ASSERT_EQ(NearestPaletteIndex(MakePixel(r, g, b)), best) << r << "," << g << "," << b;
      }
    }
  }
}

TEST(NearestColor, RecordsIndexAndReturnsPaletteWord) {
  auto engine = std::make_unique<Engine>();
  const PixelWord m = Probe(*engine).NearestPaletteColor(MakePixel(0, 90, 130), 5, 3 * 320);
  EXPECT_EQ(m, StandardColor(C64Color::kBlue));
  EXPECT_EQ(Probe(*engine).IndexMap()[3 * 320 + 5], 6);
}

TEST(SourcePixel, PacksThePlanes) {
  auto engine = std::make_unique<Engine>();
  Probe(*engine).SourcePlanes()[0][320 + 7] = 0x12;
  Probe(*engine).SourcePlanes()[1][320 + 7] = 0x34;
  Probe(*engine).SourcePlanes()[2][320 + 7] = 0x56;
  EXPECT_EQ(Probe(*engine).ReadSourcePixel(7, 320), 0x00123456u);
}

}  // namespace
}  // namespace duoframe
