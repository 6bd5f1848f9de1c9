// The text of --help: the options generated from the settings table and the
// command's own flags (their ranges, defaults and words filled in from it),
// then what the converter does with pictures, files and messages.

#include <string_view>
#include <vector>

#include "command_flags.h"
#include "duoframe/settings.h"
#include "options.h"

namespace duoframe::cli {
namespace {

constexpr std::size_t kTextColumn = 24;  // where an option's text starts
// Choices are listed two columns further in than the option texts, to read as part of the option
// above.
constexpr std::size_t kChoiceColumn = 26;
// Counted in bytes without the line break; a single longer word still goes out whole, past this
// width.
constexpr std::size_t kLineWidth = 78;

// `text` as lines of at most kLineWidth, the first continuing `line`, the
// others indented by `indent`.
void Wrap(std::string& help, std::string line, std::string_view text, std::size_t indent) {
  std::size_t start = 0;
  // True while the current line holds just its prefix or indent, which needs no joining space
  // before the first word.
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    // The 1 is the joining space. With 70 characters on the line, a word of 7 makes exactly 78 and
    // stays, while one of 8 starts a new line. Without the test of first, an overlong word would
    // leave an indent-only line before it.
    if (!first && line.size() + 1 + word.size() > kLineWidth) {
      help += line + "\n";
      line = std::string(indent, ' ');
      first = true;
    }
    if (!first) line += ' ';
    line += word;
    first = false;
    start = end + 1;
  }
  // The last line is still pending here; with an empty text this writes just the prefix.
  help += line + "\n";
}

// The flag column, and the text beside it, padded or on a line of its own.
void AddOption(std::string& help, char shortFlag, std::string_view name, std::string_view valueName,
               std::string_view text) {
  // Both forms are 8 characters long, so the long names line up with or without a short flag.
  std::string flags = shortFlag != 0 ? std::string("  -") + shortFlag + ", --" : "      --";
  flags += name;
  if (!valueName.empty()) {
    flags += ' ';
    flags += valueName;
  }
  // At least two spaces must separate flags and text: "      --print-settings" has 22 characters
  // and fits, "      --settings-schema" has 23 and gets a line of its own.
  if (flags.size() + 2 > kTextColumn) {
    help += flags + "\n";
    flags.clear();
  }
  // Pads the flags, or after the clear makes a line of 24 spaces, so the text starts in the same
  // column either way.
  flags.resize(kTextColumn, ' ');
  Wrap(help, flags, text, kTextColumn);
}

std::string ChoiceWords(const Setting& setting) {
  std::string words;
  for (const SettingChoice& choice : setting.choices) {
    if (!words.empty()) words += '|';
    words += choice.word;
  }
  return words;
}

// The smallest step of a number with `precision` decimals: "0.01".
std::string StepText(int precision) {
  // With precision 3 two zeros come before the 1, "0.001"; with 1 there are none, "0.1". The count
  // cannot go negative, as 0 and below are answered by "1".
  return precision <= 0 ? "1"
                        : "0." + std::string(static_cast<std::size_t>(precision - 1), '0') + "1";
}

// Builds an option's help from its table entry: the setting's own words, then range and default as
// its kind calls for, written by AddOption, then one line for each choice where the kind lists
// them.
void AddSetting(std::string& help, const Setting& setting) {
  std::string text(setting.help);
  const std::string shown = SettingValueText(setting, DefaultValue(setting));
  std::string valueName(setting.valueName);
  bool listChoices = false;
  switch (setting.kind) {
    case SettingKind::kInteger:
      text += ", " + RangeText(setting) + " (default " + shown + ")";
      break;
    case SettingKind::kReal:
      text += ", " + RangeText(setting) + " in steps of " + StepText(setting.precision) +
              " (default " + shown + ")";
      break;
    case SettingKind::kPosition:
      text += "; X and Y in " + RangeText(setting) + " (default " + shown + ")";
      break;
    case SettingKind::kChoice:
      valueName = ChoiceWords(setting);
      text += " (default " + shown + "):";
      listChoices = true;
      break;
    case SettingKind::kFile:
      // A file setting may also have choices, the built-in names. Without them neither a default
      // nor a list is shown.
      if (!setting.choices.empty()) {
        text += " (default " + shown + "); the built-in ones:";
        listChoices = true;
      }
      break;
    // Texts and flags get no default; the table's help stands as it is.
    case SettingKind::kText:
    case SettingKind::kFlag:
      break;
  }
  AddOption(help, setting.shortFlag, setting.key, valueName, text);
  if (!listChoices) return;
  // The longest word sets the column of the explanations. With one of 9 letters they start at 26 +
  // 9 + 2 = 37, and Wrap gets the same number as indent to keep further lines there.
  std::size_t width = 0;
  for (const SettingChoice& choice : setting.choices) width = std::max(width, choice.word.size());
  for (const SettingChoice& choice : setting.choices) {
    std::string line(kChoiceColumn, ' ');
    line += choice.word;
    line.resize(kChoiceColumn + width + 2, ' ');
    Wrap(help, line, choice.help, kChoiceColumn + width + 2);
  }
}

}  // namespace

