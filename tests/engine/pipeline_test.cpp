/*
 * Runs whole conversions and checks what a caller can observe: the progress reports, stopping, the
 * image bytes and the preview. Some tests use the public converter and its result; others drive an
 * engine directly and read its index map, planes and image buffer through the probe. Several
 * convert more than once with one object, because state left from an earlier run would show up as
 * different bytes in a later one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine_probe.h"
#include "photo_like.h"

namespace duoframe {
namespace {

// Records the progress as positions of a bar of 200 (rows 0..199, cell rows
// 0, 4, .., 96, 0 when finished); stops after `stopAfter` reports.
struct RecordingSink : ProgressSink {
  std::vector<int> positions;
  // Negative means never stop. Zero asks for a stop before anything has been reported.
  int stopAfter = -1;
  void Reached(ConversionStage stage, int done, int total) override {
    // The finishing report carries a total of 0; in the other stages the step must lie in 0..total
    // - 1, so a stage never reports its own end.
    EXPECT_TRUE(stage == ConversionStage::kFinished ? total == 0 : done >= 0 && done < total);
    positions.push_back(stage == ConversionStage::kRows       ? done
                        : stage == ConversionStage::kCellRows ? done * 4
                                                              : 0);
  }
  // Depends on the number of reports alone, so once it has turned true it stays true for the rest
  // of the run.
  bool StopRequested() override {
    return stopAfter >= 0 && static_cast<int>(positions.size()) >= stopAfter;
  }
};

// The expected list has 200 rows, a 0, 25 cell rows and a closing 0, 227 entries in all. The first
// cell row is also position 0, so two zeros follow row 199.
TEST(Convert, ReportsProgressPositionsInOrder) {
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  std::vector<int> expected;
  for (int y = 0; y < 200; ++y) expected.push_back(y);
  expected.push_back(0);
  for (int cy = 0; cy < 25; ++cy) expected.push_back(cy * 4);
  expected.push_back(0);
  for (ConversionMode mode : {ConversionMode::kNearestColor, ConversionMode::kFloydSteinberg,
                              ConversionMode::kInterlace}) {
    RecordingSink sink;
    EXPECT_TRUE(engine->Convert(*PhotoLike(), {mode}, *preview, &sink));
    EXPECT_EQ(sink.positions, expected) << static_cast<int>(mode);
  }
}

// An interlace conversion asked to stop ends at the next pass, changes
// neither the result nor the engine's next conversion.
TEST(Convert, InterlaceConversionStopsWhenAsked) {
  const auto photo = PhotoLike();
  ConvertSettings settings;
  settings.mode = ConversionMode::kInterlace;
  Converter fresh;
  auto expected = std::make_unique<ConversionResult>();
  ASSERT_TRUE(fresh.Convert(*photo, settings, *expected));

  Converter converter;
  auto result = std::make_unique<ConversionResult>();
  // One converter and one result serve all four stops, so a partial write or leftover state from
  // any of them would reach the checks that follow. The values cover a stop before the first
  // report, right after it, and well into the run.
  for (int stopAfter : {0, 1, 40, 150}) {
    RecordingSink sink;
    sink.stopAfter = stopAfter;
    EXPECT_FALSE(converter.Convert(*photo, settings, *result, &sink)) << stopAfter;
    // Fewer than 200 reports means that the run ended before a full set of row reports was out.
    EXPECT_LT(sink.positions.size(), 200u) << stopAfter;
    EXPECT_TRUE(std::all_of(result->image.begin(), result->image.end(),
                            [](std::uint8_t b) { return b == 0; }));
  }
  // After four broken-off runs the same converter must still match one that has never been
  // stopped.
  ASSERT_TRUE(converter.Convert(*photo, settings, *result));
  EXPECT_EQ(result->image, expected->image);
  EXPECT_EQ(result->preview, expected->preview);
}

TEST(Convert, ImageOnlyGivesTheSameImageAndLeavesThePreviewInTheRowModes) {
  const auto photo = PhotoLike();
  for (ConversionMode mode : {ConversionMode::kNearestColor, ConversionMode::kFloydSteinberg,
                              ConversionMode::kInterlace}) {
    Converter converter;
    auto full = std::make_unique<ConversionResult>();
    ASSERT_TRUE(converter.Convert(*photo, {mode}, *full));
    auto imageOnly = std::make_unique<ConversionResult>();
    // A marker colour, so that a single preview pixel written by the image-only call shows up in
    // the row modes.
    imageOnly->preview.fill(0x123456);
    ASSERT_TRUE(converter.ConvertImage(*photo, {mode}, *imageOnly));
    EXPECT_EQ(imageOnly->image, full->image);
    if (mode == ConversionMode::kInterlace) {
      EXPECT_EQ(imageOnly->preview, full->preview);
    } else {
      EXPECT_TRUE(std::all_of(imageOnly->preview.begin(), imageOnly->preview.end(),
                              [](PixelWord p) { return p == 0x123456; }));
    }
  }
}

// White is index 1 and black index 0. With zero offsets the border must come out black even though
// the source is white there too; the picture height limits the lower blank rows.
TEST(Convert, WhitePictureKeepsTheBlankedBorderBlack) {
  for (ConversionMode mode : {ConversionMode::kNearestColor, ConversionMode::kFloydSteinberg}) {
    auto engine = std::make_unique<Engine>();
    auto white = std::make_unique<Picture>();
    white->fill(0xFFFFFF);
    auto preview = std::make_unique<Picture>();
    engine->Convert(*white, {mode, 0, 0, 0}, *preview);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool border = x < kBlankColumns || y < kBlankRows || y >= kPictureHeight - kBlankRows;
        ASSERT_EQ(Probe(*engine).IndexMap()[y * 320 + x], border ? 0 : 1) << x << "," << y;
      }
    }
  }
}

// Pixel 0 lies in the blanked border and starts black. Offsets of 100 on all channels bring it to
// dark grey. With red alone it becomes (100, 0, 0), which is 8 + 71 = 79 from brown (92, 71, 0)
// but 100 from black.
TEST(Convert, NearestModeOffsetsColorTheBorder) {
  auto engine = std::make_unique<Engine>();
  auto black = std::make_unique<Picture>();
  auto preview = std::make_unique<Picture>();
  engine->Convert(*black, {ConversionMode::kNearestColor, 100, 100, 100}, *preview);
  EXPECT_EQ(Probe(*engine).IndexMap()[0], 11);
  engine->Convert(*black, {ConversionMode::kNearestColor, 100, 0, 0}, *preview);
  EXPECT_EQ(Probe(*engine).IndexMap()[0], 9);
}

TEST(Convert, SameInputGivesIdenticalBytesAndStartsAfresh) {
  const auto picture = PhotoLike();
  for (ConversionMode mode : {ConversionMode::kNearestColor, ConversionMode::kFloydSteinberg}) {
    const ConvertSettings settings{mode, 20, -35, 60};
    auto engine = std::make_unique<Engine>();
    auto preview = std::make_unique<Picture>();
    engine->Convert(*picture, settings, *preview);
    // Both results are copied, since the conversions below overwrite the engine's buffer and the
    // preview.
    const IfliImageBytes first = Probe(*engine).ImageBuffer();
    const Picture firstPreview = *preview;

    // Another conversion in between must leave no trace.
    auto other = std::make_unique<Picture>();
    other->fill(0x123456);
    // The run in between differs in picture, mode and offsets, so anything carried over would be
    // likely to alter the repeat.
    engine->Convert(*other,
                    {mode == ConversionMode::kNearestColor ? ConversionMode::kFloydSteinberg
                                                           : ConversionMode::kNearestColor,
                     -100, 100, 0},
                    *preview);
    engine->Convert(*picture, settings, *preview);
    EXPECT_EQ(Probe(*engine).ImageBuffer(), first);
    EXPECT_EQ(*preview, firstPreview);

    auto fresh = std::make_unique<Engine>();
    fresh->Convert(*picture, settings, *preview);
    EXPECT_EQ(Probe(*fresh).ImageBuffer(), first);
  }
}

TEST(Convert, ImageCarriesCellColorsAndPreviewComesFromQuantisedPlanes) {
  auto engine = std::make_unique<Engine>();
  auto preview = std::make_unique<Picture>();
  engine->Convert(*PhotoLike(), {}, *preview);
  for (int i = 0; i < kCellCount; ++i) {
    ASSERT_EQ(Probe(*engine).ImageBuffer()[ColorRamOffset(i)], Probe(*engine).CellColorMap()[i]);
    // No cell may take black as its own colour.
    ASSERT_NE(Probe(*engine).CellColorMap()[i], 0);
  }
  // Every quantised pixel holds its palette colour.
  for (int i = 0; i < kPixelCount; ++i) {
    // After a conversion the planes no longer hold the source but the matched colours. With a row
    // offset of 0 the first argument serves as a plain pixel index.
    ASSERT_EQ(Probe(*engine).ReadSourcePixel(i, 0), kStandardPalette[Probe(*engine).IndexMap()[i]]);
  }
  // Column 100 of row 50 and its left neighbour: the preview shows their mean, each channel halved
  // separately and rounded down.
  const PixelWord a = Probe(*engine).ReadSourcePixel(100, 320 * 50);
  const PixelWord b = Probe(*engine).ReadSourcePixel(99, 320 * 50);
  EXPECT_EQ((*preview)[50 * 320 + 100],
            MakePixel((RedOf(a) + RedOf(b)) / 2, (GreenOf(a) + GreenOf(b)) / 2,
                      (BlueOf(a) + BlueOf(b)) / 2));
}

}  // namespace
}  // namespace duoframe
