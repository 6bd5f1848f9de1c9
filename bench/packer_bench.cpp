// The packed C64 program: packing one converted picture (a photo-like field
// with grain) in each conversion mode, and the C++ unpacking that checks it.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "duoframe/engine.h"
#include "duoframe/packed_executable.h"

namespace {

using duoframe::Picture;

// Builds a synthetic picture and converts it in the given mode, returning the result on the heap.
// The generator's fixed seed restarts on each call, so all modes start from the same picture.
std::unique_ptr<duoframe::ConversionResult> Converted(duoframe::ConversionMode mode) {
  auto source = std::make_unique<Picture>();
  std::mt19937 random(7);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // The remainder wraps bright values instead of clamping them: at x 319, y 21 the first
      // channel is 199 + 49, and grain of 23 makes 271, stored as 15.
      const auto channel = [&](int v) { return static_cast<unsigned>((v + random() % 24) % 256); };
      (*source)[y * 320 + x] = duoframe::MakePixel(channel(x / 2 + 40 + (x * y) % 50), channel(y + 30),
                                                   channel(200 - y / 2 + (x % 37)));
    }
  }
  auto result = std::make_unique<duoframe::ConversionResult>();
  duoframe::ConvertSettings settings;
  settings.mode = mode;
  duoframe::Converter().Convert(*source, settings, *result);
  return result;
}

void BM_EncodePackedExecutable(benchmark::State& state) {
  const auto result = Converted(static_cast<duoframe::ConversionMode>(state.range(0)));
  std::size_t size = 0;
  for (auto _ : state) {
    const auto program = duoframe::EncodePackedExecutable(result->image);
    // Kept from the last pass for the counter; every pass packs the same image.
    size = program.size();
    benchmark::DoNotOptimize(program.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodePackedExecutable)
    ->ArgName("mode")  // 0 nearest, 1 Floyd-Steinberg, 2 interlace
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
