// One full conversion of a photo-like 320x200 picture, in each mode.

#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <string_view>

#include "bench_pictures.h"
#include "engine_probe.h"

namespace {

using duoframe::MakePixel;

void BM_Convert(benchmark::State& state) {
  const auto picture = bench::PhotoLike();
  auto engine = std::make_unique<duoframe::Engine>();
  auto preview = std::make_unique<duoframe::Picture>();
  const duoframe::ConvertSettings settings{static_cast<duoframe::ConversionMode>(state.range(0)),
                                           10, -5, 0, duoframe::kDefaultFlickerWeight};
  for (auto _ : state) {
    engine->Convert(*picture, settings, *preview);
    benchmark::DoNotOptimize(engine->Image().data());
  }
}
BENCHMARK(BM_Convert)
    ->Arg(static_cast<int>(duoframe::ConversionMode::kNearestColor))
    ->Arg(static_cast<int>(duoframe::ConversionMode::kFloydSteinberg))
    ->Arg(static_cast<int>(duoframe::ConversionMode::kInterlace))
    ->Unit(benchmark::kMicrosecond);

// A Floyd-Steinberg-mode conversion with each dither kind (argument: the
// kind's number), by RGB distance and, with the second argument 1, in OKLab.
void BM_ConvertDither(benchmark::State& state) {
  const auto picture = bench::PhotoLike();
  auto engine = std::make_unique<duoframe::Engine>();
  auto preview = std::make_unique<duoframe::Picture>();
  duoframe::ConvertSettings settings{duoframe::ConversionMode::kFloydSteinberg, 10, -5, 0};
  settings.dither.kind = static_cast<duoframe::DitherKind>(state.range(0));
  settings.dither.colorMatch =
      state.range(1) != 0 ? duoframe::ColorMatch::kPerceptual : duoframe::ColorMatch::kRgb;
  for (auto _ : state) {
    engine->ConvertImage(*picture, settings, *preview);
    benchmark::DoNotOptimize(engine->Image().data());
  }
}
BENCHMARK(BM_ConvertDither)
    ->ArgsProduct(
        {benchmark::CreateDenseRange(0, static_cast<int>(duoframe::DitherKind::kBurkes), 1),
         {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// An interlace conversion planned on one and on two threads (wall-clock time).
void BM_InterlaceThreads(benchmark::State& state) {
  const auto picture = bench::PhotoLike();
  auto engine = std::make_unique<duoframe::Engine>(static_cast<int>(state.range(0)));
  auto preview = std::make_unique<duoframe::Picture>();
  const duoframe::ConvertSettings settings{duoframe::ConversionMode::kInterlace, 10, -5, 0,
                                           duoframe::kDefaultFlickerWeight};
  for (auto _ : state) {
    engine->Convert(*picture, settings, *preview);
    benchmark::DoNotOptimize(engine->Image().data());
  }
}
BENCHMARK(BM_InterlaceThreads)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// What a palette and each picture adjustment add to a conversion, side by
// side with the standard palette and no adjustments (variant 0). An adjusted
// picture converts at its own pace, so each adjustment is also measured as
// the same picture adjusted beforehand and converted with none ("before"
// 1): the same result, without the adjusting.
struct ColorVariant {
  const char* palette;  // nullptr: standard; "new": Colodore and Pepto in turn,
                        // so that the palette's tables are remade every time
  duoframe::ColorAdjustments adjustments;
};
constexpr ColorVariant kColorVariants[] = {
    {nullptr, {}},
    {"colodore", {}},
    {"new", {}},
    {nullptr, {.brightness = 20}},
    {nullptr, {.contrast = 15}},
    {nullptr, {.saturation = 25}},
    {nullptr, {.gamma = 1.2}},
    {nullptr, {20, 15, 25, 1.2}},
    {"new", {20, 15, 25, 1.2}},
};
constexpr int kColorVariantCount = static_cast<int>(std::size(kColorVariants));

void ColorVariantArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "variant", "before"});
  for (const auto mode :
       {duoframe::ConversionMode::kNearestColor, duoframe::ConversionMode::kFloydSteinberg,
        duoframe::ConversionMode::kInterlace}) {
    for (int v = 0; v < kColorVariantCount; ++v) {
      b->Args({static_cast<int>(mode), v, 0});
      if (!kColorVariants[v].adjustments.IsNeutral()) b->Args({static_cast<int>(mode), v, 1});
    }
  }
}

void BM_ConvertColors(benchmark::State& state) {
  auto picture = bench::PhotoLike();
  auto engine = std::make_unique<duoframe::Engine>();
  auto preview = std::make_unique<duoframe::Picture>();
  duoframe::ConvertSettings settings{static_cast<duoframe::ConversionMode>(state.range(0)), 10, -5,
                                     0, duoframe::kDefaultFlickerWeight};
  const auto colodore = *duoframe::FindBuiltInPalette("colodore");
  const auto pepto = *duoframe::FindBuiltInPalette("pepto");
  const ColorVariant& variant = kColorVariants[state.range(1)];
  const bool newPalette = variant.palette && std::string_view(variant.palette) == "new";
  if (variant.palette && !newPalette) settings.palette = *duoframe::FindBuiltInPalette(variant.palette);
  if (state.range(2) == 1) {
    duoframe::AdjustColors(*picture, variant.adjustments, *picture);
  } else {
    settings.adjustments = variant.adjustments;
  }
  bool turn = false;
  for (auto _ : state) {
    if (newPalette) settings.palette = (turn = !turn) ? colodore : pepto;
    engine->Convert(*picture, settings, *preview);
    benchmark::DoNotOptimize(engine->Image().data());
  }
}
BENCHMARK(BM_ConvertColors)->Apply(ColorVariantArguments)->Unit(benchmark::kMicrosecond);

// The adjustments alone, as the desktop program shows the source (variants
// 0 and 3..7 above).
void BM_AdjustColors(benchmark::State& state) {
  const auto picture = bench::PhotoLike();
  auto result = std::make_unique<duoframe::Picture>();
  const duoframe::ColorAdjustments adjustments = kColorVariants[state.range(0)].adjustments;
  for (auto _ : state) {
    duoframe::AdjustColors(*picture, adjustments, *result);
    benchmark::DoNotOptimize(result->data());
  }
}
BENCHMARK(BM_AdjustColors)->DenseRange(3, 7)->Unit(benchmark::kMicrosecond);

// The group encoder alone, over the groups of a dithered conversion.
void BM_EncodePixelGroup(benchmark::State& state) {
  const auto picture = bench::PhotoLike();
  auto engine = std::make_unique<duoframe::Engine>();
  auto preview = std::make_unique<duoframe::Picture>();
  engine->Convert(*picture, {duoframe::ConversionMode::kFloydSteinberg, 0, 0, 0}, *preview);
  for (auto _ : state) {
    unsigned sum = 0;
    for (int i = 0; i < duoframe::kFramePixelCount; i += 4) {
      const std::uint8_t* p = &duoframe::Probe(*engine).FrameMapA()[i];
      sum += duoframe::EncodePixelGroup(
          std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3],
          duoframe::Probe(*engine).CellColorMap()[(i / 160 / 8) * 40 + (i % 160) / 4]);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_EncodePixelGroup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
