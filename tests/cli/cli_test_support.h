#pragma once
// Helpers for the converter's tests: a scratch folder, a small BMP writer,
// running the built converter, and reading back what it wrote.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "duoframe/picture.h"
#include "scratch_folder.h"

namespace duoframe::cli_test {

using Bytes = std::vector<std::uint8_t>;

using test::ScratchFolder;

// A width x height 24-bit bottom-up BMP whose pixel (x, y) is colour(x, y).
Bytes MakeBmp(int width, int height, const std::function<PixelWord(int, int)>& color);
// A photo-like test pattern: gradients with a little texture.
PixelWord Pattern(int x, int y);

void WriteBytes(const std::string& path, const Bytes& bytes);
std::optional<Bytes> ReadBytes(const std::string& path);

// The picture in a PNG file, 8-bit RGB, or nothing when it is not 320x200.
std::optional<Picture> ReadPng(const std::string& path);

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
  long peakKilobytes = 0;  // the process's largest resident memory
};

// Runs the built converter with `args` in the folder `workingFolder`. With
// `stderrTerminal` standard error is a pseudo-terminal.
RunResult RunConvert(const std::vector<std::string>& args, const std::string& workingFolder,
                     bool stderrTerminal = false);

// Runs a /bin/sh script in `workingFolder`, with $CONVERT naming the built
// converter: for pipes and redirections as a shell makes them.
RunResult RunShell(const std::string& script, const std::string& workingFolder);

}  // namespace duoframe::cli_test
