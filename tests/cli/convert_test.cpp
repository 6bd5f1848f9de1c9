// End-to-end tests: the built converter run as a process, its files checked
// against the reader and engine run here on the same pictures.

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch.h"
#include "cli_test_support.h"
#include "disk_reader.h"
#include "duoframe/bmp_reader.h"
#include "duoframe/display.h"
#include "duoframe/engine.h"
#include "duoframe/framing.h"
#include "duoframe/disk_image.h"
#include "duoframe/ifli_file_formats.h"
#include "duoframe/ifli_files.h"
#include "duoframe/packed_executable.h"
#include "duoframe/picture_reader.h"
#include "duoframe/settings_text.h"
#include "picture_writer.h"

namespace duoframe::cli_test {
namespace {

namespace fs = std::filesystem;

struct Expected {
  Picture loaded{};
  Picture preview{};
  Bytes executable;
  Bytes raw;
  Bytes packed;  // --pack
};

// What the converter must write for `bmpPath` with `settings`.
std::unique_ptr<Expected> Reference(const std::string& bmpPath, const ConvertSettings& settings) {
  // On the heap, because a Picture holds 320x200 pixels and this struct has two of them.
  auto expected = std::make_unique<Expected>();
  std::string error;
  // An ASSERT macro returns without a value and so cannot stand in a function that returns one. A
  // picture that fails to load is recorded as a failure here, and the test goes on to its own
  // checks.
  EXPECT_TRUE(LoadBmpFile(bmpPath, expected->loaded, error)) << error;
  Converter converter;
  auto result = std::make_unique<ConversionResult>();
  converter.Convert(expected->loaded, settings, *result);
  expected->preview = result->preview;
  expected->raw.assign(result->image.begin(), result->image.end());
  // A plain program is the fixed header followed by the raw image, so `executable` ends with the
  // very bytes of `raw`. The packed form is encoded from the same image, which keeps the three
  // forms comparable.
  expected->executable.assign(ExecutableHeader().begin(), ExecutableHeader().end());
  expected->executable.insert(expected->executable.end(), expected->raw.begin(),
                              expected->raw.end());
  expected->packed = EncodePackedExecutable(result->image);
  return expected;
}

// Tells the formats apart by the name alone, and by a lower-case ".png": "PREVIEW.BMP" and
// whatever else does not end so goes to the BMP reader. Nothing is returned when the file cannot
// be read, which never equals an expected picture.
std::optional<Picture> ReadPictureFile(const std::string& path) {
  if (path.ends_with(".png")) return ReadPng(path);
  Picture picture{};
  std::string error;
  if (!LoadBmpFile(path, picture, error)) return std::nullopt;
  return picture;
}

// Every file under `folder`, relative path -> content.
std::map<std::string, Bytes> Snapshot(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = fs::relative(entry.path(), folder).string();
    // A folder is entered with empty content, so that a folder created or removed by a run makes
    // two snapshots differ just as a changed file does.
    files[relative] = entry.is_regular_file() ? *ReadBytes(entry.path().string()) : Bytes{};
  }
  return files;
}

// Splits at line feeds and drops them. The line feed at the end opens no further line: "a\nb\n"
// gives "a" and "b", and empty text gives no lines. That lets a test take the last element as the
// last line printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Gives each test a scratch folder of its own, which is also the converter's working folder.
// Arguments can therefore be short relative names, as they then appear in messages, while the test
// reaches the same files by their full paths through At.
class ConvertTest : public ::testing::Test {
 protected:
  // Writes a BMP of the test pattern, making the folders in `name` as needed. The default size is
  // a little larger than the 320x200 of a Picture, so that a conversion also has to bring the
  // input to size. Pixels depend on the position alone: two inputs of one size hold the same
  // bytes.
  std::string Input(const std::string& name, int width = 330, int height = 210) {
    const fs::path path = folder_.path() / name;
    fs::create_directories(path.parent_path());
    WriteBytes(path.string(), MakeBmp(width, height, Pattern));
    return path.string();
  }
  RunResult Run(const std::vector<std::string>& args, bool terminal = false) {
    return RunConvert(args, folder_.path().string(), terminal);
  }
  std::string At(const std::string& name) const { return folder_ / name; }

  ScratchFolder folder_;
};

// --- The files against the engine -------------------------------------------

struct OutputCase {
  const char* name;
  std::vector<std::string> options;
  // The options said a second time as the engine's own settings. The two must agree by hand, since
  // the test compares a run with the options to a conversion with these.
  ConvertSettings settings;
  // Chooses whether the output is compared with the bare image or with the image behind the
  // program header.
  bool raw;
  int width, height;
  // The suffix of this name and of the next chooses the format that the converter writes and that
  // ReadPictureFile reads back.
  const char* preview;
  const char* picture;
};
// Found by GoogleTest when it prints a parameter. Without it a failure would show the struct as a
// dump of its bytes; the other case structs have the same function for the same reason.
void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << c.name;
}

class OutputBytesTest : public ConvertTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputBytesTest, FilesHoldTheEngineResult) {
  const OutputCase& c = GetParam();
  const std::string input = Input("in.bmp", c.width, c.height);
  std::vector<std::string> args = c.options;
  // The files are asked for after the case's own options, and the input comes last. One run writes
  // three files, each of which is checked against a different stage: the converted image, its
  // preview and the picture as loaded.
  args.insert(args.end(), {"-o", "out.file", "-p", c.preview, "--picture", c.picture, "in.bmp"});
  const RunResult r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // A successful run with one input says nothing at all, on either stream.
  EXPECT_EQ(r.err, "");

  // The same input is converted again in this process. The comparison shows that the command line
  // passes its options on to the engine faithfully, not that the engine's picture is a good one.
  const auto expected = Reference(input, c.settings);
  EXPECT_EQ(ReadBytes(At("out.file")), c.raw ? expected->raw : expected->executable);
  EXPECT_EQ(ReadPictureFile(At(c.preview)), expected->preview);
  EXPECT_EQ(ReadPictureFile(At(c.picture)), expected->loaded);
  // A name given with -o is used exactly as it stands, so no suffix may have been added to it.
  EXPECT_FALSE(fs::exists(At("out.file.prg")));
}

// Sets the mode, the three colour offsets and the flicker weight. The other fields, such as
// palette, adjustments and dither, keep their defaults, and a case that needs them changes the
// returned value.
ConvertSettings Settings(ConversionMode mode, int red, int green, int blue,
                         int flickerWeight = kDefaultFlickerWeight) {
  return ConvertSettings{mode, red, green, blue, flickerWeight};
}

