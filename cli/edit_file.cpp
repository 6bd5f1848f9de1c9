/*
 * Reads a whole edit file into memory, has ParseEdits turn it into operations, and hands them to
 * the caller only when every step has succeeded.
 */
#include "edit_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace duoframe::cli {

bool LoadEditFile(const std::string& path, EditFile& edits, std::string& error) {
  // Far beyond any touch-up (a million paints take about 20 MB).
  constexpr std::size_t kLongestEditFile = 64u << 20;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) {
    error = "Cannot open edit file " + path + ": " + std::generic_category().message(errno);
    return false;
  }
  std::string text;
  char buffer[65536];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get())) {
    text.append(buffer, got);
    // Checked after each chunk, so an endless input such as a device is given up soon after the
    // limit.
    if (text.size() > kLongestEditFile) {
      error = path + ": an edit file of more than 64 MB";
      return false;
    }
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(file.get())) {
    error = "Cannot read edit file " + path + ": " + std::generic_category().message(errno);
    return false;
  }
  EditFile read{path, {}};
  if (!ParseEdits(text, read.ops, error)) {
    error = path + ": " + error;
    return false;
  }
  edits = std::move(read);
  return true;
}

}  // namespace duoframe::cli
