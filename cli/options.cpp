/*
 * Turns the command line into a ParseResult. Arguments are taken from left to right: each is
 * looked up as a setting or a command flag and paired with its value, then Apply stores it in the
 * settings value or sets an action. After the last argument, Settle checks the settings together
 * and copies them into the plain fields of CliOptions. Apply and Settle return an error text,
 * empty for success, and the first error ends the parsing.
 */
#include "options.h"

#include <string_view>

#include "command_flags.h"
#include "duoframe/message.h"
#include "duoframe/settings_text.h"

namespace duoframe::cli {
namespace {

// An option: a setting of the table or one of the command's own flags.
struct Option {
  // At most one of these is set, and neither for an unknown option. The methods after Found read
  // command when setting is null, so they may be called only once Found has returned true.
  const Setting* setting = nullptr;
  const CommandFlag* command = nullptr;

  bool Found() const { return setting != nullptr || command != nullptr; }
  bool TakesValue() const {
    return setting != nullptr ? setting->kind != SettingKind::kFlag : !command->valueName.empty();
  }
  char ShortFlag() const { return setting != nullptr ? setting->shortFlag : command->shortFlag; }
  std::string DisplayName() const {
    return "--" + std::string(setting != nullptr ? setting->key : command->name);
  }
};

Option FindLong(std::string_view name) {
  for (const CommandFlag& flag : kCommandFlags)
    if (flag.name == name) return {nullptr, &flag};
  return {FindSetting(name), nullptr};
}

// c must not be 0: that is the shortFlag of the long-only entries, and --settings, the first of
// them, would match it.
Option FindShort(char c) {
  for (const CommandFlag& flag : kCommandFlags)
    if (flag.shortFlag == c) return {nullptr, &flag};
  return {FindSettingByShortFlag(c), nullptr};
}

// "-f prg or -f d64": the forms that have a packed one.
std::string PackedForms() {
  const Setting& format = *FindSetting("format");
  std::string forms;
  for (const SettingChoice& choice : format.choices) {
    // The number of a "format" choice is used as the OutputFormat value, so the two must stay in
    // step.
    if (!HasPackedForm(static_cast<OutputFormat>(static_cast<int>(choice.number)))) continue;
    if (!forms.empty()) forms += " or ";
    forms += "-";
    forms += format.shortFlag;
    forms += " ";
    forms += choice.word;
  }
  return forms;
}

struct ParseState {
  ParseResult result;
  // Kept apart from the action because --print-settings must not end the parsing: options after it
  // still count.
  bool printSettings = false;
};

// Applies one option; returns the usage error, empty when none.
std::string Apply(const Option& option, const std::string& text, ParseState& state,
                  const ReadTextFile& readFile) {
  SettingsValue& value = state.result.options.value;
  std::string error;
  if (option.setting != nullptr) {
    const Setting& setting = *option.setting;
    SettingValue parsed = DefaultValue(setting);
    if (setting.kind == SettingKind::kFlag) {
      parsed.number = 1;
    } else if (!ParseSettingValue(setting, text, parsed, error)) {
      return "option " + option.DisplayName() + ": " + error;
    }
    value.Set(setting, parsed, error);
    return error;
  }
  switch (option.command->kind) {
    case CommandFlagKind::kSettingsFile: {
      if (text.empty()) return "option --settings: empty path";
      if (!readFile) return "option --settings: settings files are not read here";
      std::string fileText;
      // The file fills the same value as the options, so its place among them decides: it
      // overwrites what came before and is overwritten by what comes after.
      if (!readFile(text, fileText, error) || !ReadSettingsText(fileText, text, value, error))
        return WithFullStop(error);
      return {};
    }
    case CommandFlagKind::kEdits:
      if (text.empty()) return "option --edits: empty path";
      state.result.options.editsPath = text;
      return {};
    case CommandFlagKind::kPrintSettings:
      state.printSettings = true;
      return {};
    case CommandFlagKind::kSettingsSchema:
      state.result.action = CliAction::kSettingsSchema;
      return {};
    case CommandFlagKind::kHelp:
      state.result.action = CliAction::kHelp;
      return {};
    case CommandFlagKind::kVersion:
      state.result.action = CliAction::kVersion;
      return {};
  }
  return {};
}

ParseResult UsageError(std::string reason) {
  // A fresh result, so nothing of the options applied so far reaches the caller.
  ParseResult result;
  result.action = CliAction::kUsageError;
  result.error = std::move(reason);
  return result;
}

// The fields of CliOptions that the settings come to.
std::string Settle(CliOptions& o) {
  EngineSettings engine;
  std::string error;
  // Settings valid one by one can still clash; they are checked together here, and the fields
  // below are filled only if that passes.
  if (!ToEngineSettings(o.value, engine, error)) {
    // The first setting named is the option refused.
    if (error.starts_with("pack:")) return "option --pack: only with " + PackedForms();
    return "option --" + error;
  }
  o.format = engine.format;
  o.pack = engine.pack;
  o.diskName = engine.diskName;
  o.sidPath = engine.sidFile;
  o.slideshow = engine.slideshow;
  o.showSeconds = engine.showSeconds;
  o.settings = engine.convert;
  o.palette = engine.paletteFile;
  o.framing = engine.framing;
  o.outputPath = o.value.Text("output");
  o.previewPath = o.value.Text("preview");
  o.picturePath = o.value.Text("picture");
  o.c64PreviewPath = o.value.Text("c64-preview");
  o.c64FramesPrefix = o.value.Text("c64-frames");
  o.jobs = static_cast<int>(o.value.Number("jobs"));
  o.quiet = o.value.Number("quiet") != 0;
  o.verbose = o.value.Number("verbose") != 0;
  return {};
}

}  // namespace

ParseResult ParseOptions(std::span<const std::string> args, const ReadTextFile& readFile) {
  ParseState state;
  std::vector<std::string>& inputs = state.result.options.inputs;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      inputs.push_back(arg);  // "-" alone is a file name too
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }

