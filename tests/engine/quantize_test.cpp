/*
 * Checks the step that replaces source pixels by palette colours, row by row, in the
 * nearest-colour and Floyd-Steinberg modes. The first tests set single pixels and read the row
 * below, where the passed-on error can be seen in isolation. A literal reference then follows
 * whole pictures and must agree with the engine in both index map and planes. Rows have to be
 * handled from top to bottom, since in Floyd-Steinberg mode each one changes the input of the
 * next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "engine_probe.h"

namespace duoframe {
namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Lets a failed comparison print the channels as numbers.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Each test gets a fresh engine, and the helpers write and read its planes directly, so a row's
// input and its effect on other rows are both under the test's control.
class QuantizeRowTest : public testing::Test {
 protected:
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();

  void Fill(Rgb c) {
    Probe(*engine).SourcePlanes()[0].fill(static_cast<std::uint8_t>(c.r));
    Probe(*engine).SourcePlanes()[1].fill(static_cast<std::uint8_t>(c.g));
    Probe(*engine).SourcePlanes()[2].fill(static_cast<std::uint8_t>(c.b));
  }
  void Set(int x, int y, Rgb c) {
    const int i = y * 320 + x;
    Probe(*engine).SourcePlanes()[0][i] = static_cast<std::uint8_t>(c.r);
    Probe(*engine).SourcePlanes()[1][i] = static_cast<std::uint8_t>(c.g);
    Probe(*engine).SourcePlanes()[2][i] = static_cast<std::uint8_t>(c.b);
  }
  Rgb At(int x, int y) const {
    const int i = y * 320 + x;
    return {Probe(*engine).SourcePlanes()[0][i], Probe(*engine).SourcePlanes()[1][i],
            Probe(*engine).SourcePlanes()[2][i]};
  }
};

TEST_F(QuantizeRowTest, NearestModeAppliesClampedOffsetsBeforeMatching) {
  Fill({0, 0, 0});
  Set(0, 0, {200, 0, 0});
  Set(1, 0, {156, 0, 0});
  Probe(*engine).QuantizeRow({ConversionMode::kNearestColor, 100, 0, 0}, 0);
  // Both reds clamp to 255 (a wrapped 300 or 256 would match black): (255, 0, 0)
  // is nearest to brown.
  EXPECT_EQ(Probe(*engine).IndexMap()[0], 9);
  EXPECT_EQ(Probe(*engine).IndexMap()[1], 9);
  EXPECT_EQ(Probe(*engine).IndexMap()[2], 9);  // black with red +100: brown
  const PixelWord brown = StandardColor(C64Color::kBrown);
  EXPECT_EQ(At(2, 0), (Rgb{RedOf(brown), GreenOf(brown), BlueOf(brown)}));

  Probe(*engine).QuantizeRow({ConversionMode::kNearestColor, 100, 100, 100}, 1);
  EXPECT_EQ(Probe(*engine).IndexMap()[320], 11);  // black +100 everywhere: dark grey
  Set(0, 2, {50, 0, 0});
  // 50 - 100 must clamp to 0; wrapped to a byte it would be 206 and no longer match black.
  Probe(*engine).QuantizeRow({ConversionMode::kNearestColor, -100, 0, 0}, 2);
  EXPECT_EQ(Probe(*engine).IndexMap()[640], 0);
  EXPECT_EQ(At(0, 3), (Rgb{0, 0, 0}));  // nothing below the row is touched
}

// A pixel in the last column, in a field of exact grey (which passes no error
// on), so the two terms that reach the row below are its own.
struct EdgeCase {
  Rgb pixel;
  int matched;
  // What the two pixels below hold afterwards: 128 plus 3 times and 5 times the divided error.
  Rgb lowerLeft, lower;
};

class LastColumnDiffusion : public QuantizeRowTest, public testing::WithParamInterface<EdgeCase> {};

// The error is divided by 16, cutting towards zero, and only then weighted. For 40 that gives 2,
// so 128 + 6 and 128 + 10; weighting first would give 40 * 3 / 16 = 7 and so 135 at the lower
// left. A negative error shows the cut: -71 / 16 is -4, not -5.
TEST_P(LastColumnDiffusion, DividesFirstThenWeights) {
  const EdgeCase c = GetParam();
  Fill({128, 128, 128});
  Set(319, 5, c.pixel);
  Probe(*engine).QuantizeRow({ConversionMode::kFloydSteinberg, 0, 0, 0}, 5);
  EXPECT_EQ(Probe(*engine).IndexMap()[5 * 320 + 319], c.matched);
  EXPECT_EQ(At(318, 6), c.lowerLeft);
  EXPECT_EQ(At(319, 6), c.lower);
  EXPECT_EQ(At(0, 6), (Rgb{128, 128, 128}));    // nothing wraps to the next row's start
  EXPECT_EQ(At(319, 7), (Rgb{128, 128, 128}));  // nothing reaches two rows down
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LastColumnDiffusion,
    testing::Values(EdgeCase{{40, 40, 40}, 0, {134, 134, 134}, {138, 138, 138}},   // q = 2
                    EdgeCase{{60, 60, 60}, 11, {125, 125, 125}, {123, 123, 123}},  // q = -1
                    EdgeCase{{8, 8, 8}, 0, {128, 128, 128}, {128, 128, 128}},      // q = 0
                    // brown (92, 71, 0): errors 163, -71, 0 give q = 10, -4, 0
                    EdgeCase{{255, 0, 0}, 9, {158, 116, 128}, {178, 108, 128}}));

TEST_F(QuantizeRowTest, NeighbourSumsAreClamped) {
  Fill({250, 250, 250});      // nearest white: error -5, passes nothing on
  Set(319, 0, {40, 40, 40});  // black, q = 2: +6 and +10 below
  Set(319, 2, {60, 3, 60});
  Probe(*engine).QuantizeRow({ConversionMode::kFloydSteinberg, 0, 0, 0}, 0);
  // 250 + 6 = 256 is just past the limit, so a byte that wrapped would turn to 0 here.
  EXPECT_EQ(At(318, 1), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(319, 1), (Rgb{255, 255, 255}));

  Fill({3, 3, 3});            // black, passes nothing
  Set(319, 0, {60, 60, 60});  // dark grey, q = -1: -3 and -5 below
  Probe(*engine).QuantizeRow({ConversionMode::kFloydSteinberg, 0, 0, 0}, 0);
  // 3 - 3 reaches 0 exactly; the next pixel, 3 - 5, is the one that needs the lower clamp.
  EXPECT_EQ(At(318, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(319, 1), (Rgb{0, 0, 0}));
}

// Were the offset applied before matching, the first pixel would be (100, 0, 0) and match brown
// instead of black.
TEST_F(QuantizeRowTest, OffsetsActOnlyThroughTheErrorInFloydSteinbergMode) {
  Fill({0, 0, 0});
  Probe(*engine).QuantizeRow({ConversionMode::kFloydSteinberg, 100, 0, 0}, 0);
  // (0, 0) matches black unadjusted; its red error 100 gives q = 6: +30 below.
  // (1, 0) then holds red 42, matches black too, error 142, q = 8: +24 lower-left.
  EXPECT_EQ(Probe(*engine).IndexMap()[0], 0);
  EXPECT_EQ(Probe(*engine).IndexMap()[1], 0);
  EXPECT_EQ(At(0, 1), (Rgb{54, 0, 0}));
  EXPECT_EQ(At(0, 0), (Rgb{0, 0, 0}));
}

// The rule written out literally, two passes per row, as an independent
// reference for whole pictures.
struct Reference {
  // Plain integers, so a sum can leave 0..255 before it is clamped. Like the engine's planes they
  // hold the input of the rows still to come and the palette colours of those done.
  std::vector<int> planes[3];
  std::vector<int> index;

  static int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
  static int Nearest(int r, int g, int b) {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < kC64ColorCount; ++i) {
      const int d = std::abs(r - PaletteChannel(i, 0)) + std::abs(g - PaletteChannel(i, 1)) +
                    std::abs(b - PaletteChannel(i, 2));
      // A later colour at the same distance does not replace the earlier one, which gives ties to
      // the lowest index.
      if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
  }
  int Channel(int c, int i) const { return planes[c][i]; }
  static int PaletteChannel(int index, int c) {
    const PixelWord e = kStandardPalette[index];
    return c == 0 ? RedOf(e) : (c == 1 ? GreenOf(e) : BlueOf(e));
  }

  // In Floyd-Steinberg mode the first loop spreads the errors and the second stores the colours.
  // Both find the same index, because a pixel only changes pixels to its right or in the row
  // below, so its own value is final when it is visited. Nearest-colour mode uses the second loop
  // alone.
  void Row(ConversionMode mode, const int (&offsets)[3], int y) {
    const int weights[4] = {7, 3, 5, 1};
    const int dx[4] = {1, -1, 0, 1};
    const int dy[4] = {0, 1, 1, 1};
    if (mode == ConversionMode::kFloydSteinberg) {
      for (int x = 0; x < 320; ++x) {
        const int i = y * 320 + x;
        const int m = Nearest(planes[0][i], planes[1][i], planes[2][i]);
        index[i] = m;
        for (int c = 0; c < 3; ++c) {
          // The offset enters the error here but not the match above, and the integer division
          // drops the remainder for good.
          const int q = (Clamp(planes[c][i] + offsets[c]) - PaletteChannel(m, c)) / 16;
          for (int n = 0; n < 4; ++n) {
            const int nx = x + dx[n], ny = y + dy[n];
            // A share that would fall outside the picture is lost, not handed to the other
            // neighbours.
            if (nx < 0 || nx >= 320 || ny >= 200) continue;
            int& v = planes[c][ny * 320 + nx];
            // Clamping after every addition makes the order count: 250 + 10 - 5 ends at 250, while
            // clamping only the total would leave 255.
            v = Clamp(v + weights[n] * q);
          }
        }
      }
    }
    for (int x = 0; x < 320; ++x) {
      const int i = y * 320 + x;
      int p[3] = {planes[0][i], planes[1][i], planes[2][i]};
      if (mode == ConversionMode::kNearestColor) {
        // In this mode the offset changes the colour being matched, and no error is passed on.
        for (int c = 0; c < 3; ++c) p[c] = Clamp(p[c] + offsets[c]);
      }
      const int m = Nearest(p[0], p[1], p[2]);
      index[i] = m;
      for (int c = 0; c < 3; ++c) planes[c][i] = PaletteChannel(m, c);
    }
  }
};

// Row by row, and several rows at a time (groups of 1, 3, 8 and 11 rows, the
// last one running past the bottom), against the reference.
TEST(QuantizeWholePicture, MatchesTheLiteralTwoPassRule) {
  // The fixed seed repeats the same numbers on each run, so a failure can be reproduced.
  std::mt19937 random(1234);
  for (ConversionMode mode : {ConversionMode::kNearestColor, ConversionMode::kFloydSteinberg}) {
    for (int trial = 0; trial < 4; ++trial) {
      auto single = std::make_unique<Engine>();
      auto grouped = std::make_unique<Engine>();
      Reference ref;
      std::uniform_int_distribution<int> byte(0, 255), offset(-100, 100);
      for (auto& plane : ref.planes) plane.resize(kPixelCount);
      ref.index.resize(kPixelCount);
      for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kPixelCount; ++i) {
          // Smooth ramps plus noise, like a photo.
          const int v =
              std::clamp((i % 320) * (c + 1) / 3 + (i / 320) / 2 + byte(random) / 8, 0, 255);
          ref.planes[c][i] = v;
          Probe(*single).SourcePlanes()[c][i] = static_cast<std::uint8_t>(v);
        }
      }
      // The copy must be taken now, before the row calls below overwrite the source with palette
      // colours.
      Probe(*grouped).SourcePlanes() = Probe(*single).SourcePlanes();
      // The first trial keeps the blue offset at 0, so an unadjusted channel is covered beside
      // adjusted ones.
      const int offsets[3] = {offset(random), offset(random), trial == 0 ? 0 : offset(random)};
      for (int y = 0; y < 200; ++y) {
        ref.Row(mode, offsets, y);
        Probe(*single).QuantizeRow({mode, offsets[0], offsets[1], offsets[2]}, y);
      }
      // The cycle covers 23 rows, so eight cycles reach row 184. Groups of 1 and 8 lead to row
      // 193, where the group of 11 would end at 204, four rows below the picture.
      const int counts[] = {1, 8, 11, 3};
      for (int y = 0, k = 0; y < 200; y += counts[k % 4], ++k) {
        Probe(*grouped).QuantizeRows({mode, offsets[0], offsets[1], offsets[2]}, y, counts[k % 4]);
      }
      // Equal planes matter as well as equal indices, because the preview is made from the planes.
      for (const Engine* engine : {single.get(), grouped.get()}) {
        for (int i = 0; i < kPixelCount; ++i) {
          ASSERT_EQ(Probe(*engine).IndexMap()[i], ref.index[i])
              << "mode " << static_cast<int>(mode) << " pixel " << i;
          for (int c = 0; c < 3; ++c)
            ASSERT_EQ(Probe(*engine).SourcePlanes()[c][i], ref.planes[c][i]);
        }
      }
    }
  }
}

TEST(QuantizeWholePicture, ExactPaletteColorsAndNearBlackPassNothingOn) {
  for (ConversionMode mode : {ConversionMode::kNearestColor, ConversionMode::kFloydSteinberg}) {
    auto engine = std::make_unique<Engine>();
    for (int i = 0; i < kPixelCount; ++i) {
      // Stripes of seven pixels, running on from one row into the next, bring all 16 colours side
      // by side. A match without error must leave its neighbours as they are.
      const PixelWord e = kStandardPalette[(i / 7) % 16];
      Probe(*engine).SourcePlanes()[0][i] = RedOf(e);
      Probe(*engine).SourcePlanes()[1][i] = GreenOf(e);
      Probe(*engine).SourcePlanes()[2][i] = BlueOf(e);
    }
    for (int y = 0; y < 200; ++y) Probe(*engine).QuantizeRow({mode, 0, 0, 0}, y);
    for (int i = 0; i < kPixelCount; ++i) ASSERT_EQ(Probe(*engine).IndexMap()[i], (i / 7) % 16);

    // The planes are refilled because the first run left its output there. An error of 8 gives 8 /
    // 16 = 0, so nothing builds up over 200 rows; rounding to the nearest would have passed on 1.
    for (auto& plane : Probe(*engine).SourcePlanes()) plane.fill(8);
    for (int y = 0; y < 200; ++y) Probe(*engine).QuantizeRow({mode, 0, 0, 0}, y);
    for (int i = 0; i < kPixelCount; ++i) ASSERT_EQ(Probe(*engine).IndexMap()[i], 0);
  }
}

}  // namespace
}  // namespace duoframe
