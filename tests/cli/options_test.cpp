/*
 * Checks how command-line words turn into a ParseResult: an action, the options and, for a refused
 * line, an error text that is compared word for word. The cases go through Parse, which hands over
 * no reader for settings files; the settings-file test calls ParseOptions itself with an in-memory
 * reader from FakeFiles. The last test goes the other way: it writes a set of settings as a
 * command line, splits that with ShellWords and parses it back. A changed option spelling or
 * message therefore needs the same change here.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "duoframe/settings_text.h"

namespace duoframe::cli {
namespace {

// Takes the list by value so that a test can write the words in braces or pass a range of a
// vector. No reader for settings files is given, so a line with --settings ends in a usage error
// here.
ParseResult Parse(std::vector<std::string> args) {
  return ParseOptions(args);
}

TEST(ParseOptions, DefaultsWithOnlyInputs) {
  const ParseResult r = Parse({"a.bmp", "b.bmp"});
  // ASSERT ends the test on a refused line, so the checks below do not run on the options of a
  // failed parse, and r.error tells which word was refused.
  ASSERT_EQ(r.action, CliAction::kConvert) << r.error;
  EXPECT_EQ(r.options.inputs, (std::vector<std::string>{"a.bmp", "b.bmp"}));
  EXPECT_EQ(r.options.format, OutputFormat::kExecutable);
  EXPECT_EQ(r.options.settings.mode, ConversionMode::kFloydSteinberg);
  EXPECT_EQ(r.options.settings.offsetRed, 0);
  EXPECT_EQ(r.options.jobs, 0);
  EXPECT_FALSE(r.options.quiet);
  EXPECT_FALSE(r.options.verbose);
  EXPECT_TRUE(r.options.outputPath.empty());
  EXPECT_TRUE(r.options.previewPath.empty());
  EXPECT_TRUE(r.options.picturePath.empty());
}

TEST(ParseOptions, EveryOptionInEverySpelling) {
  // The rows must all give the same options. The first has each value as a word of its own, the
  // second joins it to the long name with an equals sign, the third glues it to the short letter.
  // The third also puts the input first and ends in a cluster: -vqj3 reads as -v, -q and -j with
  // the value 3. A word such as -100 after --red is taken as its value although it starts with a
  // dash, and +7 counts as 7.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-o",        "out",     "-f", "raw",    "-d",  "none", "--red",
            "-100",      "--green", "+7", "--blue", "100", "-p",   "pre.png",
            "--picture", "pic.bmp", "-j", "3",      "-q",  "-v",   "in.bmp"},
           {"--output=out", "--format=raw", "--dither=none", "--red=-100", "--green=7",
            "--blue=100", "--preview=pre.png", "--picture=pic.bmp", "--jobs=3", "--quiet",
            "--verbose", "in.bmp"},
           {"in.bmp", "-oout", "-fraw", "-dnone", "--red", "-100", "--green", "7", "--blue", "100",
            "-ppre.png", "--picture", "pic.bmp", "-vqj3"},
       }) {
    const ParseResult r = Parse(args);
    ASSERT_EQ(r.action, CliAction::kConvert) << r.error;
    EXPECT_EQ(r.options.outputPath, "out");
    EXPECT_EQ(r.options.format, OutputFormat::kRaw);
    EXPECT_EQ(r.options.settings.mode, ConversionMode::kNearestColor);
    EXPECT_EQ(r.options.settings.offsetRed, -100);
    EXPECT_EQ(r.options.settings.offsetGreen, 7);
    EXPECT_EQ(r.options.settings.offsetBlue, 100);
    EXPECT_EQ(r.options.previewPath, "pre.png");
    EXPECT_EQ(r.options.picturePath, "pic.bmp");
    EXPECT_EQ(r.options.jobs, 3);
    EXPECT_TRUE(r.options.quiet);
    EXPECT_TRUE(r.options.verbose);
    // A single input shows that no option value was taken for a file name, wherever the input
    // stands among the options.
    EXPECT_EQ(r.options.inputs, std::vector<std::string>{"in.bmp"});
  }
}

TEST(ParseOptions, FramingDefaultsAndChoices) {
  // Copied out, because the ParseResult is a temporary that is gone after this statement.
  const FramingSettings defaults = Parse({"a.bmp"}).options.framing;
  EXPECT_EQ(defaults.framing, Framing::kTopLeft);
  EXPECT_EQ(defaults.aspect, PixelAspect::kPal);
  EXPECT_EQ(defaults.cropX, 50);
  EXPECT_EQ(defaults.cropY, 50);
  // The percent sign may be left out for either number: 12.5%,100 gives 12.5 across and 100 down.
  const ParseResult r =
      Parse({"--frame", "fill", "--aspect=ntsc", "--crop-at", "12.5%,100", "a.png"});
  ASSERT_EQ(r.action, CliAction::kConvert) << r.error;
  EXPECT_EQ(r.options.framing.framing, Framing::kFill);
  EXPECT_EQ(r.options.framing.aspect, PixelAspect::kNtsc);
  // The exact comparison holds because 12.5 has an exact binary form.
  EXPECT_EQ(r.options.framing.cropX, 12.5);
  EXPECT_EQ(r.options.framing.cropY, 100);
  EXPECT_EQ(Parse({"--frame=fit", "a"}).options.framing.framing, Framing::kFit);
  EXPECT_EQ(Parse({"--frame=stretch", "a"}).options.framing.framing, Framing::kStretch);
  EXPECT_EQ(Parse({"--frame=top-left", "a"}).options.framing.framing, Framing::kTopLeft);
  EXPECT_EQ(Parse({"--aspect=square", "a"}).options.framing.aspect, PixelAspect::kSquare);
}

TEST(ParseOptions, LaterValueWinsAndDoubleDashEndsOptions) {
  // The short and the long name set the same option, so --dither fs replaces the earlier -d none,
  // just as -f prg replaces -f raw. After the double dash, -q is a file name and must leave quiet
  // off.
  const ParseResult r =
      Parse({"-f", "raw", "-f", "prg", "-d", "none", "--dither", "fs", "--", "-q", "-"});
  ASSERT_EQ(r.action, CliAction::kConvert) << r.error;
  EXPECT_EQ(r.options.format, OutputFormat::kExecutable);
  EXPECT_EQ(r.options.settings.mode, ConversionMode::kFloydSteinberg);
  EXPECT_FALSE(r.options.quiet);
  EXPECT_EQ(r.options.inputs, (std::vector<std::string>{"-q", "-"}));
}

TEST(ParseOptions, InterlaceModeAndFlickerWeight) {
  // 0 and 100 are the two ends of the range and both are accepted; UsageErrors has their
  // neighbours -1 and 101, which are refused.
  ParseResult r = Parse({"-d", "interlace", "--flicker", "0", "a.bmp"});
  ASSERT_EQ(r.action, CliAction::kConvert) << r.error;
  EXPECT_EQ(r.options.settings.mode, ConversionMode::kInterlace);
  EXPECT_EQ(r.options.settings.flickerWeight, 0);
  r = Parse({"--dither=interlace", "--flicker=100", "a.bmp"});
  EXPECT_EQ(r.options.settings.flickerWeight, kMaxFlickerWeight);
  // Choosing interlace does not change the weight by itself: without --flicker the default stays.
  EXPECT_EQ(Parse({"-d", "interlace", "a.bmp"}).options.settings.flickerWeight,
            kDefaultFlickerWeight);
}

TEST(ParseOptions, PaletteAndAdjustments) {
  ParseResult r = Parse({"a.bmp"});
  EXPECT_EQ(r.options.palette, "");
  EXPECT_TRUE(r.options.settings.adjustments.IsNeutral());
  r = Parse({"--palette", "my pal.vpl", "--brightness", "-100", "--contrast=100", "--saturation",
             "-100", "--gamma=0.2", "a.bmp"});
  ASSERT_EQ(r.action, CliAction::kConvert) << r.error;
  EXPECT_EQ(r.options.palette, "my pal.vpl");
  // Compared exactly, so the text 0.2 must be read to the same floating-point value as the
  // literal.
  EXPECT_EQ(r.options.settings.adjustments, (ColorAdjustments{-100, 100, -100, 0.2}));
  EXPECT_EQ(Parse({"--gamma", "5", "a.bmp"}).options.settings.adjustments.gamma, 5.0);
  // The word nan passes as a number and is refused by the range check. Comparisons such as nan <
  // 0.2 and nan > 5.0 are both false, so a check that only looks for values outside the limits
  // would let it through. 1,5 is refused as a whole rather than read as 1 up to the comma.
  for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--gamma", "5.01", "a.bmp"}, "option --gamma: 5.01 is out of range 0.2..5.0"},
           {{"--gamma", "nan", "a.bmp"}, "option --gamma: nan is out of range 0.2..5.0"},
           {{"--gamma", "1,5", "a.bmp"}, "option --gamma: '1,5' is not a number"},
           {{"--brightness", "101", "a.bmp"}, "option --brightness: 101 is out of range -100..100"},
           {{"--palette=", "a.bmp"}, "option --palette: empty name"}}) {
    r = Parse(args);
    EXPECT_EQ(r.action, CliAction::kUsageError);
    EXPECT_EQ(r.error, error);
  }
}

TEST(ParseOptions, HelpAndVersionNeedNoInput) {
  EXPECT_EQ(Parse({"-h"}).action, CliAction::kHelp);
  // The first word that decides the outcome ends the parse: --help wins over a bad word after it,
  // while the bad word wins when it comes first, as in the last check of this test.
  EXPECT_EQ(Parse({"--help", "--bogus"}).action, CliAction::kHelp);
  EXPECT_EQ(Parse({"-V"}).action, CliAction::kVersion);
  EXPECT_EQ(Parse({"a.bmp", "--version"}).action, CliAction::kVersion);
  EXPECT_EQ(Parse({"--bogus", "--help"}).action, CliAction::kUsageError);
}

// One refused command line with the complete message it must give.
struct UsageCase {
  std::vector<std::string> args;
  std::string error;
};

// Rules that span several options have to wait for the end of the line. With --pack -f raw, the
// format is still the default prg when --pack is read, and only the later -f raw makes the pair
// invalid. The same goes for the slideshow, show-seconds and tune cases, which depend on other
// options.
TEST(ParseOptions, UsageErrors) {
  // A missing value or an unknown option is reported by the name as typed, and in a cluster by the
  // letter at fault: -qx gives '-x'. A bad value is reported under the long name, so -j 257 speaks
  // of --jobs. Long names must be complete (--out is not --output) and choices match by case (FS
  // is not fs). The number of twenty nines does not fit in 64 bits and gets the message for a
  // malformed number, not the one for the range.
  const std::vector<UsageCase> cases = {
      {{}, "no input file given"},
      {{"-q"}, "no input file given"},
      {{"-x", "a.bmp"}, "unknown option '-x'"},
      {{"-qx", "a.bmp"}, "unknown option '-x'"},
      {{"--colour", "a.bmp"}, "unknown option '--colour'"},
      {{"--out", "x", "a.bmp"}, "unknown option '--out'"},
      {{"--quiet=yes", "a.bmp"}, "option --quiet takes no value"},
      {{"a.bmp", "-o"}, "option -o needs a value"},
      {{"a.bmp", "--red"}, "option --red needs a value"},
      {{"--output=", "a.bmp"}, "option --output: empty path"},
      {{"--red", "101", "a.bmp"}, "option --red: 101 is out of range -100..100"},
      {{"--green", "-101", "a.bmp"}, "option --green: -101 is out of range -100..100"},
      {{"--blue", "abc", "a.bmp"}, "option --blue: 'abc' is not a whole number"},
      {{"--red", "1.5", "a.bmp"}, "option --red: '1.5' is not a whole number"},
      {{"--red", "", "a.bmp"}, "option --red: '' is not a whole number"},
      {{"--red", "99999999999999999999", "a.bmp"},
       "option --red: '99999999999999999999' is not a whole number"},
      {{"-j", "-1", "a.bmp"}, "option --jobs: -1 is out of range 0..256"},
      {{"-j", "257", "a.bmp"}, "option --jobs: 257 is out of range 0..256"},
      {{"-f", "png", "a.bmp"}, "option --format: 'png' is not one of prg, raw, gun, fp2, pp, d64"},
      {{"--disk-name", "", "a.bmp"}, "option --disk-name: empty name"},
      {{"--pack", "-f", "raw", "a.bmp"}, "option --pack: only with -f prg or -f d64"},
      {{"-d", "FS", "a.bmp"},
       "option --dither: 'FS' is not one of fs, none, interlace, bayer2, bayer4, bayer8, "
       "atkinson, sierra-lite, jarvis, stucki, burkes"},
      {{"--dither-strength", "101", "a.bmp"}, "option --dither-strength: 101 is out of range 0..100"},
      {{"--color-match", "lab", "a.bmp"},
       "option --color-match: 'lab' is not one of rgb, perceptual"},
      {{"--sid", "t.sid", "a.bmp"}, "option --sid: only with pack (the packed program plays the tune)"},
      {{"--pack", "--sid", "", "a.bmp"}, "option --sid: empty path"},
      {{"--slideshow", "a.bmp"}, "option --slideshow: only with format d64"},
      {{"-f", "d64", "--show-seconds", "5", "a.bmp"}, "option --show-seconds: only with slideshow"},
      {{"-f", "d64", "--slideshow", "--sid", "t.sid", "a.bmp"},
       "option --sid: not with slideshow (a slideshow plays no tune yet)"},
      {{"--flicker", "101", "a.bmp"}, "option --flicker: 101 is out of range 0..100"},
      {{"--flicker", "-1", "a.bmp"}, "option --flicker: -1 is out of range 0..100"},
      {{"--frame", "crop", "a.bmp"},
       "option --frame: 'crop' is not one of top-left, fit, fill, stretch"},
      {{"--aspect", "PAL", "a.bmp"}, "option --aspect: 'PAL' is not one of pal, ntsc, square"},
      {{"--crop-at", "50%", "a.bmp"},
       "option --crop-at: '50%' is not X%,Y% with X and Y in 0..100"},
      {{"--crop-at", "101%,0%", "a.bmp"},
       "option --crop-at: '101%,0%' is not X%,Y% with X and Y in 0..100"},
      {{"--crop-at", "10%,-1", "a.bmp"},
       "option --crop-at: '10%,-1' is not X%,Y% with X and Y in 0..100"},
  };
  for (const auto& c : cases) {
    const ParseResult r = Parse(c.args);
    // The expected message names the row that failed, since all rows share this line.
    EXPECT_EQ(r.action, CliAction::kUsageError) << c.error;
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(ParseOptions, WholeNumbersTakeTheOneSyntax) {
  // The dollar sign, 0x and a bare x all mark hexadecimal, in either letter case: 1F is 1 * 16 +
  // 15 = 31, and the glued -jx10 gives 16 jobs.
  const ParseResult r = Parse({"--red", "$1F", "--green=0x1f", "--blue", "x1F", "-jx10", "a"});
  ASSERT_EQ(r.action, CliAction::kConvert) << r.error;
  EXPECT_EQ(r.options.settings.offsetRed, 31);
  EXPECT_EQ(r.options.settings.offsetGreen, 31);
  EXPECT_EQ(r.options.settings.offsetBlue, 31);
  EXPECT_EQ(r.options.jobs, 16);
  // $65 is 101, one above the limit; the message quotes the number as it was typed, not in
  // decimal.
  EXPECT_EQ(Parse({"--red", "$65", "a"}).error, "option --red: $65 is out of range -100..100");
  // Gamma is rounded when it is read, so 1.049 becomes the same value as 1.05.
  EXPECT_EQ(Parse({"--gamma", "1.049", "a"}).options.settings.adjustments.gamma, 1.05);
}

// Settings files by name, as --settings reads them.
ReadTextFile FakeFiles(std::map<std::string, std::string> files) {
  // The lambda keeps its own copy of the map. The parameter ends when FakeFiles returns, so a
  // capture by reference would leave the reader with a dead map.
  return [files](const std::string& path, std::string& text, std::string& error) {
    const auto found = files.find(path);
    if (found == files.end()) {
      // Has no full stop at the end; the message expected from the parser has one.
      error = "Cannot open file " + path + ": No such file or directory";
      return false;
    }
    text = found->second;
    return true;
  };
}

TEST(ParseOptions, ASettingsFileWinsOverEarlierOptionsAndLaterOnesOverIt) {
  const auto files = FakeFiles({{"s.dfs", "red = 5\ndither = none\n"},
                                {"bad.dfs", "\nred = 101\n"},
                                {"jobs.dfs", "jobs = 2\n"}});
  // Red is 1 until the file sets it to 5. Dither is none from the file until -d fs, which stands
  // after --settings, sets it again. Order alone decides, with no fixed rank between file and
  // command line.
  const std::vector<std::string> args = {"--red", "1",  "--blue", "3", "--settings",
                                         "s.dfs", "-d", "fs",     "a"};
  ParseResult r = ParseOptions(args, files);
  ASSERT_EQ(r.action, CliAction::kConvert) << r.error;
  EXPECT_EQ(r.options.settings.offsetRed, 5);
  EXPECT_EQ(r.options.settings.offsetBlue, 3);  // not in the file: kept
  EXPECT_EQ(r.options.settings.mode, ConversionMode::kFloydSteinberg);
  for (const auto& [given, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--settings", "bad.dfs", "a"}, "bad.dfs:2: red: 101 is out of range -100..100."},
           {{"--settings", "jobs.dfs", "a"},
            "jobs.dfs:1: jobs: given on the command line only, not in a settings file."},
           {{"--settings=none.dfs", "a"}, "Cannot open file none.dfs: No such file or directory."},
           {{"--settings=", "a"}, "option --settings: empty path"}}) {
    r = ParseOptions(given, files);
    EXPECT_EQ(r.action, CliAction::kUsageError);
    EXPECT_EQ(r.error, error);
  }
  EXPECT_EQ(Parse({"--settings", "s.dfs", "a"}).action, CliAction::kUsageError)
      << "without a reader no file is read";
}

TEST(ParseOptions, PrintSettingsAndSchemaNeedNoInput) {
  // Unlike --help, --print-settings does not end the parse: the --red after it still counts.
  ParseResult r = Parse({"--print-settings", "--red", "-3"});
  ASSERT_EQ(r.action, CliAction::kPrintSettings) << r.error;
  EXPECT_EQ(r.options.value.Number("red"), -3);
  // The rules between options hold for printing too, so an invalid set is refused instead of
  // printed.
  EXPECT_EQ(Parse({"--print-settings", "--pack", "-f", "raw"}).error,
            "option --pack: only with -f prg or -f d64");
  // This one does end the parse, so the bad word after it causes no error.
  EXPECT_EQ(Parse({"--settings-schema", "--bogus"}).action, CliAction::kSettingsSchema);
}

// The words of a command line as a POSIX shell splits them: plain words and
// single-quoted parts, and backslash-escaped characters outside quotes.
std::vector<std::string> ShellWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // Tells whether a word has begun, which an empty text alone cannot: a quoted empty word counts
  // as a word, while a second space in a row adds none.
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '\'') {
      // Everything up to the closing quote is taken as it stands, spaces and backslashes included.
      // Moving i to that quote lets the loop step past it, and the word stays open, so text right
      // after the quote joins on.
      const std::size_t end = line.find('\'', i + 1);
      word += line.substr(i + 1, end - i - 1);
      i = end;
      inWord = true;
    } else if (c == '\\') {
      // The character after the backslash loses its special meaning. This is how a quote gets into
      // a word: 'it'\''s' is read as it, then a quote, then s, and gives the one word it's.
      word += line[++i];
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  // The last word has no space after it to end it.
  if (inWord) words.push_back(word);
  return words;
}

TEST(ParseOptions, TheCommandLineOfASetOfSettingsParsesBackToIt) {
  SettingsValue value;
  std::string error;
  // The settings must fit together or the parse below refuses the line: show-seconds needs
  // slideshow, slideshow needs the format d64, and pack is allowed with d64. The palette name
  // holds a space and a quote to test the quoting.
  for (const auto& [key, text] :
       std::vector<std::pair<std::string, std::string>>{{"dither", "interlace"},
                                                        {"red", "-20"},
                                                        {"green", "$3F"},
                                                        {"flicker", "0"},
                                                        {"palette", "it's mine.vpl"},
                                                        {"saturation", "-100"},
                                                        {"gamma", "1.05"},
                                                        {"frame", "fill"},
                                                        {"aspect", "square"},
                                                        {"crop-at", "12.5%,0%"},
                                                        {"format", "d64"},
                                                        {"pack", "on"},
                                                        {"disk-name", "MY DISK"},
                                                        {"slideshow", "on"},
                                                        {"show-seconds", "$10"}})
    ASSERT_TRUE(value.Set(key, text, error)) << error;
  // The input needs the double dash before it: without it, -pic.bmp would be read as -p with the
  // value ic.bmp.
  const std::vector<std::string> extra = {"-o", "out dir/", "--", "-pic.bmp"};
  const std::vector<std::string> words = ShellWords(CommandLineText(value, extra));
  ASSERT_EQ(words.front(), "duoframe-convert");
  // The first word is the program name, which ParseOptions does not expect among its arguments.
  const ParseResult r = Parse({words.begin() + 1, words.end()});
  ASSERT_EQ(r.action, CliAction::kConvert) << r.error;
  EXPECT_EQ(r.options.value.Text("output"), "out dir/");
  SettingsValue conversion = r.options.value;
  // The output path came from the extra words and not from value, so it is reset before the two
  // sets are compared as a whole. That comparison also finds a setting that the command line added
  // or lost.
  conversion.Reset(*FindSetting("output"));
  EXPECT_EQ(conversion, value);
  EXPECT_EQ(r.options.inputs, std::vector<std::string>{"-pic.bmp"});
}

}  // namespace
}  // namespace duoframe::cli
