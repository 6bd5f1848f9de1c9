#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dither.h"
#include "engine_probe.h"
#include "photo_like.h"

namespace duoframe {
namespace {

constexpr DitherKind kAllKinds[] = {
    DitherKind::kFloydSteinberg, DitherKind::kBayer2,   DitherKind::kBayer4,
    DitherKind::kBayer8,         DitherKind::kAtkinson, DitherKind::kSierraLite,
    DitherKind::kJarvis,         DitherKind::kStucki,   DitherKind::kBurkes,
};

ConvertSettings Dithered(DitherSettings dither, int offsetRed = 0) {
  ConvertSettings settings{ConversionMode::kFloydSteinberg, offsetRed, 0, 0};
  settings.dither = dither;
  return settings;
}

std::vector<std::uint8_t> IndexMapOf(const Engine& engine) {
  return {Probe(engine).IndexMap().begin(), Probe(engine).IndexMap().end()};
}

// The table's Floyd-Steinberg entry, taken through the general rows, gives
// the bytes of the fast rows.
TEST(Dither, GeneralRowsWithTheFloydSteinbergKernelMatchTheFastRows) {
  const auto picture = PhotoLike();
  auto fast = std::make_unique<Engine>(), general = std::make_unique<Engine>();
  const ConvertSettings settings{ConversionMode::kFloydSteinberg, 40, -30, 10};
  for (Engine* engine : {fast.get(), general.get()}) Probe(*engine).CopySource(*picture);
  Probe(*fast).QuantizeRows(settings, 0, kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) Probe(*general).DitherRow(settings, y);
  EXPECT_EQ(IndexMapOf(*general), IndexMapOf(*fast));
  EXPECT_EQ(Probe(*general).SourcePlanes(), Probe(*fast).SourcePlanes());
}

// Each kernel passes on the whole error (Atkinson three quarters of it), so a
// flat grey between two palette greys keeps its mean; and no two kernels
// give the same pattern.
TEST(Dither, ErrorDiffusionKeepsTheMeanOfAFlatGrey) {
  auto engine = std::make_unique<Engine>();
  std::vector<std::vector<std::uint8_t>> patterns;
  for (const DitherKind kind : kAllKinds) {
    if (BayerSize(kind) > 0) continue;
    for (const bool serpentine : {false, true}) {
      for (auto& plane : Probe(*engine).SourcePlanes()) plane.fill(0x70);  // between 0x55 and 0x80
      for (int y = 0; y < kPictureHeight; ++y)
        Probe(*engine).DitherRow(Dithered({kind, 100, serpentine}), y);
      double sum = 0;
      for (int i = 0; i < kPixelCount; ++i) sum += Probe(*engine).SourcePlanes()[1][i];
      const double tolerance = kind == DitherKind::kAtkinson ? 8 : 3;
      EXPECT_NEAR(sum / kPixelCount, 0x70, tolerance) << static_cast<int>(kind) << serpentine;
      const auto pattern = IndexMapOf(*engine);
      for (const auto& other : patterns) EXPECT_NE(pattern, other) << static_cast<int>(kind);
      patterns.push_back(pattern);
    }
  }
}

// At strength 0 every kind matches each pixel alone, as nearest colour does
// (error diffusion: the pixel unadjusted; ordered: with the offsets).
TEST(Dither, StrengthZeroMatchesEachPixelAlone) {
  const auto picture = PhotoLike();
  auto engine = std::make_unique<Engine>(), nearest = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  for (const int offsetRed : {0, 60}) {
    for (const DitherKind kind : kAllKinds) {
      const int expectedOffset = BayerSize(kind) > 0 ? offsetRed : 0;
      nearest->ConvertImage(*picture, {ConversionMode::kNearestColor, expectedOffset, 0, 0},
                            *preview);
      engine->ConvertImage(*picture, Dithered({kind, 0}, offsetRed), *preview);
      EXPECT_EQ(Probe(*engine).ImageBuffer(), Probe(*nearest).ImageBuffer()) << static_cast<int>(kind);
    }
  }
}

// A flat grey between two palette greys takes both in the pattern of the
// ordered kind, repeating every n pixels across and down.
TEST(Dither, OrderedPatternRepeatsWithItsSize) {
  auto engine = std::make_unique<Engine>();
  for (const DitherKind kind : {DitherKind::kBayer2, DitherKind::kBayer4, DitherKind::kBayer8}) {
    const int n = BayerSize(kind);
    for (auto& plane : Probe(*engine).SourcePlanes()) plane.fill(0x6A);  // between 0x55 and 0x80
    for (int y = 0; y < 16; ++y) Probe(*engine).DitherRow(Dithered({kind}), y);
    int dark = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const std::uint8_t index = Probe(*engine).IndexMap()[y * kPictureWidth + x];
        ASSERT_TRUE(index == 11 || index == 12) << n;
        ASSERT_EQ(index, Probe(*engine).IndexMap()[(y % n) * kPictureWidth + x % n]) << n;
        dark += index == 11;
      }
    }
    EXPECT_GT(dark, 0) << n;
    EXPECT_LT(dark, 256) << n;
  }
}

