#pragma once
// The converter's command line: what it asks for, parsed without touching
// the file system or the process, so that it can be tested on its own.

#include <span>
#include <string>
#include <vector>

#include "duoframe/engine.h"
#include "duoframe/framing.h"
#include "duoframe/output_formats.h"

namespace duoframe::cli {

// Upper bound of --jobs: every worker holds its own engine (about 7 MB with
// the interlace mode's working memory), so an unbounded count could exhaust
// memory. Workers are never more than inputs.
inline constexpr int kMaxJobs = 256;

struct CliOptions {
  std::string outputPath;   // empty: beside each input
  std::string previewPath;  // empty: no preview
  std::string picturePath;  // empty: no picture
  // What a PAL C64 shows: the blend of its two frames, and the frames
  // themselves as PREFIX-a.png and PREFIX-b.png. Empty: not written.
  std::string c64PreviewPath;
  std::string c64FramesPrefix;
  // With --pack, the packed form of -f prg or d64.
  OutputFormat format = OutputFormat::kExecutable;
  bool pack = false;  // --pack given
  std::string sidPath;  // --sid: a SID tune the packed program plays; empty: none
  bool slideshow = false;  // --slideshow: -f d64 as a slideshow disk
  int showSeconds = 0;     // --show-seconds: 0 shows each picture until a key
  bool showSecondsGiven = false;
  std::string diskName;  // -f d64; empty: the name of the first input's folder
  ConvertSettings settings;
  // A built-in palette's name or a .vpl file, read once the options are
  // parsed into settings.palette; empty: the default palette.
  std::string palette;
  FramingSettings framing;
  int jobs = 0;  // 0: one per core
  bool quiet = false;
  bool verbose = false;             // list every file written
  std::vector<std::string> inputs;  // "-": standard input
};

// The name that stands for standard input (as an input) and standard output
// (as -o, -p or --picture).
inline constexpr const char* kStandardStream = "-";

enum class CliAction { kConvert, kHelp, kVersion, kUsageError };

struct ParseResult {
  CliAction action = CliAction::kConvert;
  CliOptions options;
  std::string error;  // the reason of a usage error, one line
};

// Parses the arguments that follow the program name. Options and inputs may
// be mixed; "--" ends the options. An option's value is the rest of its
// argument ("-j4", "--jobs=4") or else the next argument, even one that
// starts with "-" ("--red -20"). Short flags may be bundled ("-qj2").
// -h and -V win as soon as they are seen; a later option is not checked.
ParseResult ParseOptions(std::span<const std::string> args);

// The text of --help.
std::string UsageText();

}  // namespace duoframe::cli