// The cases mix short and long options, values after a space and after "=", and source sizes
// above, below and equal to 320x200. Their names become parts of test names, so they may hold
// letters and digits but no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Options, OutputBytesTest,
    ::testing::Values(
        OutputCase{"Defaults",
                   {},
                   Settings(ConversionMode::kFloydSteinberg, 0, 0, 0),
                   false,
                   330,
                   210,
                   "preview.png",
                   "picture.png"},
        OutputCase{"RawNearestWithOffsets",
                   {"-f", "raw", "-d", "none", "--red", "40", "--green", "-30", "--blue", "15"},
                   Settings(ConversionMode::kNearestColor, 40, -30, 15),
                   true,
                   100,
                   50,
                   "preview.bmp",
                   "picture.bmp"},
        OutputCase{"ExplicitPrgDitheredLongForms",
                   {"--format=prg", "--dither=fs", "--red=-100", "--blue=100", "--jobs=1", "-q"},
                   Settings(ConversionMode::kFloydSteinberg, -100, 0, 100),
                   false,
                   320,
                   200,
                   "PREVIEW.BMP",
                   "picture.png"},
        OutputCase{"PaletteAndAdjustments",
                   {"-d", "none", "--palette", "colodore", "--brightness", "-20", "--contrast",
                    "10", "--saturation=30", "--gamma", "1.5"},
                   [] {
                     // A lambda called on the spot, since fields beyond those that Settings takes
                     // have to be set one by one.
                     ConvertSettings s = Settings(ConversionMode::kNearestColor, 0, 0, 0);
                     s.palette = *FindBuiltInPalette("colodore");
                     s.adjustments = {-20, 10, 30, 1.5};
                     return s;
                   }(),
                   false,
                   320,
                   200,
                   "preview.png",
                   "picture.png"},
        OutputCase{"OtherDitherWithStrengthSerpentineAndPerceptualMatch",
                   {"-d", "jarvis", "--dither-strength", "60", "--serpentine", "--color-match",
                    "perceptual", "--red", "10"},
                   [] {
                     // The mode stays kFloydSteinberg although the option says jarvis: the mode
                     // stands for error diffusion here, and the dither field names the filter,
                     // with its strength, serpentine order and colour match.
                     ConvertSettings s = Settings(ConversionMode::kFloydSteinberg, 10, 0, 0);
                     s.dither = {DitherKind::kJarvis, 60, true, ColorMatch::kPerceptual};
                     return s;
                   }(),
                   false,
                   320,
                   200,
                   "preview.png",
                   "picture.png"},
        OutputCase{"RawInterlaceWithFlickerWeight",
                   {"-f", "raw", "-d", "interlace", "--flicker", "60", "--green", "20"},
                   Settings(ConversionMode::kInterlace, 0, 20, 0, 60),
                   true,
                   320,
                   200,
                   "preview.png",
                   "picture.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Where the files go -----------------------------------------------------

struct NamingCase {
  const char* name;
  const char* input;
  std::vector<std::string> options;
  // Compared as a list with what a Snapshot yields. That is a map sorted by path, so names in
  // another order would fail even when the right files are there.
  std::vector<std::string> written;  // besides the input, sorted
};
void PrintTo(const NamingCase& c, std::ostream* os) {
  *os << c.name;
}

class NamingTest : public ConvertTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(NamingTest, WritesExactlyTheseFiles) {
  const NamingCase& c = GetParam();
  Input(c.input);
  // Made for every case, though the one that names it with -o is the one that needs it. Being a
  // folder, it does not appear in the list of files below.
  fs::create_directory(At("existing"));
  std::vector<std::string> args = c.options;
  args.push_back(c.input);
  const RunResult r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::vector<std::string> files;
  // Folders and the input itself are passed over. What remains is compared whole, so a surplus
  // file, such as a temporary one left behind, fails the test as surely as a missing one.
  for (const auto& [path, bytes] : Snapshot(folder_.path()))
    if (fs::is_regular_file(At(path)) && path != fs::path(c.input).string()) files.push_back(path);
  EXPECT_EQ(files, c.written);
}

// By default the output lies beside its input, with the last extension replaced: "sub/pic.v2.bmp"
// gives "sub/pic.v2.prg". A name given with -o is taken literally, unless it ends in a slash or
// names an existing folder; the file then goes into that folder under the input's name.
INSTANTIATE_TEST_SUITE_P(
    Rules, NamingTest,
    ::testing::Values(NamingCase{"BesideInput", "pic.bmp", {}, {"pic.prg"}},
                      NamingCase{"RawBesideInput", "pic.bmp", {"-f", "raw"}, {"pic.ifli"}},
                      NamingCase{"NoExtension", "pic", {}, {"pic.prg"}},
                      NamingCase{"InSubfolderWithDots", "sub/pic.v2.bmp", {}, {"sub/pic.v2.prg"}},
                      NamingCase{"OutputExactlyAsGiven", "pic.bmp", {"-o", "result"}, {"result"}},
                      NamingCase{"OutputNoSuffixAdded", "pic.bmp", {"-o", "pic.raw"}, {"pic.raw"}},
                      NamingCase{"TrailingSlashIsFolder",
                                 "pic.bmp",
                                 {"-o", "made/", "-p", "shots/"},
                                 {"made/pic.prg", "shots/pic.png"}},
                      NamingCase{
                          "ExistingFolder", "pic.bmp", {"-o", "existing"}, {"existing/pic.prg"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertTest, SeveralInputsGoIntoCreatedFolders) {
  const std::vector<std::string> inputs = {"a/one.bmp", "b/two.bmp", "three.bmp", "four.bmp"};
  // The sizes run from 300x180 through 320x190 and 340x200 to 360x210, so that inputs smaller and
  // larger than the screen share one batch.
  for (std::size_t i = 0; i < inputs.size(); ++i)
    Input(inputs[i], 300 + static_cast<int>(i) * 20, 180 + static_cast<int>(i) * 10);
  // One of the three folders exists beforehand and is named without a slash. The other two end in
  // a slash and have to be made, "out/deep/" together with its parent.
  fs::create_directory(At("previews"));
  std::vector<std::string> args = {"-o",        "out/deep/", "-p", "previews",
                                   "--picture", "pictures/", "-j", "3"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const RunResult r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // With several inputs a summary appears on standard error. As that is a file here and not a
  // terminal, no progress line comes before it.
  EXPECT_EQ(r.err, "4 converted, 0 failed\n");

  for (const auto& input : inputs) {
    const std::string stem = fs::path(input).stem().string();
    // Default settings, as the arguments hold nothing but places for the files and the number of
    // jobs. Each output is compared with its own input's result, so files swapped between the
    // parallel jobs would show wherever the pictures differ.
    const auto expected = Reference(At(input), ConvertSettings{});
    EXPECT_EQ(ReadBytes(At("out/deep/" + stem + ".prg")), expected->executable) << input;
    EXPECT_EQ(ReadPng(At("previews/" + stem + ".png")), expected->preview) << input;
    EXPECT_EQ(ReadPng(At("pictures/" + stem + ".png")), expected->loaded) << input;
  }
  // Exactly one entry per input, hence no temporary files in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(At("out/deep")), fs::directory_iterator()), 4);
}

TEST_F(ConvertTest, C64PreviewAndFramesShowWhatTheC64Shows) {
  const std::string input = Input("in.bmp");
  const auto expected = Reference(input, ConvertSettings{});
  // The raw bytes are the image itself, so they can be copied back into the type that the renderer
  // takes.
  IfliImageBytes image{};
  std::copy(expected->raw.begin(), expected->raw.end(), image.begin());
  auto frameA = std::make_unique<Picture>(), frameB = std::make_unique<Picture>();
  auto blend = std::make_unique<Picture>();
  // What the two files of frames must show is drawn here from the image's bytes, and the preview
  // is the blend of both frames. The converter's pictures are thus checked against its C64 output,
  // not against the engine's own preview.
  RenderC64Frames(image, kStandardPalette, *frameA, *frameB);
  BlendFrames(*frameA, *frameB, *blend);
  // The form of the output file must not change what is shown, so both runs are held against the
  // same three pictures. Their files are named after the format, so the second run cannot pass on
  // pictures left by the first.
  for (const char* format : {"raw", "prg"}) {
    const RunResult r = Run({"-f", format, "-o", std::string("out.") + format, "--c64-preview",
                             std::string("c64-") + format + ".png", "--c64-frames",
                             std::string("frames-") + format, "in.bmp"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadPng(At(std::string("c64-") + format + ".png")), *blend) << format;
    // The name given with --c64-frames is a stem: "frames-raw" becomes "frames-raw-a.png" and
    // "frames-raw-b.png".
    EXPECT_EQ(ReadPng(At(std::string("frames-") + format + "-a.png")), *frameA) << format;
    EXPECT_EQ(ReadPng(At(std::string("frames-") + format + "-b.png")), *frameB) << format;
  }
  // With several inputs both go into folders, named after each input.
  Input("two.bmp");
  // The first input is the one rendered above, so the same pictures serve again, now found in the
  // folders as "in.png", "in-a.png" and "in-b.png".
  const RunResult r =
      Run({"-o", "out/", "--c64-preview", "c64/", "--c64-frames", "frames/", "in.bmp", "two.bmp"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadPng(At("c64/in.png")), *blend);
  EXPECT_EQ(ReadPng(At("frames/in-a.png")), *frameA);
  EXPECT_EQ(ReadPng(At("frames/in-b.png")), *frameB);
  EXPECT_TRUE(fs::exists(At("frames/two-b.png")));
}

// Under a palette the C64 files are those made for it, and what the C64 shows
// is drawn in its colours, also for an IFLI file read back.
TEST_F(ConvertTest, C64PreviewShowsThePalette) {
  Input("in.bmp");
  ConvertSettings settings;
  settings.palette = *FindBuiltInPalette("pepto");
  // Converted under the palette as well, because the palette affects the image that is made and
  // not just the colours in which it is drawn.
  const auto expected = Reference(At("in.bmp"), settings);
  IfliImageBytes image{};
  std::copy(expected->raw.begin(), expected->raw.end(), image.begin());
  auto frameA = std::make_unique<Picture>(), frameB = std::make_unique<Picture>();
  auto blend = std::make_unique<Picture>();
  RenderC64Frames(image, settings.palette, *frameA, *frameB);
  BlendFrames(*frameA, *frameB, *blend);
  // The order matters: the second round reads the file that the first wrote. It must give the same
  // image bytes, so reading an IFLI file back may not convert it anew, and the same pictures,
  // since --palette is given again.
  for (const auto& [input, output] :
       {std::pair{"in.bmp", "out.ifli"}, std::pair{"out.ifli", "again.ifli"}}) {
    const RunResult r = Run({"-f", "raw", "-o", output, "--palette", "pepto", "--c64-preview",
                             "c64.png", "--c64-frames", "frames", input});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadBytes(At(output)), expected->raw) << input;
    EXPECT_EQ(ReadPng(At("c64.png")), *blend) << input;
    EXPECT_EQ(ReadPng(At("frames-a.png")), *frameA) << input;
    EXPECT_EQ(ReadPng(At("frames-b.png")), *frameB) << input;
  }
}

// --- Failures ---------------------------------------------------------------

TEST_F(ConvertTest, BadInputsAreReportedAndTheOthersConverted) {
  Input("good1.bmp");
  Input("good2.bmp");
  WriteBytes(At("short.bmp"), {'B', 'M', 0, 0, 0});
  WriteBytes(At("notbmp.bmp"),
             {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
              'R',  0,   0,   0,   1,    0,    0,    0,    1, 8, 2, 0,  0,   0});
  fs::create_directory(At("folder.bmp"));
  // The good inputs stand first and last, with the four bad ones between them, so a batch that
  // stopped at a failure would miss the second good one.
  const std::vector<std::string> inputs = {"good1.bmp",  "missing.bmp", "short.bmp",
                                           "notbmp.bmp", "folder.bmp",  "good2.bmp"};
  // Listed in the order of the inputs, which is the order of the messages when one job does the
  // work.
  const std::vector<std::string> expectedErrors = {
      "missing.bmp: Cannot open file missing.bmp: No such file or directory.",
      "short.bmp: Stream read error.",
      "notbmp.bmp: Cannot read picture: not enough data.",  // a PNG cut short
      "folder.bmp: Cannot open file folder.bmp: Is a directory.",
  };
  // Once in sequence and once in parallel. Both runs use the same folder, which is why the good
  // outputs are removed at the end of each round: the second could otherwise pass on the files of
  // the first.
  for (const char* jobs : {"1", "4"}) {
    std::vector<std::string> args = {"-j", jobs};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    std::vector<std::string> errors = Lines(r.err);
    ASSERT_FALSE(errors.empty());
    // The summary comes after the messages, whatever the number of jobs. It is taken off before
    // the rest is compared, so that sorting cannot move it.
    EXPECT_EQ(errors.back(), "2 converted, 4 failed");
    errors.pop_back();
    if (std::string(jobs) != "1") {  // in parallel, any order
      std::sort(errors.begin(), errors.end());
      std::vector<std::string> sorted = expectedErrors;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(errors, sorted);
    } else {
      EXPECT_EQ(errors, expectedErrors);
    }
    for (const char* good : {"good1", "good2"}) {
      const auto expected = Reference(At(std::string(good) + ".bmp"), ConvertSettings{});
      EXPECT_EQ(ReadBytes(At(std::string(good) + ".prg")), expected->executable);
      fs::remove(At(std::string(good) + ".prg"));
    }
    // An input that failed leaves no output, not even an empty one.
    for (const char* bad : {"missing.prg", "short.prg", "notbmp.prg"})
      EXPECT_FALSE(fs::exists(At(bad))) << bad;
  }
}

TEST_F(ConvertTest, WriteFailuresNameTheFileAndTheReason) {
  Input("in.bmp");
  // "nowhere/out.prg" names a file, so its folder is not made, unlike a name ending in a slash.
  // The message carries the input first, then the output that could not be created, then the
  // system's reason.
  RunResult r = Run({"-o", "nowhere/out.prg", "in.bmp"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "in.bmp: Cannot create file nowhere/out.prg: No such file or directory.\n");

  // The output is written before the preview fails; nothing else is left.
  r = Run({"-o", "out.prg", "-p", "nowhere/preview.png", "in.bmp"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "in.bmp: Cannot create file nowhere/preview.png: No such file or directory.\n");
  // A later failure does not take back a file already saved, though the exit status is 1 all the
  // same.
  EXPECT_TRUE(fs::exists(At("out.prg")));
  EXPECT_FALSE(fs::exists(At("nowhere")));
  // Looks through the whole folder, so a temporary file of the failed preview would be found too.
  for (const auto& [path, bytes] : Snapshot(folder_.path()))
    EXPECT_TRUE(path == "in.bmp" || path == "out.prg") << path;
}

// Standard output as a shell hands it over: appended to, or a real pipe;
// whatever its name, it holds the file's bytes alone, -v listing on
// standard error.
TEST_F(ConvertTest, StandardOutputIsWrittenAsTheShellOpenedIt) {
  Input("in.bmp");
  const auto expected = Reference(At("in.bmp"), ConvertSettings{});
  // Three runs append to one log that already holds a line, under three names for standard output.
  // Replacing the log, or writing from its start, would lose the old line or an earlier program.
  // The && chain makes the script's exit status tell of a failure in any of the runs.
  RunResult r = RunShell(
      "printf 'old\\n' > log.txt && \"$CONVERT\" -v in.bmp -o /dev/stdout >> log.txt &&"
      " \"$CONVERT\" -v in.bmp -o /proc/self/fd/1 >> log.txt &&"
      " \"$CONVERT\" -v in.bmp -o - >> log.txt",
      folder_.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The list shows the names as they were given on the command line, not the file they lead to.
  EXPECT_EQ(r.err, "/dev/stdout\n/proc/self/fd/1\n-\n");
  // The old line and then the same program three times, with nothing between them.
  Bytes log = {'o', 'l', 'd', '\n'};
  for (int i = 0; i < 3; ++i)
    log.insert(log.end(), expected->executable.begin(), expected->executable.end());
  EXPECT_EQ(ReadBytes(At("log.txt")), log);

  // Here standard output is a pipe, which can be neither replaced nor appended to. The script's
  // exit status is that of cat, so it is the picture read back that shows whether the converter
  // did its work.
  r = RunShell("\"$CONVERT\" in.bmp -o in.prg -p /dev/stdout | cat > piped.png", folder_.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadPng(At("piped.png")), expected->preview);
}

TEST_F(ConvertTest, OutputReplacesAnExistingFileWhole) {
  Input("in.bmp");
  // The old files are meant to be longer than the new ones, so bytes of 0xEE left at the end would
  // show a file that was overwritten in place and not cut. For scale, a Gunpaint file of one
  // picture has 33,603 bytes, and the pixels of a 320x200 RGB picture take 192,000 before
  // compression.
  WriteBytes(At("in.prg"), Bytes(100000, 0xEE));
  WriteBytes(At("in.png"), Bytes(500000, 0xEE));
  const RunResult r = Run({"-p", "in.png", "in.bmp"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto expected = Reference(At("in.bmp"), ConvertSettings{});
  EXPECT_EQ(ReadBytes(At("in.prg")), expected->executable);
  EXPECT_EQ(ReadPng(At("in.png")), expected->preview);
}

// --- Usage errors: exit 2, one line and a pointer to --help, nothing changed --

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  // The text between "duoframe-convert: " and the end of the first line, compared character by
  // character.
  std::string reason;
};
void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

class UsageErrorTest : public ConvertTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrorTest, ChangesNothing) {
  const UsageCase& c = GetParam();
  // One set of files serves all cases. in.bmp and in.dib have the same default output, and the two
  // files in a/ and b/ collide once they go into one folder.
  Input("in.bmp");
  Input("in.dib");
  Input("a/in.bmp");
  Input("b/in.bmp");
  Input("pic.prg");  // a picture whose default output would be itself
  WriteBytes(At("file.txt"), {'x'});
  // A second name for the very same file. Comparing paths would not find that, even after "." and
  // ".." are worked out; it takes the identity of the file itself.
  fs::create_hard_link(At("in.bmp"), At("alias.png"));
  const auto before = Snapshot(folder_.path());

  const RunResult r = Run(c.args);
  // Status 2 tells a command line that makes no sense from work that failed, which gives 1.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "duoframe-convert: " + c.reason +
                       "\nTry 'duoframe-convert --help' for more information.\n");
  // Files with their contents and folders are compared, so a folder such as "out/" made before the
  // error was noticed would fail the test.
  EXPECT_EQ(Snapshot(folder_.path()), before);
}

// Several cases need more than one argument to be judged together: outputs are worked out for all
// inputs before any is converted. With -o out/, for example, a/in.bmp and b/in.bmp both lead to
// out/in.prg, and the message names both inputs and the shared output.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    ::testing::Values(
        UsageCase{"UnknownOption", {"--bogus", "in.bmp"}, "unknown option '--bogus'"},
        UsageCase{"OffsetOutOfRange",
                  {"--red", "101", "in.bmp"},
                  "option --red: 101 is out of range -100..100"},
        UsageCase{"OffsetNotANumber",
                  {"--green", "ten", "in.bmp"},
                  "option --green: 'ten' is not a whole number"},
        UsageCase{"NoInput", {"-q"}, "no input file given"},
        UsageCase{
            "JobsNegative", {"-j", "-1", "in.bmp"}, "option --jobs: -1 is out of range 0..256"},
        UsageCase{"OutputIsInput",
                  {"-o", "in.bmp", "in.bmp"},
                  "output in.bmp would overwrite the input in.bmp"},
        UsageCase{"DefaultOutputIsInput",
                  {"pic.prg"},
                  "output pic.prg would overwrite the input pic.prg"},
        UsageCase{"PreviewIsInputSpelledOtherwise",
                  {"-p", "./a/../in.bmp", "in.bmp"},
                  "output ./a/../in.bmp would overwrite the input in.bmp"},
        UsageCase{"PictureIsAHardLinkToInput",
                  {"--picture", "alias.png", "in.bmp"},
                  "output alias.png would overwrite the input in.bmp"},
        UsageCase{"DefaultOutputsCollide",
                  {"in.bmp", "in.dib"},
                  "in.bmp and in.dib would both write in.prg"},
        UsageCase{"SameBaseNameInFolder",
                  {"-o", "out/", "a/in.bmp", "b/in.bmp"},
                  "a/in.bmp and b/in.bmp would both write out/in.prg"},
        UsageCase{
            "InputGivenTwice", {"in.bmp", "in.bmp"}, "in.bmp and in.bmp would both write in.prg"},
        UsageCase{"OutputAndPreviewSameFile",
                  {"-o", "x.png", "-p", "x.png", "in.bmp"},
                  "in.bmp would write x.png twice"},
        UsageCase{"FolderIsAFile",
                  {"-o", "file.txt", "in.bmp", "in.dib"},
                  "option --output: file.txt is not a folder"},
        UsageCase{"SeveralInputsIntoOneFile",
                  {"-o", "out.prg", "in.bmp", "in.dib"},
                  "option --output: out.prg is not a folder; several inputs need an existing "
                  "folder or a name ending in /"},
        UsageCase{"PreviewInAFormatNotWritten",
                  {"-p", "preview.jpg", "in.bmp"},
                  "option --preview: cannot write .jpg files; pictures are written as PNG (.png) "
                  "or BMP (.bmp)"},
        UsageCase{"StandardOutputForSeveralInputs",
                  {"-p", "-", "in.bmp", "in.dib"},
                  "option --preview: standard output (-) takes one picture only"},
        UsageCase{"StandardInputAmongOthers",
                  {"-o", "out/", "-", "in.bmp"},
                  "standard input (-) takes one picture only"},
        UsageCase{
            "StandardInputWithoutOutput", {"-"}, "a picture from standard input (-) needs -o"},
        UsageCase{
            "StandardOutputTwice", {"-o", "-", "-p", "-", "in.bmp"}, "in.bmp would write - twice"},
        UsageCase{"C64FramesToStandardOutput",
                  {"--c64-frames", "-", "in.bmp"},
                  "option --c64-frames: two pictures cannot go to standard output (-)"},
        UsageCase{"UnknownPalette",
                  {"--palette", "vice", "in.bmp"},
                  "unknown palette 'vice': not one of standard, colodore, pepto, palette, nor a "
                  ".vpl file."},
        UsageCase{"PaletteFileThatIsNone",
                  {"--palette", "file.txt", "in.bmp"},
                  "file.txt:1: expected three hexadecimal values."},
        UsageCase{"GammaOutOfRange",
                  {"--gamma", "0.1", "in.bmp"},
                  "option --gamma: 0.1 is out of range 0.2..5.0"},
        UsageCase{"SaturationOutOfRange",
                  {"--saturation", "-101", "in.bmp"},
                  "option --saturation: -101 is out of range -100..100"},
        UsageCase{"C64PreviewIsInput",
                  {"--c64-preview", "in.bmp", "in.bmp"},
                  "output in.bmp would overwrite the input in.bmp"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- IFLI editor files and disks -------------------------------------------

TEST_F(ConvertTest, EditorFilesCarryThePictureUnchangedBetweenForms) {
  const std::string input = Input("in.bmp");
  const auto expected = Reference(input, ConvertSettings{});
  // picture -> Gunpaint -> Funpaint II -> Pixel Perfect -> raw -> program
  const char* chain[][3] = {{"gun", "in.bmp", "in.gun"},
                            {"fp2", "in.gun", "in.fp2"},
                            {"pp", "in.fp2", "in.pp"},
                            {"raw", "in.pp", "in.ifli"},
                            {"prg", "in.ifli", "in.prg"},
                            {"gun", "in.prg", "again.gun"}};
  // Each step reads the file that the one before it wrote, so the steps cannot change places, and
  // the first that fails ends the test.
  for (const auto& [format, from, to] : chain) {
    const RunResult r = Run({"-f", format, from, "-o", to});
    ASSERT_EQ(r.exitCode, 0) << from << " -> " << to << ": " << r.err;
  }
  // After three editor formats the raw image still equals that of a direct conversion. A step that
  // turned the file into a picture and converted it again could alter the bytes.
  EXPECT_EQ(ReadBytes(At("in.ifli")), expected->raw);
  EXPECT_EQ(ReadBytes(At("in.prg")), expected->executable);
  // Closes the circle: the image taken out of the C64 program gives the same Gunpaint file as the
  // original picture did.
  EXPECT_EQ(ReadBytes(At("again.gun")), ReadBytes(At("in.gun")));
  EXPECT_EQ(ReadBytes(At("in.gun"))->size(), 33'603u);
}

TEST_F(ConvertTest, ForeignOrDamagedIfliFilesAreRefused) {
  WriteBytes(At("basic.prg"), {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x99, 0x00, 0x00, 0x00});
  WriteBytes(At("short.gun"), {0x00, 0x40});
  // One job keeps the two messages in the order of the inputs, and -q drops the summary, so
  // standard error can be compared whole.
  RunResult r = Run({"-q", "-j", "1", "basic.prg", "short.gun", "-o", "out/", "-f", "pp"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "basic.prg: not a Duoframe C64 program file: the program is not Duoframe's "
            "picture viewer.\n"
            "short.gun: not a Gunpaint file: 2 bytes, not 33,603.\n");
  EXPECT_FALSE(fs::exists(At("out/basic.pp")));
}

TEST_F(ConvertTest, DiskHoldsAProgramPerPicture) {
  // Two names that differ only in case, which the names on the disk do not show. The two pictures
  // differ in size, so programs stored in the wrong order would be noticed.
  Input("photos/sunset.bmp", 330, 210);
  Input("photos/Sunset.bmp", 200, 100);
  Input("photos/a tree.bmp", 320, 200);
  // Without -o the disk lies in the folder of its inputs and takes that folder's name, both as a
  // file, photos.d64, and as the title on the disk, PHOTOS.
  RunResult r = Run({"-q", "-f", "d64", "photos/sunset.bmp", "photos/Sunset.bmp",
                     "photos/a tree.bmp"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto disk = ReadBytes(At("photos/photos.d64"));
  ASSERT_TRUE(disk);
  DiskContents contents;
  std::string error;
  ASSERT_TRUE(ReadDiskImage(*disk, contents, error)) << error;
  EXPECT_EQ(contents.name, "PHOTOS");
  ASSERT_EQ(contents.files.size(), 3u);
  // Names become upper case without their extension, and the second SUNSET gets a number, as two
  // files of one name could not be told apart. The order is that of the command line.
  const char* names[] = {"SUNSET", "SUNSET 2", "A TREE"};
  const char* inputs[] = {"photos/sunset.bmp", "photos/Sunset.bmp", "photos/a tree.bmp"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(contents.files[i].name, names[i]);
    EXPECT_EQ(contents.files[i].bytes, Reference(At(inputs[i]), ConvertSettings{})->executable)
        << names[i];
  }

  // -o names the disk, --disk-name the name on it.
  r = Run({"-q", "-f", "d64", "-o", "one.d64", "--disk-name", "Holiday 2026", "photos/sunset.bmp"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(ReadDiskImage(*ReadBytes(At("one.d64")), contents, error)) << error;
  EXPECT_EQ(contents.name, "HOLIDAY 2026");
}

TEST_F(ConvertTest, PackedProgramsGoIntoFilesAndOntoDisks) {
  // Six pictures fit only when packed. A plain program takes 137 blocks (the next test counts 1096
  // for eight), so six would need 822, more than the 664 of a disk.
  std::vector<std::string> args = {"-q", "-f", "d64", "--pack", "-o", "six.d64"};
  for (const char* name : {"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp", "p5.bmp"}) {
    Input(name, 320, 200);
    args.push_back(name);
  }
  RunResult r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  DiskContents contents;
  std::string error;
  ASSERT_TRUE(ReadDiskImage(*ReadBytes(At("six.d64")), contents, error)) << error;
  ASSERT_EQ(contents.files.size(), 6u);
  // The last of the six is checked byte for byte, which would show a disk that ran out of room or
  // mixed up its files towards the end.
  EXPECT_EQ(contents.files[5].bytes, Reference(At("p5.bmp"), ConvertSettings{})->packed);

  // The same option without a disk gives the same packed bytes in a plain file.
  r = Run({"-q", "--pack", "-o", "p0.prg", "p0.bmp"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(At("p0.prg")), Reference(At("p0.bmp"), ConvertSettings{})->packed);
}

// Refused in one wording and with one exit status, before converting (plain
// programs) or once the programs are made (packed ones: noise packs to about
// 96 blocks), with no summary of a batch whose disk was not written.
TEST_F(ConvertTest, PicturesThatDoNotFitOnADiskWriteNothing) {
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    names.push_back(std::to_string(i) + "-noise.bmp");
    // Noise, because it packs badly. The picture's number `i` goes into the hash, so the eight
    // pictures differ. The sum stays below 24 million and fits an int; the product is unsigned and
    // wraps, and the shift keeps its upper 24 bits as a colour.
    WriteBytes(At(names.back()), MakeBmp(320, 200, [i](int x, int y) {
                 const auto h = static_cast<std::uint32_t>((x * 7919 + y * 104729 + i) * 2654435761u);
                 return static_cast<PixelWord>(h >> 8 & 0xFFFFFF);
               }));
  }
  const auto before = Snapshot(folder_.path());
  std::vector<std::string> args = {"-f", "d64", "-o", "all.d64"};
  args.insert(args.end(), names.begin(), names.end());
  RunResult r = Run(args);
  EXPECT_EQ(r.exitCode, 1);
  // Eight programs of 137 blocks make 1096. A disk of 664 blocks has room for four of them, 548
  // blocks, but not for a fifth, 685.
  EXPECT_EQ(r.err, "duoframe-convert: 8 pictures need 1096 blocks, a D64 disk holds 664 (4 pictures)\n");
  // Neither the disk nor single programs may have been written.
  EXPECT_EQ(Snapshot(folder_.path()), before);

  // Packed programs, and the slideshow's (packed programs with its part).
  args.push_back("--pack");
  for (const char* form : {"--pack", "--slideshow"}) {
    // The last argument is swapped for the form under test, so that the second round does not
    // carry both options.
    args.back() = form;
    r = Run(args);
    EXPECT_EQ(r.exitCode, 1) << form;
    // The number of blocks depends on how well the noise packs, so the pattern leaves it open. At
    // about 96 blocks each, 664 hold six pictures, and a little less per picture lets in a
    // seventh.
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("duoframe-convert: 8 pictures need [0-9]+ blocks, a D64 disk holds 664 \\([67] pictures\\)\n")))
        << r.err;
    EXPECT_EQ(Snapshot(folder_.path()), before) << form;
  }
}

// --- Help, version, progress ------------------------------------------------

TEST_F(ConvertTest, HelpAndVersionGoToStandardOutput) {
  RunResult r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: duoframe-convert [OPTIONS] INPUT...\n")) << r.out;
  // A spot check by name; that each entry of the settings table is listed is tested separately
  // below.
  for (const char* option :
       {"--output", "--format", "--dither", "interlace", "--red", "--green", "--blue", "--flicker",
        "--preview", "--picture", "--c64-preview", "--c64-frames", "--jobs", "--quiet", "--verbose",
        "--help", "--version"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  EXPECT_EQ(r.err, "");

  r = Run({"-V"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, std::string("duoframe-convert ") + DUOFRAME_VERSION + "\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ConvertTest, PrintedSettingsConvertAsTheOptionsThemselves) {
  Input("in.bmp");
  // Settings of several kinds, the output format among them, but no input and no file names, so
  // the same list can be printed as settings and used in a conversion.
  const std::vector<std::string> options = {
      "-d",   "interlace", "--red",   "-20",       "--gamma",  "1.05", "--frame",
      "fill", "--crop-at", "10%,60%", "--palette", "colodore", "-f",   "gun"};
  std::vector<std::string> args = {"--print-settings"};
  args.insert(args.end(), options.begin(), options.end());
  // Printing the settings needs no input file. Its standard output must be a complete settings
  // file, since it is saved unchanged and read back.
  RunResult r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  WriteBytes(At("s.dfs"), Bytes(r.out.begin(), r.out.end()));

  // No -f here: the Gunpaint format has to come out of the settings file as well.
  r = Run({"--settings", "s.dfs", "-o", "from-file.gun", "in.bmp"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  args = options;
  args.insert(args.end(), {"-o", "from-options.gun", "in.bmp"});
  r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Two missing files would compare as equal, so one of them must be shown to exist first.
  ASSERT_TRUE(ReadBytes(At("from-options.gun")));
  EXPECT_EQ(ReadBytes(At("from-file.gun")), ReadBytes(At("from-options.gun")));
  // A control run with nothing but the format. If it gave the same bytes, the equality above would
  // prove nothing about the other settings.
  r = Run({"-f", "gun", "-o", "plain.gun", "in.bmp"});
  EXPECT_NE(ReadBytes(At("plain.gun")), ReadBytes(At("from-file.gun")));
}

TEST_F(ConvertTest, SchemaAndHelpShowEverySetting) {
  RunResult r = Run({"--settings-schema"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, SettingsSchemaJson());
  r = Run({"--help"});
  for (const Setting& setting : SettingsTable()) {
    // Both forms bring the long name to the same column: "  -x, --" and six spaces with "--" are
    // eight characters each.
    const std::string flags =
        (setting.shortFlag != 0 ? std::string("  -") + setting.shortFlag + ", --"
                                : std::string("      --")) +
        std::string(setting.key);
    // The line feed before and the space after make it a whole entry at the start of a line, so
    // "--dither" is not taken as found in "--dither-strength".
    EXPECT_NE(r.out.find("\n" + flags + " "), std::string::npos) << flags;
  }
}

TEST_F(ConvertTest, HelpAndVersionIntoAFullOrClosedOutputFail) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Writing to /dev/full fails as on a full disk, and ">&-" starts the converter with standard
  // output closed. The text is short enough to wait in a buffer, so the error may come up only
  // when that is flushed, and it must still reach the exit status.
  const Case cases[] = {
      {"\"$CONVERT\" --help > /dev/full", "No space left on device"},
      {"\"$CONVERT\" --version > /dev/full", "No space left on device"},
      {"\"$CONVERT\" --help >&-", "Bad file descriptor"},
      {"\"$CONVERT\" -V >&-", "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunShell(c.script, folder_.path());
    EXPECT_EQ(r.exitCode, 1) << c.script;
    EXPECT_EQ(r.err, std::string("duoframe-convert: Cannot write to standard output: ") +
                         c.message + ".\n")
        << c.script;
  }
}

TEST_F(ConvertTest, VerboseListsEveryFileWritten) {
  Input("a.bmp");
  Input("b.bmp");
  // One job fixes the order of the list. The third input does not exist, and the two before it
  // must be listed all the same.
  RunResult r = Run({"-v", "-j", "1", "-p", "shots/", "a.bmp", "b.bmp", "none.bmp"});
  EXPECT_EQ(r.exitCode, 1);
  // Per input the output comes first and then the preview. The input that failed has no line.
  EXPECT_EQ(r.out, "a.prg\nshots/a.png\nb.prg\nshots/b.png\n");
  EXPECT_EQ(Lines(r.err).back(), "2 converted, 1 failed");

  // With a picture on standard output the list goes to standard error.
  r = Run({"-v", "-q", "-o", "a.raw", "-p", "-", "a.bmp"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "a.raw\n-\n");
}

// "-" for standard input and output, as in a pipeline.
TEST_F(ConvertTest, DashIsStandardInputAndOutput) {
  Input("in.bmp");
  const auto expected = Reference(At("in.bmp"), ConvertSettings{});
  // The shell opens both files, so the converter sees no name for either and has to write the same
  // program as from a named input.
  RunResult r = RunShell("\"$CONVERT\" - -o - < in.bmp > out.prg", folder_.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(At("out.prg")), expected->executable);

  // The ordinary way first, to a named file, for comparison. The next run must send the same PNG
  // bytes through the pipe; its exit status is that of cmp, which is 0 only when both are equal.
  ASSERT_EQ(Run({"-o", "in.prg", "-p", "expected.png", "in.bmp"}).exitCode, 0);
  r = RunShell("\"$CONVERT\" -o in.prg -p - in.bmp | cmp - expected.png", folder_.path());
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

  // Two bytes start a BMP and then the input ends. The message names the input as it was given,
  // "-".
  r = RunShell("printf 'BM' | \"$CONVERT\" -o out.prg -", folder_.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "-: Stream read error.\n");
}

// --- Pictures of every format, framed -------------------------------------

TEST_F(ConvertTest, PicturesOfAnyFormatAreFramedAsAsked) {
  std::vector<std::uint32_t> pixels;
  // A source of 700x300 is far wider in proportion than the screen, so that filling, fitting and
  // stretching it lead to different pictures.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 700; ++x) pixels.push_back(Pattern(x, y));
  const test::TestPicture picture = test::RgbPicture(700, 300, pixels);
  test::WriteFile(At("photo.jpg"), test::EncodeTestPicture(picture, ".jpg"));
  test::WriteFile(At("drawing.png"), test::EncodeTestPicture(picture, ".png"));
  struct Case {
    const char* input;
    std::vector<std::string> options;
    FramingSettings framing;
  };
  // Each case states its framing twice, as options and as the settings for the framing function
  // here; the two must agree. The first leaves both empty and so compares the defaults of the
  // command line with those of the library.
  const Case cases[] = {
      {"photo.jpg", {}, {}},
      {"photo.jpg",
       {"--frame", "fill", "--crop-at", "10%,90%"},
       {Framing::kFill, PixelAspect::kPal, 10, 90}},
      {"drawing.png", {"--frame", "fit", "--aspect", "ntsc"}, {Framing::kFit, PixelAspect::kNtsc}},
      {"drawing.png",
       {"--frame=stretch", "--aspect=square"},
       {Framing::kStretch, PixelAspect::kSquare}},
  };
  for (const Case& c : cases) {
    // A label for failures, taken from the second option. A case with options must therefore have
    // at least two.
    SCOPED_TRACE(c.options.empty() ? "default" : c.options[1]);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", "out.prg", "--picture", "framed.png", c.input});
    const RunResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    SourcePicture source;
    std::string error;
    // The expected picture is made from the file as it is read back, not from the pixels above,
    // since JPEG does not keep them exactly.
    ASSERT_TRUE(LoadSourcePicture(At(c.input), {}, source, error)) << error;
    auto framed = std::make_unique<Picture>();
    FramePicture(source, c.framing, *framed);
    EXPECT_EQ(ReadPng(At("framed.png")), *framed);
    Converter converter;
    auto result = std::make_unique<ConversionResult>();
    // The picture framed here goes through the engine with default settings. The image behind the
    // program's header must be the same, so the framing was applied before the conversion and not
    // just to the picture written.
    converter.Convert(*framed, ConvertSettings{}, *result);
    const Bytes prg = *ReadBytes(At("out.prg"));
    EXPECT_TRUE(std::equal(result->image.begin(), result->image.end(),
                           prg.begin() + kExecutableHeaderSize));
  }
}

TEST_F(ConvertTest, UndecodablePicturesFailWithOneLineAndWriteNothing) {
  const test::Bytes png = test::EncodeTestPicture(
      test::RgbPicture(64, 64, std::vector<std::uint32_t>(4096, 0x336699)), ".png");
  // The first half of a valid PNG: it is recognised as a picture, and decoding then runs out of
  // data.
  WriteBytes(At("cut.png"), Bytes(png.begin(), png.begin() + png.size() / 2));
  for (const char* frame : {"top-left", "fill"}) {
    const RunResult r = Run({"--frame", frame, "-p", "p.png", "cut.png"});
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> lines = Lines(r.err);
    // Exactly one line, so messages that a decoding library might print on its own would fail the
    // test.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_TRUE(lines[0].starts_with("cut.png: Cannot read picture: ")) << r.err;
    // Longer than the fixed text with a bare full stop, which means that a reason is really given.
    EXPECT_GT(lines[0].size(), std::string("cut.png: Cannot read picture: .").size());
    // Neither the program nor the preview that was asked for may exist after the failure.
    EXPECT_FALSE(fs::exists(At("cut.prg")));
    EXPECT_FALSE(fs::exists(At("p.png")));
  }
}

// Inputs that are empty, never end or cannot be read twice; each fails or
// converts once, at once.
TEST_F(ConvertTest, EmptyEndlessAndStreamedInputs) {
  Input("in.bmp");
  WriteBytes(At("empty.bmp"), {});
  const test::Bytes png = test::EncodeTestPicture(
      test::RgbPicture(64, 64, std::vector<std::uint32_t>(4096, 0x336699)), ".png");
  WriteBytes(At("in.png"), png);
  struct Case {
    const char* script;
    int exitCode;
    const char* err;
  };
  // /dev/zero never ends, so it has to be refused by its first bytes and not read whole. A named
  // pipe can be read once, so looking at the format may not use up the data that decoding needs.
  // Its writer runs in the background because opening a pipe waits for the other side.
  const Case cases[] = {
      {"\"$CONVERT\" -o e.prg empty.bmp", 1, "empty.bmp: file is empty.\n"},
      {"\"$CONVERT\" - -o e.prg < /dev/null", 1, "-: file is empty.\n"},
      {"\"$CONVERT\" -o e.prg /dev/zero", 1,
       "/dev/zero: This is not a picture format Duoframe reads (its first bytes match no known "
       "format); it reads BMP, JPEG, PNG, GIF, WebP, TIFF and HEIF/AVIF.\n"},
      {"mkfifo f && { cat in.png > f & } && \"$CONVERT\" -o f.prg f", 0, ""},
      {"mkfifo g && { cat in.bmp > g & } && \"$CONVERT\" -o g.prg g", 0, ""},
  };
  for (const Case& c : cases) {
    const RunResult r = RunShell(c.script, folder_.path());
    EXPECT_EQ(r.exitCode, c.exitCode) << c.script << r.err;
    EXPECT_EQ(r.err, c.err) << c.script;
  }
  // Each failing case names e.prg as its output, so one check after the loop covers them.
  EXPECT_FALSE(fs::exists(At("e.prg")));
  // The BMP read from a pipe gives the same program as the same file read by name. For the PNG,
  // the exit status and an empty standard error are what is checked.
  EXPECT_EQ(ReadBytes(At("g.prg")), Reference(At("in.bmp"), ConvertSettings{})->executable);
}

TEST_F(ConvertTest, AListThatCannotBeWrittenFails) {
  Input("a.bmp");
  // The conversion itself can succeed in both, but a list that was asked for and got lost still
  // makes the run a failure. The reasons differ, a full device and a closed descriptor, so just
  // the start of the message is compared.
  for (const char* script : {"\"$CONVERT\" -v a.bmp > /dev/full", "\"$CONVERT\" -v a.bmp >&-"}) {
    const RunResult r = RunShell(script, folder_.path());
    EXPECT_EQ(r.exitCode, 1) << script;
    EXPECT_TRUE(r.err.starts_with("duoframe-convert: Cannot write the list of files written: "))
        << r.err;
  }
}

// Each failure keeps its own reason, also among parallel conversions.
TEST_F(ConvertTest, ParallelFailuresKeepTheirReasons) {
  const test::Bytes png = test::EncodeTestPicture(
      test::RgbPicture(64, 64, std::vector<std::uint32_t>(4096, 0x336699)), ".png");
  std::vector<std::string> args = {"-q", "-j", "2"};
  for (int i = 0; i < 10; ++i) {
    const std::string name = "cut" + std::to_string(i) + ".png";
    WriteBytes(At(name), Bytes(png.begin(), png.begin() + png.size() / 2));
    args.push_back(name);
  }
  // One file converted alone sets the wording. Cut at the first colon, it leaves the reason
  // without the file's name but with the line feed at its end, which is why one is added to each
  // line below.
  const std::string alone = Run({"cut0.png"}).err;
  const std::string reason = alone.substr(alone.find(':'));
  ASSERT_TRUE(reason.starts_with(": Cannot read picture: ")) << alone;
  const RunResult r = Run(args);
  EXPECT_EQ(r.exitCode, 1);
  const std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 10u) << r.err;
  // The lines may come in any order, so each is split at its own colon: the name before it is kept
  // and the reason after it must be the one seen alone. A reason that was mixed up or lost between
  // two threads would differ.
  for (const std::string& line : lines) EXPECT_EQ(line + "\n", line.substr(0, line.find(':')) + reason);
}

// Two conversions at once (-j 2) take less memory than twice the largest one
// alone: large BMP files read in parallel, tall PNG files through libvips.
TEST_F(ConvertTest, ParallelConversionsStayUnderTwiceTheMemoryOfOne) {
  // Two pixels wide and a million high: a small file that would need much memory if several copies
  // of its pixels were held.
  const test::Bytes png = test::EncodeTestPicture(
      test::RgbPicture(2, 1'000'000, std::vector<std::uint32_t>(2'000'000, 0x336699)), ".png");
  std::vector<std::string> args = {"-q", "-j", "2", "-o", "out/"};
  long largest = 0;
  for (int i = 0; i < 2; ++i) {
    const std::string bmp = "wide" + std::to_string(i) + ".bmp";
    const std::string tall = "tall" + std::to_string(i) + ".png";
    // Twelve million pixels, about 36 MB at 24 bits each.
    Input(bmp, 4000, 3000);
    WriteBytes(At(tall), png);
    for (const std::string& name : {bmp, tall}) {
      const RunResult alone = Run({"-q", "-o", "alone.prg", name});
      ASSERT_EQ(alone.exitCode, 0) << alone.err;
      // The limit is taken from the largest of the four single runs, measured on the machine at
      // hand, so that no fixed number of kilobytes is needed.
      largest = std::max(largest, alone.peakKilobytes);
      args.push_back(name);
    }
  }
  fs::create_directories(At("out"));
  const RunResult r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(largest, 0);
  // The batch holds four pictures and runs two at a time. Memory kept after each picture, or work
  // space that doubles with the second job, would push its peak over the limit.
  EXPECT_LT(r.peakKilobytes, 2 * largest) << "one alone: " << largest << " KB";
}

// Interrupted at any moment, a batch leaves finished files and no partly
// written or temporary ones.
TEST_F(ConvertTest, InterruptedSavesLeaveNoTemporaryFiles) {
  std::string inputs;
  // Twelve inputs with a program, a preview and two frames each make up to 48 saves, which gives a
  // signal many chances to fall into one.
  for (int i = 0; i < 12; ++i) {
    Input("in" + std::to_string(i) + ".bmp");
    inputs += " in" + std::to_string(i) + ".bmp";
  }
  for (const char* signal : {"INT", "TERM"}) {
    // The converter runs in the background so that the shell can signal it by its process number.
    // The final wait holds the script until the converter has ended, so the folder is not read
    // while files are still being written.
    const RunResult r = RunShell(std::string("\"$CONVERT\" -q -j 2 -o out/ -p out/ --c64-frames out/") +
                                     inputs + " & sleep 0.3; kill -" + signal + " $!; wait",
                                 folder_.path());
    // Named temporary files start with a dot, ".<name>.XXXXXX", and the finished ones start with
    // the input's name, so the first character tells them apart.
    for (const auto& entry : fs::directory_iterator(At("out")))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    // Emptied for the next signal, whose run would otherwise be judged together with the files of
    // this one.
    fs::remove_all(At("out"));
  }
}

struct ProgressCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  // What standard error shows, escape sequences and all, as a regular
  // expression; "@" stands for the rest of a progress line after "done/total".
  std::string terminal;
};
void PrintTo(const ProgressCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgressTest : public ConvertTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, OnlyWithSeveralInputsOnATerminal) {
  const ProgressCase& c = GetParam();
  Input("a.bmp");
  Input("b.bmp");
  // Standard error is a pseudo-terminal here, which turns each line feed into "\r\n"; the expected
  // texts are written accordingly.
  const RunResult r = Run(c.args, /*terminal=*/true);
  EXPECT_EQ(r.exitCode, c.exitCode);
  std::string pattern;
  // Puts the pattern for rate and time left in the place of each "@", as these vary from run to
  // run. The other characters are copied and count as a regular expression, so a literal dot or
  // bracket in the table has to be escaped there.
  for (const char ch : c.terminal) {
    pattern += ch == '@' ? std::string("  [0-9.]+ pictures/s  [0-9:]+ left  ") : std::string(1, ch);
  }
  EXPECT_TRUE(std::regex_match(r.err, std::regex(pattern))) << r.err;
}

// "\r" goes back to the start of the line and "\033[K" clears what is left of it, so each progress
// line overwrites the last. A failure first clears the line, prints its message and then draws the
// progress anew below it, with one more done and one more failed. One job keeps that order fixed.
// With -q, or with a single input, nothing appears.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTest,
    ::testing::Values(ProgressCase{"TwoInputs",
                                   {"-j", "1", "a.bmp", "b.bmp"},
                                   0,
                                   "\r1/2@0 failed\033\\[K\r2/2  [0-9.]+ pictures/s  0:00 left  "
                                   "0 failed\033\\[K\r\n2 converted, 0 failed\r\n"},
                      ProgressCase{"WithAFailure",
                                   {"-j", "1", "a.bmp", "none.bmp", "b.bmp"},
                                   1,
                                   "\r1/3@0 failed\033\\[K\r\033\\[Knone\\.bmp: Cannot open "
                                   "file none\\.bmp: No such file or directory\\.\r\n"
                                   "\r2/3@1 failed\033\\[K\r3/3@1 failed\033\\[K\r\n"
                                   "2 converted, 1 failed\r\n"},
                      ProgressCase{"Quiet", {"-q", "a.bmp", "b.bmp"}, 0, ""},
                      ProgressCase{"OneInput", {"a.bmp"}, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The rate is done/seconds and the time left is the remaining count divided by it. 412 in 42 s
// give 9.8 a second, and 588 more take 59.9 s, shown as 1:00. 5000 in 10 s leave 95,000 at 500 a
// second, 190 s or 3:10. At 0.5 a second 9999 take 19,998 s, shown with hours as 5:33:18. With
// nothing done there is no rate, so dashes stand for both. Rates have one decimal when small and
// none at 500.
TEST(ProgressLineTest, ShowsRateTimeLeftAndFailures) {
  struct Case {
    std::size_t done, total, failures;
    double seconds;
    const char* line;
  };
  const Case cases[] = {
      {0, 1000, 0, 0.0, "0/1000  - pictures/s  - left  0 failed"},
      {412, 1000, 2, 42.0, "412/1000  9.8 pictures/s  1:00 left  2 failed"},
      {5000, 100000, 0, 10.0, "5000/100000  500 pictures/s  3:10 left  0 failed"},
      {1, 10000, 1, 2.0, "1/10000  0.5 pictures/s  5:33:18 left  1 failed"},
      {3, 3, 0, 0.5, "3/3  6.0 pictures/s  0:00 left  0 failed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::ProgressLine(c.done, c.total, c.failures, c.seconds), c.line);
  }
}

}  // namespace
}  // namespace duoframe::cli_test