// A serpentine row runs right to left with its kernel mirrored: odd row 1 of
// a picture is the mirror of row 1 of the mirrored picture (row 0 is black and
// passes nothing on).
TEST(Dither, SerpentineOddRowsRunMirrored) {
  const auto photo = PhotoLike();
  for (const DitherKind kind :
       {DitherKind::kFloydSteinberg, DitherKind::kJarvis, DitherKind::kAtkinson}) {
    auto forward = std::make_unique<Engine>(), mirrored = std::make_unique<Engine>();
    for (int x = 0; x < kPictureWidth; ++x) {
      const PixelWord p = (*photo)[kPictureWidth + x];
      const int m = kPictureWidth + kPictureWidth - 1 - x;
      for (int c = 0; c < 3; ++c) {
        const std::uint8_t v = static_cast<std::uint8_t>(c == 0   ? RedOf(p)
                                                         : c == 1 ? GreenOf(p)
                                                                  : BlueOf(p));
        Probe(*forward).SourcePlanes()[c][kPictureWidth + x] = v;
        Probe(*mirrored).SourcePlanes()[c][m] = v;
      }
    }
    for (int y = 0; y < 2; ++y) {
      Probe(*forward).DitherRow(Dithered({kind, 100, true}), y);
      Probe(*mirrored).DitherRow(Dithered({kind, 100, false}), y);
    }
    for (int x = 0; x < kPictureWidth; ++x) {
      ASSERT_EQ(Probe(*forward).IndexMap()[kPictureWidth + x],
                Probe(*mirrored).IndexMap()[kPictureWidth + kPictureWidth - 1 - x])
          << static_cast<int>(kind) << " " << x;
    }
  }
}

TEST(Dither, PerceptualMatchKeepsEveryPaletteColor) {
  auto engine = std::make_unique<Engine>();
  for (int i = 0; i < kPixelCount; ++i) {
    const PixelWord e = kStandardPalette[i % 16];
    Probe(*engine).SourcePlanes()[0][i] = RedOf(e);
    Probe(*engine).SourcePlanes()[1][i] = GreenOf(e);
    Probe(*engine).SourcePlanes()[2][i] = BlueOf(e);
  }
  for (const ConversionMode mode :
       {ConversionMode::kNearestColor, ConversionMode::kFloydSteinberg}) {
    ConvertSettings settings{mode};
    settings.dither.colorMatch = ColorMatch::kPerceptual;
    Probe(*engine).DitherRow(settings, 0);
    for (int x = 0; x < kPictureWidth; ++x) ASSERT_EQ(Probe(*engine).IndexMap()[x], x % 16);
  }
}

}  // namespace
}  // namespace duoframe
