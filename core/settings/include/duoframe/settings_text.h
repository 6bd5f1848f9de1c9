#pragma once
// The texts made from the settings (settings.h): the settings file, the
// table as JSON, and the duoframe-convert command line of a set of settings.
//
//   std::string text = WriteSettingsText(value);          // save
//   if (!ReadSettingsText(text, "my.dfs", value, error))  // load
//     ...  // "my.dfs:3: red: 101 is out of range -100..100"
//   std::string json = SettingsSchemaJson();
//   std::string command = CommandLineText(value, {"-o", "pic.prg", "pic.jpg"});
//
// A settings file is text, one setting a line, "KEY = VALUE", KEY a
// conversion setting's key (its long flag) and VALUE its text form
// (settings.h); a text or file value may be written in double quotes, in
// which \" and \\ stand for " and \. Blank lines and lines starting with "#"
// are skipped. A setting the file does not name keeps the value it had.
//
//   # duoframe settings
//   dither = interlace
//   red = -20
//   gamma = 1.05
//   crop-at = 50%,30%
//   palette = "my palette.vpl"

#include <span>
#include <string>
#include <string_view>

#include "duoframe/settings.h"

namespace duoframe {

// The first line of a settings file as written.
inline constexpr std::string_view kSettingsFileHeading = "# duoframe settings";

// Every conversion setting of `value`, one a line, in table order, headed by
// kSettingsFileHeading.
std::string WriteSettingsText(const SettingsValue& value);

// Reads a settings file's text into `value`. On failure `error` names the
// file (as `fileName`), the line and the key, and `value` is left as it was.
bool ReadSettingsText(std::string_view text, std::string_view fileName, SettingsValue& value,
                      std::string& error);

// The table as a JSON array, one object per setting: key, flag ("--red"),
// short ("-d", where there is one), kind, scope, caption, group, minimum,
// maximum, precision, unit, default, value name, help, and choices (word,
// caption, help, number, second).
std::string SettingsSchemaJson();

// `text` quoted for a POSIX shell where it needs it ("pic 1.png" ->
// 'pic 1.png').
std::string ShellQuoted(std::string_view text);

// "duoframe-convert" followed by the flags of every conversion setting that
// is not at its default, in table order, and then `arguments` (outputs,
// inputs, as given: "--" before an input whose name starts with "-"), each
// shell-quoted. Run, it converts with exactly `value`.
std::string CommandLineText(const SettingsValue& value, std::span<const std::string> arguments);

}  // namespace duoframe
