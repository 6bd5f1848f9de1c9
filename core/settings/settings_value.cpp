// Finding settings, parsing and checking their values, the value type and
// its way to the engine's settings.

#include <cmath>

#include "duoframe/settings.h"
#include "settings_number.h"

namespace duoframe {
namespace {

using settings_detail::NumberText;
using settings_detail::ParseReal;

// Both ends count as inside. A NaN fails both comparisons and is therefore refused.
bool InRange(const Setting& setting, double value) {
  return value >= setting.minimum && value <= setting.maximum;
}

std::string Quoted(std::string_view text) {
  return std::string("'").append(text) + "'";
}

std::string WordList(const Setting& setting) {
  std::string list;
  for (const SettingChoice& choice : setting.choices) {
    if (!list.empty()) list += ", ";
    list += choice.word;
  }
  return list;
}

std::string OutOfRange(std::string_view shown, const Setting& setting) {
  return std::string(shown) + " is out of range " + RangeText(setting);
}

// A file setting without choices, such as `sid`, can only be given a path; `palette` also takes
// built-in names, so it is told "empty name", like a text setting.
std::string EmptyMessage(const Setting& setting) {
  return setting.kind == SettingKind::kFile && setting.choices.empty() ? "empty path"
                                                                       : "empty name";
}

std::string NotAPosition(std::string_view text, const Setting& setting) {
  return Quoted(text) + " is not " + std::string(setting.valueName) + " with X and Y in " +
         RangeText(setting);
}

// One coordinate of a position: a real in range, with an optional unit.
std::optional<double> Coordinate(const Setting& setting, std::string_view part) {
  if (!setting.unit.empty() && part.ends_with(setting.unit))
    part.remove_suffix(setting.unit.size());
  const auto number = ParseReal(part, setting.precision);
  if (!number || !InRange(setting, *number)) return std::nullopt;
  return number;
}

// Checks (and quantises) a value given as numbers; the error without the
// setting's name.
bool CheckValue(const Setting& setting, SettingValue& value, std::string& error) {
  switch (setting.kind) {
    case SettingKind::kInteger:
      // A fraction is refused and not rounded: 3.5 gives an error for an integer setting. This
      // comes before the range check, whose message shows no decimals and would hide the fraction.
      if (value.number != std::floor(value.number)) {
        error = Quoted(NumberText(value.number, 6)) + " is not a whole number";
        return false;
      }
      if (!InRange(setting, value.number)) {
        error = OutOfRange(NumberText(value.number, 0), setting);
        return false;
      }
      return true;
    case SettingKind::kReal:
      // Quantised before the range check, so that the number tested is the one that gets stored.
      value.number = Quantize(value.number, setting.precision);
      if (!InRange(setting, value.number)) {
        error = OutOfRange(NumberText(value.number, setting.precision), setting);
        return false;
      }
      return true;
    case SettingKind::kPosition:
      value.number = Quantize(value.number, setting.precision);
      value.second = Quantize(value.second, setting.precision);
      if (!InRange(setting, value.number) || !InRange(setting, value.second)) {
        error = NotAPosition(SettingValueText(setting, value), setting);
        return false;
      }
      return true;
    case SettingKind::kChoice:
      for (const SettingChoice& choice : setting.choices)
        if (choice.number == value.number) return true;
      error = NumberText(value.number, 6) + " is not the number of one of " + WordList(setting);
      return false;
    case SettingKind::kFile:
    case SettingKind::kText:
      if (value.text.empty()) {
        error = EmptyMessage(setting);
        return false;
      }
      return true;
    case SettingKind::kFlag:
      if (value.number != 0 && value.number != 1) {
        error = NumberText(value.number, 6) + " is not on (1) or off (0)";
        return false;
      }
      return true;
  }
  return false;
}

std::string Named(const Setting& setting, const std::string& reason) {
  return std::string(setting.key) + ": " + reason;
}

}  // namespace

const Setting* FindSetting(std::string_view key) {
  for (const Setting& setting : SettingsTable())
    if (setting.key == key) return &setting;
  return nullptr;
}

const Setting* FindSettingByShortFlag(char flag) {
  // 0 never matches, so a setting whose shortFlag is 0 cannot be found through it.
  if (flag == 0) return nullptr;
  for (const Setting& setting : SettingsTable())
    if (setting.shortFlag == flag) return &setting;
  return nullptr;
}

// The setting must be an element of the table itself, as the index is the distance between two
// addresses. For a copy of a Setting the subtraction has no defined result.
std::size_t SettingIndex(const Setting& setting) {
  return static_cast<std::size_t>(&setting - SettingsTable().data());
}

SettingValue DefaultValue(const Setting& setting) {
  SettingValue value;
  value.number = setting.defaultNumber;
  value.second = setting.defaultSecond;
  value.text = std::string(setting.defaultText);
  return value;
}

// Writes the range for messages, such as "0..100". For a real setting an end without a decimal
// point gets ".0", which shows that fractions are allowed; a position's range is left as it is.
std::string RangeText(const Setting& setting) {
  std::string low = NumberText(setting.minimum, setting.precision);
  std::string high = NumberText(setting.maximum, setting.precision);
  if (setting.kind == SettingKind::kReal) {
    for (std::string* end : {&low, &high})
      if (end->find('.') == std::string::npos) *end += ".0";
  }
  return low + ".." + high;
}

bool ParseSettingValue(const Setting& setting, std::string_view text, SettingValue& value,
                       std::string& error) {
  // Starts from the present value, so the fields this kind does not use are kept, and is stored
  // only at the end: after a failure `value` is as before and just `error` has changed.
  SettingValue parsed = value;
  switch (setting.kind) {
    case SettingKind::kInteger:
    case SettingKind::kReal: {
      const bool whole = setting.kind == SettingKind::kInteger;
      std::optional<double> number;
      if (!whole) {
        number = ParseReal(text, setting.precision);
      } else if (const auto integer = ParseWholeNumber(text)) {
        number = *integer;
      }
      if (!number) {
        error = Quoted(text) + (whole ? " is not a whole number" : " is not a number");
        return false;
      }
      if (!InRange(setting, *number)) {
        // Shows the text as it was typed, where CheckValue, having only a number, formats that.
        error = OutOfRange(text, setting);
        return false;
      }
      parsed.number = *number;
      break;
    }
    case SettingKind::kPosition: {
      // Splits at the first comma; the unit may be left out of either half, so "50,0" and "50%,0%"
      // both give 50 and 0. Without a comma neither half is parsed, and the message below covers
      // that case too.
      const auto comma = text.find(',');
      const auto x = comma == std::string_view::npos ? std::nullopt
                                                     : Coordinate(setting, text.substr(0, comma));
      const auto y = comma == std::string_view::npos ? std::nullopt
                                                     : Coordinate(setting, text.substr(comma + 1));
      if (!x || !y) {
        error = NotAPosition(text, setting);
        return false;
      }
      parsed.number = *x;
      parsed.second = *y;
      break;
    }
    case SettingKind::kChoice: {
      const SettingChoice* found = nullptr;
      for (const SettingChoice& choice : setting.choices)
        if (choice.word == text) found = &choice;
      if (found == nullptr) {
        error = Quoted(text) + " is not one of " + WordList(setting);
        return false;
      }
      parsed.number = found->number;
      break;
    }
    case SettingKind::kFile:
    case SettingKind::kText:
      if (text.empty()) {
        error = EmptyMessage(setting);
        return false;
      }
      parsed.text = std::string(text);
      break;
    case SettingKind::kFlag:
      if (text != "on" && text != "off") {
        error = Quoted(text) + " is not on or off";
        return false;
      }
      parsed.number = text == "on" ? 1 : 0;
      break;
  }
  value = std::move(parsed);
  return true;
}

// The reverse of ParseSettingValue, used for settings files and for messages. A choice whose
// number is not in the list gives an empty text.
std::string SettingValueText(const Setting& setting, const SettingValue& value) {
  switch (setting.kind) {
    case SettingKind::kInteger:
      return NumberText(value.number, 0);
    case SettingKind::kReal:
      return NumberText(value.number, setting.precision);
    case SettingKind::kPosition:
      return NumberText(value.number, setting.precision) + std::string(setting.unit) + "," +
             NumberText(value.second, setting.precision) + std::string(setting.unit);
    case SettingKind::kChoice:
      return std::string(ChoiceWord(setting, value));
    case SettingKind::kFile:
    case SettingKind::kText:
      return value.text;
    case SettingKind::kFlag:
      return value.number != 0 ? "on" : "off";
  }
  return {};
}

std::string_view ChoiceWord(const Setting& setting, const SettingValue& value) {
  for (const SettingChoice& choice : setting.choices)
    if (choice.number == value.number) return choice.word;
  return {};
}

// Fills one slot for each table entry, in table order. Get, Set and Reset rely on this, as they
// index the slots with SettingIndex and do not check the bounds.
SettingsValue::SettingsValue() {
  const auto table = SettingsTable();
  values_.reserve(table.size());
  for (const Setting& setting : table) values_.push_back(DefaultValue(setting));
}

const SettingValue& SettingsValue::Get(const Setting& setting) const {
  return values_[SettingIndex(setting)];
}

const SettingValue& SettingsValue::Get(std::string_view key) const {
  const Setting* setting = FindSetting(key);
  // An unknown key is the caller's fault; its default-constructed value is
  // no setting's, and never changes.
  static const SettingValue kNone;
  return setting == nullptr ? kNone : Get(*setting);
}

bool SettingsValue::Set(std::string_view key, std::string_view text, std::string& error) {
  const Setting* setting = FindSetting(key);
  if (setting == nullptr) {
    error = std::string("unknown setting ").append(Quoted(key));
    return false;
  }
  std::string reason;
  // Parses straight into the stored slot, which is safe on failure because ParseSettingValue
  // writes it only on success. The setting's name goes in front of the reason, as in "serpentine:
  // 'yes' is not on or off".
  if (!ParseSettingValue(*setting, text, values_[SettingIndex(*setting)], reason)) {
    error = Named(*setting, reason);
    return false;
  }
  return true;
}

// The way in for values that come as numbers and not as text. CheckValue may quantise, so it works
// on a copy, and the slot changes only once the value has passed.
bool SettingsValue::Set(const Setting& setting, const SettingValue& value, std::string& error) {
  SettingValue checked = value;
  std::string reason;
  if (!CheckValue(setting, checked, reason)) {
    error = Named(setting, reason);
    return false;
  }
  values_[SettingIndex(setting)] = std::move(checked);
  return true;
}

void SettingsValue::Reset(const Setting& setting) {
  values_[SettingIndex(setting)] = DefaultValue(setting);
}

bool SettingsValue::IsDefault(const Setting& setting) const {
  return Get(setting) == DefaultValue(setting);
}

// Applies every setting to fresh engine settings, then checks the rules that involve more than one
// of them. `engine` is assigned at the very end, so a refusal leaves it as it was.
bool ToEngineSettings(const SettingsValue& value, EngineSettings& engine, std::string& error) {
  EngineSettings result;
  for (const Setting& setting : SettingsTable())
    if (setting.apply != nullptr) setting.apply(value.Get(setting), result);
  const auto refuse = [&error](std::string_view why) {
    error = why;
    return false;
  };
  // 0 seconds is the value that means no timed change, so it passes without a slideshow; any other
  // number would have no effect there and is refused.
  if (result.showSeconds != 0 && !result.slideshow) return refuse("show-seconds: only with slideshow");
  if (result.slideshow) {
    if (result.format != OutputFormat::kDiskImage) return refuse("slideshow: only with format d64");
    if (!result.sidFile.empty()) return refuse("sid: not with slideshow (a slideshow plays no tune yet)");
    // Must come before the pack checks below: a slideshow given without `pack` then still gets its
    // packed format. The format is known to be a disk image by now.
    result.pack = true;  // a slideshow's pictures are packed programs
  }
  // With a slideshow a tune has already been refused above, so this concerns single programs and
  // plain disks.
  if (!result.sidFile.empty() && !result.pack)
    return refuse("sid: only with pack (the packed program plays the tune)");
  if (result.pack) {
    // Asked before PackedFormOf, so that function is called just for formats that have a packed
    // form.
    if (!HasPackedForm(result.format)) {
      error = "pack: only with format prg or d64";
      return false;
    }
    // From here on the format can differ from the one the user chose: the packed form takes its
    // place, and `pack` stays set beside it.
    result.format = PackedFormOf(result.format);
  }
  engine = std::move(result);
  return true;
}

}  // namespace duoframe
