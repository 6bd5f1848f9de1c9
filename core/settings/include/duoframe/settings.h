#pragma once
// Every setting of a conversion, described once: the table the command line,
// the desktop and the page are built from, and the value type that holds one
// complete set of settings and turns it into the engine's settings.
//
//   duoframe::SettingsValue value;                 // every setting at its default
//   std::string error;
//   if (!value.Set("gamma", "1.05", error)) ...    // "gamma: '1,05' is not a number"
//   duoframe::EngineSettings engine;
//   if (!ToEngineSettings(value, engine, error)) ...
//   // engine.convert, engine.framing, engine.format go to the engine and the
//   // writers; a palette file named in engine.paletteFile is the caller's to
//   // read into engine.convert.palette.
//
//   for (const duoframe::Setting& setting : duoframe::SettingsTable()) ...
//
// A setting's key is also its long command-line flag ("red": --red) and its
// key in a settings file (settings_text.h). Adding a setting is one entry in
// settings_table.cpp (which says how it reaches EngineSettings) plus the
// engine code behind it.
//
// Values are parsed from text with one syntax everywhere:
//   integer   decimal with an optional sign ("-20", "+7"), or hexadecimal
//             after "$", "x", "X", "0x" or "0X" ("$1F", "0x1f"), no sign;
//             leading spaces are skipped, nothing may follow; a value must
//             fit 32 bits (hexadecimal is taken as a signed 32-bit pattern);
//   real      a decimal number ("1.05", "2"), kept at the setting's
//             precision: the value is the number shown with that many
//             decimals, so that a shown "1.05" is the 1.05 converted with;
//   choice    one of the setting's words ("interlace");
//   position  "X%,Y%", two reals in the range, each with an optional "%";
//   file      a path or, where the setting has choices, one of their words;
//   text      any text but the empty one;
//   flag      set or not; as text "on"/"off" (a settings file's form).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "duoframe/engine.h"
#include "duoframe/framing.h"
#include "duoframe/output_formats.h"

