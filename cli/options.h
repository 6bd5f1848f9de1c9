#pragma once
// The converter's command line: what it asks for, parsed without touching
// the file system or the process, so that it can be tested on its own.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "duoframe/engine.h"
#include "duoframe/framing.h"
#include "duoframe/output_formats.h"
#include "duoframe/settings.h"

namespace duoframe::cli {

// The fields below are what `value` (every setting as given, the flags'
// ranges, defaults and words from the settings table) comes to.
struct CliOptions {
  SettingsValue value;
  std::string outputPath;   // empty: beside each input
  std::string previewPath;  // empty: no preview
  std::string picturePath;  // empty: no picture
  // What a PAL C64 shows: the blend of its two frames, and the frames
  // themselves as PREFIX-a.png and PREFIX-b.png. Empty: not written.
  std::string c64PreviewPath;
  std::string c64FramesPrefix;
  // With --pack, the packed form of -f prg or d64.
  OutputFormat format{};
  bool pack = false;     // --pack given
  std::string sidPath;     // --sid: a SID tune the packed program plays; empty: none
  bool slideshow = false;  // --slideshow: -f d64 as a slideshow disk
  int showSeconds{};       // --show-seconds: 0 shows each picture until a key
  std::string diskName;  // -f d64; empty: the name of the first input's folder
  ConvertSettings settings;
  // A .vpl file, read once the options are parsed into settings.palette;
  // empty: a built-in palette, in settings.palette already.
  std::string palette;
  std::string editsPath;  // --edits FILE; empty: no edits
  FramingSettings framing;
  int jobs{};  // 0: one per core
  bool quiet = false;
  bool verbose = false;             // list every file written
  std::vector<std::string> inputs;  // "-": standard input
};

// The name that stands for standard input (as an input) and standard output
// (as -o, -p or --picture).
inline constexpr const char* kStandardStream = "-";

enum class CliAction {
  kConvert,
  kHelp,
  kVersion,
  kPrintSettings,   // --print-settings: options.value in the settings file form
  kSettingsSchema,  // --settings-schema: the settings table as JSON
  kUsageError
};

struct ParseResult {
  CliAction action = CliAction::kConvert;
  CliOptions options;
  std::string error;  // the reason of a usage error, one line
};

// Reads the text of a settings file (for --settings); false with the reason
// in `error` when it cannot.
using ReadTextFile =
    std::function<bool(const std::string& path, std::string& text, std::string& error)>;

// Parses the arguments that follow the program name. Options and inputs may
// be mixed; "--" ends the options. An option's value is the rest of its
// argument ("-j4", "--jobs=4") or else the next argument, even one that
// starts with "-" ("--red -20"). Short flags may be bundled ("-qj2").
// -h, -V and --settings-schema win as soon as they are seen; a later option
// is not checked. --settings FILE sets what the file names where it stands:
// later options win over it, and it over earlier ones. --print-settings
// needs no input. `readFile` reads the files of --settings; without it
// (null) --settings is refused.
ParseResult ParseOptions(std::span<const std::string> args, const ReadTextFile& readFile = {});

// The text of --help.
std::string UsageText();

}  // namespace duoframe::cli