// Puts the help together in order: usage, the generated option list, then the other sections. Just
// the options and the settings-file paragraph go through Wrap; the raw strings are broken into
// lines by hand, and in them a closing parenthesis followed directly by a double quote would end
// the string.
std::string UsageText() {
  std::string help = R"(Usage: duoframe-convert [OPTIONS] INPUT...
Converts pictures (BMP, PNG, JPEG, GIF, TIFF, WebP, HEIF/AVIF) into C64 IFLI
pictures: a C64 program that shows the picture after LOAD and RUN, the raw
IFLI data, a file for the IFLI editors Gunpaint, Funpaint II or Pixel
Perfect, or a D64 disk image of picture programs. IFLI pictures (.ifli, .prg,
.gun, .fp2, .pp) are read as inputs too and carried over unchanged.

Options:
)";
  for (const Setting& setting : SettingsTable()) AddSetting(help, setting);
  for (const CommandFlag& flag : kCommandFlags)
    AddOption(help, flag.shortFlag, flag.name, flag.valueName, flag.help);
  // Collected from the table for the exception named in the settings-file paragraph below, in the
  // form "--a, --b".
  std::string commandLineOnly;
  for (const Setting& setting : SettingsTable()) {
    if (setting.scope != SettingScope::kCommandLine) continue;
    if (!commandLineOnly.empty()) commandLineOnly += ", ";
    commandLineOnly += "--" + std::string(setting.key);
  }
  help += R"(
Numbers:
  A whole number is decimal or hexadecimal ($1F, 0x1F, x1F); any other is
  decimal and taken in the steps shown ("--gamma 1.049" is 1.05).
)";
  help += "\nSettings files:\n";
  // Wrapped at run time because the length of commandLineOnly depends on the table. The joined
  // text is a temporary that lives until the call returns, long enough for the string_view that
  // Wrap takes.
  Wrap(help, "  ",
       "A settings file is text, one setting a line, \"KEY = VALUE\": KEY is the long name of "
       "an option that sets a conversion (any but " +
           commandLineOnly +
           "), VALUE what that option takes, and \"on\" or \"off\" for a flag. A name or path "
           "may be written in double quotes, in which \\\" and \\\\ stand for \" and \\. Lines "
           "starting with \"#\" are comments. A setting the file does not name keeps its value; "
           "--print-settings writes every one. An error names the file, the line and the setting "
           "(\"my.dfs:3: gamma: '1,5' is not a number.\").",
       2);
  // Limits, names and messages here are typed in, not generated, so a change to them in the code
  // has to be repeated here; the exit codes, for instance, are the kExit constants of main.cpp.
  help += R"(
Pictures:
  The format is told by content, not by name; BMP files are read by
  Duoframe's own reader, the others through libvips. A picture is turned
  upright by its EXIF orientation, converted to sRGB by its ICC profile, and
  its transparency is shown on black; only the first page or frame is read.
  Pictures over 200 megapixels are refused. A picture that cannot be decoded
  is reported as "pic.png: Cannot read picture: REASON.".

IFLI pictures:
  An input named .ifli (raw IFLI data), .prg (a C64 program this converter
  wrote), .gun, .fp2 or .pp is read as the IFLI picture it holds, without a
  conversion; its previews show what a PAL C64 shows. Editor backgrounds
  other than black are shown black. On a D64 disk each picture is a program
  named after its input (upper case, at most 16 characters, made unique);
  LOAD"NAME",8 and RUN show it.

Palettes:
  A .vpl palette file is text: "#" starts a comment; every other non-blank
  line is one colour, in colour-number order (black, white, red, cyan,
  purple, green, blue, yellow, orange, brown, light red, dark grey, grey,
  light green, light blue, light grey), as three hexadecimal values "RR GG
  BB", optionally followed by a fourth (a dither value, ignored). Exactly 16
  colours; anything else is refused before any input is converted, naming
  the file and line ("pal.vpl:7: expected three hexadecimal values").

Messages:
  Each failure is reported on standard error as "INPUT: MESSAGE", with the
  system's reason where there is one ("pic.bmp: Cannot open file pic.bmp: No
  such file or directory."). After two or more inputs, without -q, one
  summary line follows ("40 converted, 1 failed"); on a terminal a progress
  line is shown while converting ("412/1000  9.8 pictures/s  1:00 left
  2 failed").

Exit status:
  0 when every input was converted, 1 when any failed (or --help or --version
  could not be written), 2 for a usage error or a palette that cannot be
  read.

Files:
An INPUT of "-" reads the picture from standard input; it is then the only
input, and -o is needed. Standard input, a pipe, a named pipe or a device is
read once, up to 256 MB; a longer one is refused. An empty input
is an error ("pic.bmp: file is empty."). "-" for -o, -p, --picture or --c64-preview writes to
standard output (one picture only). Standard output, a pipe, a terminal or a
device is written in place, and a file behind /dev/stdout or /dev/fd/N at its
position and in its mode ("-o /dev/stdout >> log" appends); any other existing
file is replaced only once the new one is complete.

A PATH that ends in "/" or names an existing folder is a folder even with a
single input. In a folder, each file is named after its input, extension
replaced (.prg, .ifli, or .png for previews and pictures). Previews and
pictures are written as PNG (.png) or BMP (.bmp); another extension is a usage
error. Output paths that would overwrite an input, or that two inputs would
share, are refused before anything is converted.

Examples:
  $ duoframe-convert pic.bmp
  $ duoframe-convert -f raw -o pic.ifli pic.bmp
  $ duoframe-convert -f gun photo.jpg && duoframe-convert photo.gun -o photo.prg
  $ duoframe-convert -f d64 -o holiday.d64 --disk-name HOLIDAY 1.jpg 2.jpg 3.jpg
  $ duoframe-convert -j 0 -o out/ -p previews/ *.bmp
  $ duoframe-convert --frame fill --crop-at 50%,30% photo.jpg
  $ duoframe-convert --c64-preview c64.png --c64-frames c64 pic.bmp
  $ duoframe-convert -d interlace --palette colodore --saturation 20 photo.jpg
  $ duoframe-convert - -o - < pic.bmp > pic.prg
)";
  return help;
}

}  // namespace duoframe::cli
