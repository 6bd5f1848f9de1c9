#pragma once
// The flags of duoframe-convert that ask for something other than a
// setting (the settings' own flags are in the settings table, settings.h).

#include <string_view>

namespace duoframe::cli {

enum class CommandFlagKind { kSettingsFile, kPrintSettings, kSettingsSchema, kHelp, kVersion };

struct CommandFlag {
  char shortFlag;  // 0: long form only
  std::string_view name;
  CommandFlagKind kind;
  std::string_view valueName;  // empty: takes no value
  std::string_view help;
};

inline constexpr CommandFlag kCommandFlags[] = {
    {0, "settings", CommandFlagKind::kSettingsFile, "FILE",
     "read settings from FILE (see Settings files below); options after it win over it, and it "
     "over options before it"},
    {0, "print-settings", CommandFlagKind::kPrintSettings, "",
     "write the settings in effect to standard output as a settings file and exit, converting "
     "nothing"},
    {0, "settings-schema", CommandFlagKind::kSettingsSchema, "",
     "write every setting (key, flag, kind, range or choices, default, caption, help) as JSON "
     "to standard output and exit"},
    {'h', "help", CommandFlagKind::kHelp, "", "show this help and exit"},
    {'V', "version", CommandFlagKind::kVersion, "", "show the version and exit"},
};

}  // namespace duoframe::cli
