// The edit model's speed: an edit file of 1,000 operations parsed and
// applied, one brush stroke with the preview drawn again, and a whole
// re-plan beside the conversion it starts from.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench_pictures.h"
#include "duoframe/display.h"
#include "duoframe/edit_text.h"

namespace {

using namespace duoframe;

const Picture& Photo() {
  static const std::unique_ptr<Picture> photo = bench::PhotoLike();
  return *photo;
}

ConvertSettings SettingsFor(ConversionMode mode) {
  ConvertSettings settings;
  settings.mode = mode;
  return settings;
}

IfliImageBytes ConvertedImage(ConversionMode mode) {
  Converter converter;
  auto result = std::make_unique<ConversionResult>();
  converter.ConvertImage(Photo(), SettingsFor(mode), *result);
  return result->image;
}

// 1,000 operations: paints at random places and in random colours, with a
// lock, a detail and a no-flicker mark among every hundred.
std::string EditFileText() {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> x(kBlankColumns, kPictureWidth - 1), y(kBlankRows, kPictureHeight - kBlankRows - 1),
      color(0, 15);
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    const int x0 = x(random), y0 = y(random);
    switch (i % 100) {
      case 10:
        text += "lock " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(std::min(x0 + 20, 319)) +
                " " + std::to_string(std::min(y0 + 20, 199)) + "\n";
        break;
      case 20:
        text += "detail 40 40 100 100 3\n";
        break;
      case 30:
        text += "noflicker 200 100 260 150\n";
        break;
      default:
        text += "paint " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(color(random)) + "\n";
    }
  }
  return text;
}

// Parsing and applying the edit file, per mode of the picture painted on.
void BM_EditFile(benchmark::State& state) {
  const auto mode = static_cast<ConversionMode>(state.range(0));
  const IfliImageBytes image = ConvertedImage(mode);
  const std::string text = EditFileText();
  for (auto _ : state) {
    std::vector<EditOp> ops;
    std::string error;
    ParseEdits(text, ops, error);
    EditSession session{image, &Photo(), SettingsFor(mode)};
    ApplyEdits(ops, session, error);
    benchmark::DoNotOptimize(session.image);
  }
}
BENCHMARK(BM_EditFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One stroke of 24 points with a 3x3 brush, then the preview drawn again
// from the image as the C64 shows it.
void BM_PaintStroke(benchmark::State& state) {
  const IfliImageBytes converted = ConvertedImage(ConversionMode::kInterlace);
  const EditPalette palette(kStandardPalette);
  std::vector<PixelPoint> points;
  for (int i = 0; i < 24; ++i) points.push_back({60 + 5 * i, 50 + 2 * i});
  auto frameA = std::make_unique<Picture>(), frameB = std::make_unique<Picture>(),
       blend = std::make_unique<Picture>();
  int color = 0;
  for (auto _ : state) {
    state.PauseTiming();
    IfliImageBytes image = converted;
    color = (color + 5) % 16;
    state.ResumeTiming();
    StrokeCost cost;
    std::string error;
    PaintStroke(image, points, 3, color, palette, EditMarks{}, cost, error);
    RenderC64Frames(image, kStandardPalette, *frameA, *frameB);
    BlendFrames(*frameA, *frameB, *blend);
    benchmark::DoNotOptimize(blend->data());
  }
}
BENCHMARK(BM_PaintStroke)->Unit(benchmark::kMillisecond);

// A whole-picture re-plan with marks (arg 1) beside the plain conversion
// (arg 0), per mode.
void BM_Replan(benchmark::State& state) {
  const auto mode = static_cast<ConversionMode>(state.range(0));
  const bool replan = state.range(1) != 0;
  Converter converter;
  EditMarks marks;
  marks.Lock({60, 40, 140, 120});
  marks.NoFlicker({200, 100, 300, 180});
  marks.Detail({30, 20, 120, 90}, 3);
  IfliImageBytes image = ConvertedImage(mode);
  auto result = std::make_unique<ConversionResult>();
  for (auto _ : state) {
    if (replan) {
      Replan(image, Photo(), SettingsFor(mode), marks, kWholePicture, converter);
    } else {
      converter.ConvertImage(Photo(), SettingsFor(mode), *result);
    }
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_Replan)->ArgsProduct({{0, 1, 2}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
