// The display model and the quality figures for one converted picture.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "duoframe/display.h"
#include "duoframe/engine.h"

namespace {

using duoframe::Picture;

// Smooth colour fields with grain, converted with Floyd-Steinberg.
struct Converted {
  std::unique_ptr<Picture> source = std::make_unique<Picture>();
  std::unique_ptr<duoframe::ConversionResult> result =
      std::make_unique<duoframe::ConversionResult>();
  Converted() {
    std::mt19937 random(7);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const auto channel = [&](int v) {
          return static_cast<unsigned>((v + random() % 24) % 256);
        };
        (*source)[y * 320 + x] =
            duoframe::MakePixel(channel(x / 2 + 40), channel(y + 30), channel(200 - y / 2));
      }
    }
    duoframe::Converter().Convert(*source, {}, *result);
  }
};

void BM_RenderC64Frames(benchmark::State& state) {
  const Converted c;
  auto a = std::make_unique<Picture>(), b = std::make_unique<Picture>();
  const auto palette = duoframe::kStandardPalette;
  for (auto _ : state) {
    duoframe::RenderC64Frames(c.result->image, palette, *a, *b);
    benchmark::DoNotOptimize(a->data());
  }
}
BENCHMARK(BM_RenderC64Frames)->Unit(benchmark::kMicrosecond);

void BM_MeasureQuality(benchmark::State& state) {
  const Converted c;
  auto a = std::make_unique<Picture>(), b = std::make_unique<Picture>();
  duoframe::RenderC64Frames(c.result->image, duoframe::kStandardPalette, *a, *b);
  auto scratch = duoframe::MakeQualityScratch();
  for (auto _ : state) {
    benchmark::DoNotOptimize(duoframe::MeasureQuality(*c.source, *a, *b, *scratch));
  }
}
BENCHMARK(BM_MeasureQuality)->Unit(benchmark::kMicrosecond);

// What the quality benchmark and the planning mode do per candidate image.
void BM_RenderAndMeasure(benchmark::State& state) {
  const Converted c;
  auto a = std::make_unique<Picture>(), b = std::make_unique<Picture>();
  const auto palette = duoframe::kStandardPalette;
  auto scratch = duoframe::MakeQualityScratch();
  for (auto _ : state) {
    duoframe::RenderC64Frames(c.result->image, palette, *a, *b);
    benchmark::DoNotOptimize(duoframe::MeasureQuality(*c.source, *a, *b, *scratch));
  }
}
BENCHMARK(BM_RenderAndMeasure)->Unit(benchmark::kMicrosecond);

void BM_BlendFrames(benchmark::State& state) {
  const Converted c;
  auto a = std::make_unique<Picture>(), b = std::make_unique<Picture>(),
       blend = std::make_unique<Picture>();
  duoframe::RenderC64Frames(c.result->image, duoframe::kStandardPalette, *a, *b);
  for (auto _ : state) {
    duoframe::BlendFrames(*a, *b, *blend);
    benchmark::DoNotOptimize(blend->data());
  }
}
BENCHMARK(BM_BlendFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
