// libFuzzer target: any bytes as a settings file. Reading either succeeds,
// and the settings written back read back the same, or fails with a
// one-line message that starts with the file's name, leaving the settings
// untouched.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "duoframe/settings_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duoframe;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SettingsValue defaults;
  SettingsValue value;
  std::string error;
  if (!ReadSettingsText(text, "fuzz.dfs", value, error)) {
    if (!error.starts_with("fuzz.dfs:") || error.find('\n') != std::string::npos ||
        !(value == defaults))
      std::abort();
    return 0;
  }
  SettingsValue again;
  if (!ReadSettingsText(WriteSettingsText(value), "again.dfs", again, error) || !(again == value))
    std::abort();
  return 0;
}