    // One option (long) or a bundle of short ones; each yields option + value.
    std::vector<std::pair<Option, std::string>> parsed;
    if (arg[1] == '-') {
      const std::string_view body = std::string_view(arg).substr(2);
      // Only the first "=" splits, so a value may contain more of them; "--name=" gives an empty
      // value, which is not the same as none.
      const auto eq = body.find('=');
      const Option option = FindLong(body.substr(0, eq));
      if (!option.Found()) return UsageError("unknown option '" + arg + "'");
      if (!option.TakesValue() && eq != std::string_view::npos)
        return UsageError("option " + option.DisplayName() + " takes no value");
      std::string value;
      if (option.TakesValue()) {
        if (eq != std::string_view::npos) {
          value = std::string(body.substr(eq + 1));
        } else if (i + 1 < args.size()) {
          // Taken whatever it looks like, even "--"; the increment keeps the loop from reading it
          // again as an option or input.
          value = args[++i];
        } else {
          return UsageError("option " + option.DisplayName() + " needs a value");
        }
      }
      parsed.emplace_back(option, std::move(value));
    } else {
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const Option option = FindShort(arg[k]);
        if (!option.Found()) return UsageError("unknown option '-" + std::string(1, arg[k]) + "'");
        if (!option.TakesValue()) {
          parsed.emplace_back(option, std::string());
          continue;
        }
        if (k + 1 < arg.size()) {
          // The rest of the argument is the value: "-fraw" gives "raw", and "-f=raw" would give
          // "=raw".
          parsed.emplace_back(option, arg.substr(k + 1));
        } else if (i + 1 < args.size()) {
          parsed.emplace_back(option, args[++i]);
        } else {
          return UsageError("option -" + std::string(1, option.ShortFlag()) + " needs a value");
        }
        break;
      }
    }

    // The whole bundle has been looked up by now, so "-h" with an unknown letter after it is an
    // error, not help. An action such as --help returns at once, without needing an input or a
    // look at later arguments.
    for (const auto& [option, value] : parsed) {
      std::string error = Apply(option, value, state, readFile);
      if (!error.empty()) return UsageError(std::move(error));
      if (state.result.action != CliAction::kConvert) return state.result;
    }
  }
  if (!state.printSettings && inputs.empty()) return UsageError("no input file given");
  if (std::string error = Settle(state.result.options); !error.empty())
    return UsageError(std::move(error));
  // Set only now, after Settle, so that clashing settings are refused rather than printed.
  if (state.printSettings) state.result.action = CliAction::kPrintSettings;
  return state.result;
}

}  // namespace duoframe::cli