namespace duoframe {

enum class SettingKind { kInteger, kReal, kChoice, kPosition, kFile, kText, kFlag };

// kConversion: a setting of the conversion (what decides the output's bytes),
// held in settings files; kCommandLine: a setting of duoframe-convert's run
// alone (where to write, how many jobs), never in a file.
enum class SettingScope { kConversion, kCommandLine };

struct EngineSettings;
struct SettingValue;

// One word of a choice, or a named preset of a position or file setting.
struct SettingChoice {
  std::string_view word{};     // "fs": the command line's and the file's word
  std::string_view caption{};  // "Floyd Steinberg": what the window shows
  std::string_view help{};     // one line
  // A choice's engine code (the enum's number that the word stands for);
  // a position preset's X (and `second` its Y).
  double number = 0;
  double second = 0;
};

struct Setting {
  std::string_view key{};  // "red": --red, and the key in a settings file
  char shortFlag = 0;      // 'd' for -d; 0: none
  SettingKind kind = SettingKind::kInteger;
  SettingScope scope = SettingScope::kConversion;
  std::string_view caption{};  // the window's caption, mnemonic "&" included
  std::string_view group{};    // the caption of the window's group or menu it sits in
  double minimum = 0;          // integer, real, position
  double maximum = 0;
  int precision = 0;  // decimals a real (or position) is shown and kept with
  // choice: its words (the first is not necessarily the default); position:
  // named presets; file: the words that name built-ins instead of a file.
  std::span<const SettingChoice> choices{};
  double defaultNumber = 0;        // integer, real, flag (0, 1), choice (its number), position's X
  double defaultSecond = 0;        // position's Y
  std::string_view defaultText{};  // file, text ("" for text: the front end decides)
  std::string_view unit{};         // "%" or "", what a number counts
  std::string_view valueName{};    // "N", "PATH": the value in --help; choices: their words
  std::string_view help{};         // one line, without range or default
  // How the value reaches the engine's settings; null for kCommandLine ones.
  void (*apply)(const SettingValue& value, EngineSettings& engine) = nullptr;
};

// Every setting, in the order --help and the windows show them.
std::span<const Setting> SettingsTable();
// The setting of that key (or long flag without "--"), or null.
const Setting* FindSetting(std::string_view key);
// The setting of that short flag ('d'), or null.
const Setting* FindSettingByShortFlag(char flag);
// The position of `setting` in SettingsTable().
std::size_t SettingIndex(const Setting& setting);

// One setting's value.
struct SettingValue {
  double number = 0;   // integer, real, flag (0, 1), choice (the choice's number), position's X
  double second = 0;   // position's Y
  std::string text{};  // file and text
  bool operator==(const SettingValue&) const = default;
};

// The default value of `setting`.
SettingValue DefaultValue(const Setting& setting);

// Parses `text` as a value of `setting` (the syntax above), range checked
// and quantised. On failure `error` says why, without the setting's name
// ("101 is out of range -100..100"), and `value` is left as it was.
bool ParseSettingValue(const Setting& setting, std::string_view text, SettingValue& value,
                       std::string& error);

// The text form of a value, which ParseSettingValue reads back as the same
// value: "-20", "1.05", "interlace", "50%,30%", "on".
std::string SettingValueText(const Setting& setting, const SettingValue& value);

// The word of a choice value ("fs"), empty if it has none.
std::string_view ChoiceWord(const Setting& setting, const SettingValue& value);

// The range as --help and the messages show it: "-100..100", "0.2..5.0".
std::string RangeText(const Setting& setting);

// A real rounded to `precision` decimals: the value a shown number stands for.
double Quantize(double value, int precision);

// A whole number in the syntax above (decimal, "$1F", "x1F", "0x1F"), or
// nothing where the text is not one.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

// One complete set of settings: every entry of the table at its default
// until set. Setting a value checks it; a value that fails changes nothing.
class SettingsValue {
 public:
  SettingsValue();

  // The value of a setting; `key` must name one.
  const SettingValue& Get(std::string_view key) const;
  const SettingValue& Get(const Setting& setting) const;
  double Number(std::string_view key) const { return Get(key).number; }
  const std::string& Text(std::string_view key) const { return Get(key).text; }

  // Parses and sets; the error names the setting: "red: 101 is out of range
  // -100..100", "unknown setting 'colour'".
  bool Set(std::string_view key, std::string_view text, std::string& error);
  // Sets a value given as a number (integer, real, flag, choice's number,
  // position's X with `second` its Y) or text (file, text): range checked
  // and quantised like parsed text.
  bool Set(const Setting& setting, const SettingValue& value, std::string& error);
  // Back to the default.
  void Reset(const Setting& setting);

  bool IsDefault(const Setting& setting) const;
  bool operator==(const SettingsValue&) const = default;

 private:
  std::vector<SettingValue> values_;  // in SettingsTable() order
};

// What the engine and the writers are given.
struct EngineSettings {
  // palette: a built-in one's colours; a file's, once read, the caller's.
  ConvertSettings convert;
  FramingSettings framing;
  OutputFormat format = OutputFormat::kExecutable;  // the packed form with pack
  bool pack = false;
  std::string paletteFile;  // a .vpl file to read into convert.palette; empty: built-in
  std::string diskName;     // empty: the front end names the disk
  std::string sidFile;      // a SID tune the packed program plays; empty: none
  bool slideshow = false;   // a slideshow disk (pack is then implied)
  int showSeconds = 0;      // a slideshow's time a picture; 0: until a key
};

// The engine's settings for `value`. False (with `error`, "pack: only with
// format prg or d64", the first setting named) where settings do not go
// together.
bool ToEngineSettings(const SettingsValue& value, EngineSettings& engine, std::string& error);

}  // namespace duoframe
