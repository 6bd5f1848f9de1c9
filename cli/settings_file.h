#pragma once
// Reading the text of a settings file named by --settings.

#include <string>

namespace duoframe::cli {

// A settings file is small; a larger file is refused rather than read.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;

// The whole text of the file at `path`; false with the reason in `error`
// ("Cannot open file my.dfs: No such file or directory").
bool ReadSettingsFile(const std::string& path, std::string& text, std::string& error);

}  // namespace duoframe::cli
