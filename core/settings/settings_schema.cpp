// The table as JSON, for tools and for the page.

#include <cstdio>

#include "duoframe/settings_text.h"
#include "settings_number.h"

namespace duoframe {
namespace {

using settings_detail::NumberText;

// With no default label, a compiler that warns about unhandled enumerators can point here when a
// kind is added.
std::string_view KindName(SettingKind kind) {
  switch (kind) {
    case SettingKind::kInteger:
      return "integer";
    case SettingKind::kReal:
      return "real";
    case SettingKind::kChoice:
      return "choice";
    case SettingKind::kPosition:
      return "position";
    case SettingKind::kFile:
      return "file";
    case SettingKind::kText:
      return "text";
    case SettingKind::kFlag:
      return "flag";
  }
  return {};
}

// Escapes quotes, backslashes and control characters; other bytes pass unchanged, which leaves
// UTF-8 sequences whole. The cast to unsigned char matters where char is signed: bytes from 0x80
// up would otherwise be negative and be taken for control characters.
std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// Builds one JSON object, member by member.
class JsonObject {
 public:
  // `json` is inserted as it stands, so it must already be valid JSON; only the name is quoted
  // here. Plain strings go through Text.
  void Member(std::string_view name, const std::string& json) {
    text_ += text_.empty() ? "{" : ", ";
    text_ += JsonString(name);
    text_ += ": ";
    text_ += json;
  }
  void Text(std::string_view name, std::string_view value) { Member(name, JsonString(value)); }
  // Needs at least one earlier Member call, since the opening brace is written with the first
  // member.
  std::string Done() const { return text_ + "}"; }

 private:
  std::string text_;
};

// The default as JSON: a number, a word, [x, y], a text or true/false.
std::string DefaultJson(const Setting& setting) {
  const SettingValue value = DefaultValue(setting);
  switch (setting.kind) {
    case SettingKind::kInteger:
    case SettingKind::kReal:
      return NumberText(value.number, setting.precision);
    case SettingKind::kPosition:
      return std::string("[").append(NumberText(value.number, setting.precision)) + ", " +
             NumberText(value.second, setting.precision) + "]";
    case SettingKind::kFlag:
      return value.number != 0 ? "true" : "false";
    case SettingKind::kChoice:
    case SettingKind::kFile:
    case SettingKind::kText:
      break;
  }
  // A choice's default is thus given as its word and not as its engine number.
  return JsonString(SettingValueText(setting, value));
}

// `second` is written only for position presets, where it is the Y; in other kinds a reader of the
// JSON will not find the member.
std::string ChoiceJson(const Setting& setting, const SettingChoice& choice) {
  JsonObject object;
  object.Text("word", choice.word);
  object.Text("caption", choice.caption);
  object.Text("help", choice.help);
  object.Member("number", NumberText(choice.number, setting.precision));
  if (setting.kind == SettingKind::kPosition)
    object.Member("second", NumberText(choice.second, setting.precision));
  return object.Done();
}

}  // namespace

// Builds one object per setting in table order. Some members depend on the setting, so a consumer
// must allow for their absence: the short flag, and the limits, precision and range.
std::string SettingsSchemaJson() {
  std::string json = "[\n";
  bool first = true;
  for (const Setting& setting : SettingsTable()) {
    JsonObject object;
    object.Text("key", setting.key);
    object.Text("flag", std::string("--").append(setting.key));
    if (setting.shortFlag != 0) object.Text("short", std::string("-") + setting.shortFlag);
    object.Text("kind", KindName(setting.kind));
    object.Text("scope",
                setting.scope == SettingScope::kConversion ? "conversion" : "command-line");
    object.Text("caption", setting.caption);
    object.Text("group", setting.group);
    const bool numeric = setting.kind == SettingKind::kInteger ||
                         setting.kind == SettingKind::kReal ||
                         setting.kind == SettingKind::kPosition;
    if (numeric) {
      object.Member("minimum", NumberText(setting.minimum, setting.precision));
      object.Member("maximum", NumberText(setting.maximum, setting.precision));
      object.Member("precision", std::to_string(setting.precision));
      object.Text("range", RangeText(setting));
    }
    object.Text("unit", setting.unit);
    // The default appears twice: here in its JSON type, and below in the text form that the parser
    // reads. A position of 50 and 30 is [50, 30] here and "50%,30%" there.
    object.Member("default", DefaultJson(setting));
    object.Text("defaultText", SettingValueText(setting, DefaultValue(setting)));
    object.Text("valueName", setting.valueName);
    object.Text("help", setting.help);
    std::string choices;
    for (const SettingChoice& choice : setting.choices)
      choices.append(choices.empty() ? "" : ", ").append(ChoiceJson(setting, choice));
    // Written even without choices, as an empty array, so a consumer can loop over it without a
    // test.
    object.Member("choices", std::string("[").append(choices) + "]");
    // The separator goes before each object but the first, because JSON allows no comma after the
    // last.
    json += first ? "  " : ",\n  ";
    json += object.Done();
    first = false;
  }
  return json + "\n]\n";
}

}  // namespace duoframe
