// The duoframe-convert command line of a set of settings.

#include "duoframe/settings_text.h"

namespace duoframe {

// Empty text counts as not plain and becomes '', because an unquoted empty word would vanish from
// the command line.
std::string ShellQuoted(std::string_view text) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
  };
  bool allPlain = !text.empty();
  for (char c : text) allPlain = allPlain && plain(c);
  if (allPlain) return std::string(text);
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string CommandLineText(const SettingsValue& value, std::span<const std::string> arguments) {
  std::string command = "duoframe-convert";
  for (const Setting& setting : SettingsTable()) {
    if (setting.scope != SettingScope::kConversion || value.IsDefault(setting)) continue;
    command += " --";
    command += setting.key;
    // A flag is written as its bare name; the other kinds are followed by their value as a
    // separate, quoted word.
    if (setting.kind != SettingKind::kFlag) {
      command += ' ';
      command += ShellQuoted(SettingValueText(setting, value.Get(setting)));
    }
  }
  for (const std::string& argument : arguments) {
    command += ' ';
    command += ShellQuoted(argument);
  }
  return command;
}

}  // namespace duoframe
