// The settings file: written and read.

#include "duoframe/settings_text.h"

namespace duoframe {
namespace {

bool IsTextKind(const Setting& setting) {
  return setting.kind == SettingKind::kFile || setting.kind == SettingKind::kText;
}

// Escapes whatever would end the value or the line early, so that a text always fits on one line
// and Unquoted gets it back unchanged: C:\a is written as "C:\\a".
std::string QuotedValue(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        quoted += c;
    }
  }
  return quoted + "\"";
}

// The inside of a quoted value, its escapes undone; false where the quotes
// do not close at the end or an escape is unknown.
bool Unquoted(std::string_view text, std::string& value) {
  value.clear();
  // Starts behind the opening quote, which the caller has already seen.
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    // The first quote without a backslash must be the last character, so "a" b is refused instead
    // of being cut to a.
    if (c == '"') return i + 1 == text.size();
    if (c != '\\') {
      value += c;
      continue;
    }
    // A backslash at the very end has nothing to escape.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '"':
      case '\\':
        value += text[i];
        break;
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      case 't':
        value += '\t';
        break;
      default:
        return false;
    }
  }
  return false;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Dropping the carriage return lets files with Windows line ends read like others.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

// Writes every conversion setting, those at their default too, so that a file read later does not
// depend on the values held then.
std::string WriteSettingsText(const SettingsValue& value) {
  std::string text = std::string(kSettingsFileHeading) + "\n";
  for (const Setting& setting : SettingsTable()) {
    if (setting.scope != SettingScope::kConversion) continue;
    const std::string shown = SettingValueText(setting, value.Get(setting));
    text += std::string(setting.key) + " = " + (IsTextKind(setting) ? QuotedValue(shown) : shown) +
            "\n";
  }
  return text;
}

bool ReadSettingsText(std::string_view text, std::string_view fileName, SettingsValue& value,
                      std::string& error) {
  // Lines are applied to a copy, so an error in a later line leaves the caller's value untouched.
  // Settings the file does not name keep the value they had.
  SettingsValue read = value;
  // A byte order mark, as some editors write one.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // The last line may lack its line end. Without this test npos + 1 would wrap to 0, and the
    // same text would be read again without end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    const auto fail = [&](const std::string& reason) {
      error = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + reason;
      return false;
    };
    if (line.empty() || line.front() == '#') continue;
    // The first equals sign divides the line, so a value may contain further ones.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("expected KEY = VALUE");
    const std::string_view key = Trimmed(line.substr(0, equals));
    std::string_view shown = Trimmed(line.substr(equals + 1));
    const Setting* setting = FindSetting(key);
    if (setting == nullptr) return fail(std::string("unknown setting '").append(key) + "'");
    if (setting->scope != SettingScope::kConversion)
      return fail(std::string(key) + ": given on the command line only, not in a settings file");
    // Declared outside the block below because `shown` may become a view of it and is used until
    // the line is done.
    std::string unquoted;
    if (shown.starts_with('"')) {
      if (!IsTextKind(*setting) || !Unquoted(shown, unquoted))
        return fail(std::string(key) + ": " + std::string(shown) + " is not a quoted text");
      shown = unquoted;
    }
    // An empty text is the default where the default is none ("disk-name").
    if (shown.empty() && IsTextKind(*setting) && setting->defaultText.empty()) {
      // WriteSettingsText writes an unset name or tune as "", which Set would refuse as empty;
      // resetting makes such a file readable.
      read.Reset(*setting);
      continue;
    }
    std::string reason;
    // A key given twice is simply set twice, and the later line wins.
    if (!read.Set(key, shown, reason)) return fail(reason);
  }
  value = std::move(read);
  return true;
}

}  // namespace duoframe
