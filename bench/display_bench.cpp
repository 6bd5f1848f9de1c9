// The display model and the quality figures for one converted picture.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_pictures.h"
#include "duoframe/display.h"
#include "duoframe/engine.h"
#include "duoframe/measures.h"

namespace {

using duoframe::Picture;

// The photo-like picture, converted with Floyd-Steinberg.
struct Converted {
  std::unique_ptr<Picture> source = bench::PhotoLike();
  std::unique_ptr<duoframe::ConversionResult> result =
      std::make_unique<duoframe::ConversionResult>();
  // Both members are initialised before this body runs, so the conversion can read source and
  // write into result.
  Converted() { duoframe::Converter().Convert(*source, {}, *result); }
};

// The conversion and the frame allocations happen before the loop, so only the drawing of the two
// frames is timed. Each pass overwrites the same two pictures.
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

// The frames are drawn once, ahead of the loop, which leaves only the measuring in the timed part.
void BM_MeasureQuality(benchmark::State& state) {
  const Converted c;
  auto a = std::make_unique<Picture>(), b = std::make_unique<Picture>();
  duoframe::RenderC64Frames(c.result->image, duoframe::kStandardPalette, *a, *b);
  // One scratch object serves every pass, so creating it does not count towards the time.
  auto scratch = duoframe::MakeQualityScratch();
  for (auto _ : state) {
    benchmark::DoNotOptimize(duoframe::MeasureQuality(*c.source, *a, *b, *scratch));
  }
}
BENCHMARK(BM_MeasureQuality)->Unit(benchmark::kMicrosecond);

// What the quality benchmark and the planning mode do per candidate image.
void BM_RenderAndMeasure(benchmark::State& state) {
  // Unlike the two benchmarks above, drawing and measuring share the timed loop: each pass redraws
  // both frames and then compares them with the source, so the order matters.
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
  // Blending needs finished frames; they stay unchanged while the loop rewrites blend from them.
  duoframe::RenderC64Frames(c.result->image, duoframe::kStandardPalette, *a, *b);
  for (auto _ : state) {
    duoframe::BlendFrames(*a, *b, *blend);
    benchmark::DoNotOptimize(blend->data());
  }
}
BENCHMARK(BM_BlendFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
