// Loading BMP files: a 320x200 24-bit file and a 12,000 x 8,000 24-bit file
// (288 MB), both written to a temporary folder that is removed afterwards.
// The peak_rss_mb counter is the process's peak resident memory so far.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "duoframe/bmp_reader.h"

namespace {

// Measures BMP loading end to end from real files. main makes a private temporary folder and
// writes both pictures into it before registering the benchmarks, so creating them is never timed.
// Each registered run passes its path to LoadFile, which decodes the file again on every pass.
// This path variable is shared by main and WriteBmp, and must name the finished folder before the
// first write.
std::filesystem::path benchFolder;

void Put16(std::vector<char>& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::vector<char>& out, std::uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}

// A bottom-up 24-bit file, written a row at a time.
std::string WriteBmp(const std::string& name, int width, int height) {
  // Rows are padded to a multiple of 4 bytes: a width of 3 gives 9 bytes, rounded up to 12. Widths
  // 320 and 12000 give 960 and 36000, which need no padding.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  std::vector<char> header;
  header.push_back('B');
  header.push_back('M');
  Put32(header, 54 + stride * static_cast<std::uint32_t>(height));
  Put32(header, 0);
  Put32(header, 54);
  Put32(header, 40);
  Put32(header, static_cast<std::uint32_t>(width));
  Put32(header, static_cast<std::uint32_t>(height));
  Put16(header, 1);
  Put16(header, 24);
  // These 24 zero bytes complete the 40-byte info header, so pixels start at byte 54 as declared
  // above.
  for (int i = 0; i < 6; ++i) Put32(header, 0);
  const std::string path = (benchFolder / name).string();
  std::ofstream file(path, std::ios::binary);
  file.write(header.data(), static_cast<std::streamsize>(header.size()));
  std::vector<char> row(stride);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<char>(x);
      row[3 * x + 1] = static_cast<char>(y);
      row[3 * x + 2] = static_cast<char>(x ^ y);
    }
    file.write(row.data(), static_cast<std::streamsize>(stride));
  }
  return path;
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in kilobytes. The peak never falls during a process, so the small file
  // is registered ahead of the large one.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void LoadFile(benchmark::State& state, const std::string& path) {
  duoframe::Picture picture;
  std::string error;
  for (auto _ : state) {
    if (!duoframe::LoadBmpFile(path, picture, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(picture.data());
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchFolder = std::filesystem::temp_directory_path() / "duoframe_bmp_bench_XXXXXX";
  std::string pattern = benchFolder.string();
  // mkdtemp replaces the six trailing X characters in place, hence the writable string copied back
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  benchFolder = pattern;
  const std::string small = WriteBmp("small.bmp", 320, 200);
  const std::string large = WriteBmp("large.bmp", 12000, 8000);
  benchmark::RegisterBenchmark("LoadBmpFile/320x200_24bit", LoadFile, small)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("LoadBmpFile/12000x8000_24bit", LoadFile, large)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(benchFolder);
  return 0;
}
