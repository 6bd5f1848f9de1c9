// Conversions under a palette: the standard one gives the bytes it always
// has, another one changes the colours matched and shown, never the files'
// form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "duoframe/display.h"
#include "duoframe/measures.h"
#include "engine_probe.h"
#include "photo_like.h"

namespace duoframe {
namespace {

std::uint64_t Fnv(const std::uint8_t* p, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

struct ModeCase {
  ConversionMode mode;
  // Of the IFLI image and the preview: for nearest colour and Floyd-Steinberg
  // from before palettes existed, for the interlace mode from its planner.
  std::uint64_t hash;
};

class StandardPalette : public testing::TestWithParam<ModeCase> {};

TEST_P(StandardPalette, GivesTheSameBytesAsBeforePalettesExisted) {
  auto engine = std::make_unique<Engine>();
  const auto source = PhotoLike();
  auto preview = std::make_unique<Picture>();
  ConvertSettings settings;
  settings.mode = GetParam().mode;
  settings.offsetRed = 12;
  settings.offsetBlue = -7;
  ASSERT_EQ(settings.palette, kStandardPalette);
  ASSERT_TRUE(settings.adjustments.IsNeutral());
  // Another palette and adjustments first: the engine keeps nothing of them.
  settings.palette = *FindBuiltInPalette("colodore");
  settings.adjustments.saturation = 40;
  engine->Convert(*source, settings, *preview);
  settings.palette = kStandardPalette;
  settings.adjustments = {};
  engine->Convert(*source, settings, *preview);
  std::uint64_t h = Fnv(Probe(*engine).ImageBuffer().data(), Probe(*engine).ImageBuffer().size());
  h = Fnv(reinterpret_cast<const std::uint8_t*>(preview->data()), sizeof(Picture), h);
  EXPECT_EQ(h, GetParam().hash);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StandardPalette,
    testing::Values(ModeCase{ConversionMode::kNearestColor, 0x9c3b627950dc23b7ull},
                    ModeCase{ConversionMode::kFloydSteinberg, 0x841e3f9d67477379ull},
                    ModeCase{ConversionMode::kInterlace, 0x57729148dc5f2144ull}));

class OtherPalette : public testing::TestWithParam<ConversionMode> {};

// Under Colodore: the image holds colour numbers as always, and the preview
// shows Colodore's colours only.
TEST_P(OtherPalette, ChangesTheColorsMatchedAndShownNotTheFilesForm) {
  const Palette colodore = *FindBuiltInPalette("colodore");
  auto engine = std::make_unique<Engine>();
  const auto source = PhotoLike();
  auto preview = std::make_unique<Picture>();
  ConvertSettings settings;
  settings.mode = GetParam();
  settings.palette = colodore;
  engine->Convert(*source, settings, *preview);
  const IfliImageBytes underColodore = Probe(*engine).ImageBuffer();

  const auto isColodore = [&](PixelWord w) {
    return std::find(colodore.begin(), colodore.end(), w) != colodore.end();
  };
  EXPECT_TRUE(std::all_of(Probe(*engine).PreviewFrameA().begin(),
                          Probe(*engine).PreviewFrameA().end(), isColodore));
  EXPECT_TRUE(std::all_of(Probe(*engine).PreviewFrameB().begin(),
                          Probe(*engine).PreviewFrameB().end(), isColodore));
  if (GetParam() != ConversionMode::kInterlace) {
    for (int i = 0; i < kPixelCount; ++i)
      ASSERT_EQ(MakePixel(Probe(*engine).SourcePlanes()[0][i], Probe(*engine).SourcePlanes()[1][i],
                          Probe(*engine).SourcePlanes()[2][i]),
                colodore[Probe(*engine).IndexMap()[i]]);
  }

  // Colour numbers only: the cells' colour-RAM nibbles, and (interlace) the
  // planned frame pixels, which the C64 shows in Colodore's colours.
  for (int i = 0; i < kCellCount; ++i)
    ASSERT_EQ(underColodore[0x8000 + i], Probe(*engine).CellColorMap()[i]);
  if (GetParam() == ConversionMode::kInterlace) {
    auto frameA = std::make_unique<Picture>(), frameB = std::make_unique<Picture>();
    RenderC64Frames(underColodore, colodore, *frameA, *frameB);
    for (int y = kQualityFirstRow; y <= kQualityLastRow; ++y) {
      for (int c = kQualityFirstColumn; c <= kQualityLastColumn; ++c) {
        ASSERT_EQ((*frameA)[y * 320 + c], colodore[Probe(*engine).FrameMapA()[y * 160 + c / 2]]);
        ASSERT_EQ((*frameB)[y * 320 + c],
                  colodore[Probe(*engine).FrameMapB()[y * 160 + (c - 1) / 2]]);
      }
    }
  }

  // The standard palette chooses other colours for the same picture.
  settings.palette = kStandardPalette;
  engine->Convert(*source, settings, *preview);
  EXPECT_NE(Probe(*engine).ImageBuffer(), underColodore);
}

INSTANTIATE_TEST_SUITE_P(Modes, OtherPalette,
                         testing::Values(ConversionMode::kNearestColor,
                                         ConversionMode::kFloydSteinberg,
                                         ConversionMode::kInterlace));

TEST(Adjustments, AreTheSourceAdjustedBeforeTheConversion) {
  auto engine = std::make_unique<Engine>();
  const auto source = PhotoLike();
  auto adjusted = std::make_unique<Picture>();
  auto preview = std::make_unique<Picture>(), expected = std::make_unique<Picture>();
  ConvertSettings settings;
  settings.adjustments = {.brightness = 20, .contrast = -10, .saturation = 30, .gamma = 1.3};
  AdjustColors(*source, settings.adjustments, *adjusted);
  ASSERT_NE(*adjusted, *source);
  engine->Convert(*source, settings, *preview);
  const IfliImageBytes image = Probe(*engine).ImageBuffer();
  settings.adjustments = {};
  engine->Convert(*adjusted, settings, *expected);
  EXPECT_EQ(image, Probe(*engine).ImageBuffer());
  EXPECT_EQ(*preview, *expected);
}

}  // namespace
}  // namespace duoframe
