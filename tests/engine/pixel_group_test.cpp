/*
 * Checks how four neighbouring pixels become one screen byte and one bitmap byte. The screen byte
 * names two colours, upper and lower, and each bitmap pair selects background (0), upper (1),
 * lower (2) or the cell's colour (3). A pixel with none of these goes through the substitute
 * choice, tested separately first. Fixed cases come next to a slow reference that is compared with
 * the encoder for every possible input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine_steps.h"

namespace duoframe {
namespace {

// The first pixel goes into the highest byte, matching its place in the top bit pair of the
// bitmap.
std::uint32_t Pack(int p0, int p1, int p2, int p3) {
  return static_cast<std::uint32_t>(p0 << 24 | p1 << 16 | p2 << 8 | p3);
}

struct GroupCase {
  int p0, p1, p2, p3;
  int cell;
  int screen, bitmap;
};

class EncodePixelGroupTest : public testing::TestWithParam<GroupCase> {};

TEST_P(EncodePixelGroupTest, ScreenAndBitmapBytes) {
  const GroupCase c = GetParam();
  const std::uint16_t result = EncodePixelGroup(Pack(c.p0, c.p1, c.p2, c.p3), c.cell);
  EXPECT_EQ(result >> 8, c.screen);
  EXPECT_EQ(result & 0xFF, c.bitmap);
}

// In the first case labelled 1, colour 9 leads and 4 follows, so the screen byte is 0x94 and the
// pairs 1, 1, 1, 2 make 0x56.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodePixelGroupTest,
    testing::Values(GroupCase{0, 0, 0, 0, 5, 0x00, 0x00},  // case 3
                    GroupCase{0, 0, 0, 0, 1, 0x23, 0x00},  // case 4
                    GroupCase{5, 5, 5, 5, 5, 0x12, 0xFF}, GroupCase{2, 2, 7, 7, 5, 0x27, 0x5A},
                    GroupCase{7, 7, 2, 2, 5, 0x27, 0xA5},
                    GroupCase{9, 9, 9, 4, 6, 0x94, 0x56},  // case 1
                    GroupCase{11, 6, 6, 11, 11, 0x60, 0xD7},
                    GroupCase{0, 0, 3, 12, 12, 0x30, 0x07},  // case 2
                    GroupCase{0, 0, 3, 12, 3, 0xC1, 0x0D}, GroupCase{0, 6, 6, 9, 6, 0x91, 0x3D},
                    GroupCase{1, 7, 13, 15, 5, 0x17, 0x6A}, GroupCase{2, 3, 6, 14, 8, 0x23, 0x6B},
                    GroupCase{4, 4, 4, 4, 0, 0x40, 0x55}));

struct SubstituteCase {
  int pixel, upper, lower, cell;
  // The bit pair chosen, not a colour: 1 for upper, 2 for lower, 3 for cell.
  int pair;
};

class PickSubstituteTest : public testing::TestWithParam<SubstituteCase> {};

TEST_P(PickSubstituteTest, FirstAvailableSubstituteElseLower) {
  const SubstituteCase c = GetParam();
  EXPECT_EQ(PickSubstitute(c.pixel, c.upper, c.lower, c.cell), c.pair);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickSubstituteTest,
                         testing::Values(SubstituteCase{13, 1, 7, 5, 2},    // first: yellow
                                         SubstituteCase{14, 2, 3, 8, 3},    // third: cell
                                         SubstituteCase{6, 2, 3, 8, 2},     // none: lower
                                         SubstituteCase{3, 15, 14, 12, 1},  // first: upper
                                         SubstituteCase{2, 4, 11, 1, 2}));  // second before third

// The ranking rule written out as the full 16-entry stable sort, as an
// independent reference over every group of four colours and every cell colour.
std::uint16_t ReferenceEncode(const int (&p)[4], int cell) {
  std::array<std::pair<int, int>, 16> tally;  // (colour, count)
  for (int i = 0; i < 16; ++i) tally[i] = {i, 0};
  for (int c : p) ++tally[c].second;
  // Count descending; the tally starts in colour order, so a stable sort
  // keeps equal counts in ascending colour order.
  std::sort(tally.begin(), tally.end(), [](auto a, auto b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  // Black and the cell's colour have pairs of their own, so neither needs a place in the screen
  // byte.
  auto eligible = [cell](int c) { return c != 0 && c != cell; };
  auto next = [&](int n) {
    for (int k = n + 1; k < 16; ++k) {
      // Counts only fall along the tally, so if the first eligible entry is absent from the group,
      // no later one is present and the result is 0.
      if (eligible(tally[k].first)) return tally[k].second > 0 ? tally[k].first : 0;
    }
    return 0;
  };
  int u = 0, l = 0;
  // The most frequent colour takes the upper place if it can, otherwise the second. If the second
  // is eligible but absent, as for four black pixels with cell 5, both places stay 0.
  if (eligible(tally[0].first)) {
    u = tally[0].first, l = next(0);
  } else if (eligible(tally[1].first) && tally[1].second > 0) {
    u = tally[1].first, l = next(1);
  } else if (!eligible(tally[1].first)) {
    // Black and the cell's colour hold the top two ranks here. The next two entries are taken
    // without looking at their counts, so colours missing from the group can appear: 0, 0, 3, 12
    // with cell 3 gives 12 and 1, or 0xC1.
    u = tally[2].first, l = tally[3].first;
  }
  int bits = 0;
  for (int c : p) {
    // Black is tested first, so it stays pair 0 even when the cell's colour is 0 or a screen place
    // was left at 0.
    int pair = c == 0 ? 0 : c == cell ? 3 : c == u ? 1 : c == l ? 2 : PickSubstitute(c, u, l, cell);
    bits = bits << 2 | pair;
  }
  return static_cast<std::uint16_t>((u * 16 + l) * 256 + bits);
}

TEST(EncodePixelGroupTest, AgreesWithFullStableSortForEveryGroup) {
  // Four pixels of 4 bits make 65536 groups; with 16 cell colours that is 1048576 comparisons.
  for (int g = 0; g < 65536; ++g) {
    const int p[4] = {g >> 12, (g >> 8) & 15, (g >> 4) & 15, g & 15};
    for (int cell = 0; cell < 16; ++cell) {
      ASSERT_EQ(EncodePixelGroup(Pack(p[0], p[1], p[2], p[3]), cell), ReferenceEncode(p, cell))
          << "group " << std::hex << g << " cell " << cell;
    }
  }
}

TEST(EncodePixelGroupTest, SubstitutedPixelsNeverShowBackground) {
  for (int g = 0; g < 65536; ++g) {
    const int p[4] = {g >> 12, (g >> 8) & 15, (g >> 4) & 15, g & 15};
    // Cycles through cell colours 1..15, leaving out black.
    const int cell = 1 + g % 15;
    const std::uint16_t r = EncodePixelGroup(Pack(p[0], p[1], p[2], p[3]), cell);
    for (int k = 0; k < 4; ++k) {
      const int pair = (r >> (6 - 2 * k)) & 3;
      // Checks both directions: black keeps pair 0, and no other colour falls back to it.
      ASSERT_EQ(pair == 0, p[k] == 0) << std::hex << g;
    }
  }
}

}  // namespace
}  // namespace duoframe
