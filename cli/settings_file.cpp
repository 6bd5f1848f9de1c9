/*
 * Reads a whole file in 4 KB chunks and assigns `text` only on success, so a failed read leaves
 * the caller's string alone.
 */
#include "settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace duoframe::cli {

bool ReadSettingsFile(const std::string& path, std::string& text, std::string& error) {
  const auto fail = [&](const char* what) {
    error = std::string(what) + " " + path + ": " + std::strerror(errno);
    return false;
  };
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) return fail("Cannot open file");
  std::string read;
  char chunk[4096];
  while (true) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    read.append(chunk, got);
    // Checked per chunk, so an endless source such as a device stops at most one chunk past the
    // limit.
    if (read.size() > kMaxSettingsFileBytes) {
      error = path + ": more than 1 MB, not a settings file";
      return false;
    }
    if (got < sizeof chunk) break;
  }
  // A short read means either end of file or an error; only ferror tells which.
  if (std::ferror(file.get()) != 0) return fail("Cannot read file");
  text = std::move(read);
  return true;
}

}  // namespace duoframe::cli
