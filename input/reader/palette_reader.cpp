// Reading .vpl palette files, and palettes by name or path.

#include "duoframe/palette_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace duoframe {

// Turns a palette argument into a Palette, or into false with a message in `error`. LoadPalette
// tries the built-in names first and passes what is left to ReadPaletteFile, which gathers the
// file's text under a size cap before ParsePaletteText sees it.
bool ReadPaletteFile(const std::string& path, Palette& palette, std::string& error) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) {
    error = "Cannot open file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // Checked before the append, so `text` never outgrows the limit, even when the input's size
    // isn't known beforehand; exactly the limit still passes.
    if (text.size() + got > kMaxPaletteFileSize) {
      error = path + ": too large for a palette file (over " +
              std::to_string(kMaxPaletteFileSize / 1024) + " KB)";
      return false;
    }
    text.append(buffer, got);
  }
  // fread returns 0 both at the end and on an error; without this test a half-read file would be
  // parsed as complete.
  if (std::ferror(file.get())) {
    error = "Cannot read file " + path + ": " + std::strerror(errno);
    return false;
  }
  return ParsePaletteText(text, path, palette, error);
}

bool LoadPalette(const std::string& nameOrPath, Palette& palette, std::string& error) {
  // A built-in name wins over a file of the same name.
  if (const auto builtIn = FindBuiltInPalette(nameOrPath)) {
    palette = *builtIn;
    return true;
  }
  // A bare word that names no file was meant as a built-in name.
  std::error_code ignored;
  // "foo.vpl" or "dir/foo" skips this test, so when missing it gets the "Cannot open file" message
  // instead. With `ignored`, a failed lookup counts as absent rather than throwing.
  if (nameOrPath.find_first_of("./") == std::string::npos &&
      !std::filesystem::exists(nameOrPath, ignored)) {
    error = "unknown palette '" + nameOrPath + "': not one of " + BuiltInPaletteNames() +
            ", nor a .vpl file";
    return false;
  }
  return ReadPaletteFile(nameOrPath, palette, error);
}

}  // namespace duoframe
