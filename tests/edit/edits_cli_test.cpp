// The converter's --edits, run as a process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bmp_writer.h"
#include "duoframe/edit_text.h"
#include "duoframe/output_files.h"
#include "edit_fixture.h"
#include "scratch_folder.h"

namespace duoframe {
namespace {

// The exit status of the converter, or -1 if it did not exit normally (ended by a signal, say),
// and what it wrote to standard error.
struct RunResult {
  int status;
  std::string errors;
};

// Runs the converter through the shell and waits for it. The arguments and paths are not quoted,
// so they must hold no spaces or shell characters. Each run overwrites errors.txt, so the text
// returned belongs to this run alone; when the run is silent it is empty.
RunResult Convert(const test::ScratchFolder& folder, const std::string& args) {
  const std::string errors = (folder / "errors.txt").string();
  const int raw = std::system((std::string(DUOFRAME_CONVERT) + " " + args + " 2> " + errors).c_str());
  std::stringstream text;
  text << std::ifstream(errors).rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // converter process opens it.
  std::ofstream(path) << text;
}

// The picture as a 24-bit BMP, which the converter reads exactly.
std::string WritePhoto(const test::ScratchFolder& folder) {
  std::vector<std::uint32_t> pixels(test::EditPhoto().begin(), test::EditPhoto().end());
  test::BmpFormat format;
  format.width = kPictureWidth;
  format.height = kPictureHeight;
  const test::Bytes bmp = test::BmpFor(format, pixels);
  std::ofstream(folder / "photo.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  return (folder / "photo.bmp").string();
}

// The order matters: the marks come before the re-plan so that it can heed them, and the lock
// keeps the two paints at (100, 50) and (101, 50) through it. The last paint follows the re-plan
// and so is not overwritten by it.
constexpr const char* kEdits =
    "# touch-up\n"
    "paint 100 50 7\n"
    "paint 101 50 light red\n"
    "detail 30 20 90 80 4\n"
    "noflicker 200 100 260 150\n"
    "lock 96 48 103 55\n"
    "replan 0 0 319 199\n"
    "paint 150 120 white\n";

// The converter's output is the edits replayed in the process on its
// conversion, in each mode.
TEST(EditsCommand, WritesTheReplayedEdits) {
  test::ScratchFolder folder;
  const std::string photo = WritePhoto(folder);
  WriteText(folder / "edits.txt", kEdits);
  std::vector<EditOp> ops;
  std::string error;
  ASSERT_TRUE(ParseEdits(kEdits, ops, error)) << error;
  for (const auto& [mode, word] : {std::pair{ConversionMode::kFloydSteinberg, "fs"},
                                   std::pair{ConversionMode::kInterlace, "interlace"}}) {
    // The word serves both as the -d argument and as the name of the output, so the two runs write
    // separate files.
    const std::string out = (folder / (std::string(word) + ".ifli")).string();
    const RunResult run = Convert(folder, photo + " -d " + word + " -f raw --edits " +
                                        (folder / "edits.txt").string() + " -o " + out);
    ASSERT_EQ(run.status, 0) << run.errors;
    Converter converter;
    // This equals the process's result only while the command line's defaults agree with
    // SettingsFor(mode), as only the mode is passed to the converter.
    EditSession session{test::Converted(mode), &test::EditPhoto(), test::SettingsFor(mode), &converter};
    ASSERT_TRUE(ApplyEdits(ops, session, error)) << error;
    IfliImageBytes written{};
    ASSERT_TRUE(ReadIfliFile(out, written, error)) << error;
    EXPECT_EQ(written, session.image) << word;
    // Guards against a match in which neither side applied the edits.
    EXPECT_NE(written, test::Converted(mode)) << word;
  }
}

// A bad edit file writes nothing and names the line; a re-plan of an IFLI
// file, which has no source, says so.
TEST(EditsCommand, RefusesBadEditsWritingNothing) {
  test::ScratchFolder folder;
  const std::string photo = WritePhoto(folder);
  WriteText(folder / "bad.txt", "paint 100 50 7\n\nlock 1 2 3\n");
  const std::string out = (folder / "out.prg").string();
  RunResult run = Convert(folder, photo + " --edits " + (folder / "bad.txt").string() + " -o " + out);
  // Status 2 stands for edits that do not parse, 1 below for edits that parse but cannot be
  // applied.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("bad.txt: line 3: expected 'lock X0 Y0 X1 Y1'"), std::string::npos) << run.errors;
  EXPECT_FALSE(std::filesystem::exists(out));

  // A plain conversion to the same path, which now exists and serves as the IFLI input of the next
  // run.
  ASSERT_EQ(Convert(folder, photo + " -o " + out).status, 0);
  WriteText(folder / "replan.txt", "paint 100 50 7\nreplan 0 0 10 10\n");
  const std::string again = (folder / "again.prg").string();
  run = Convert(folder, out + " --edits " + (folder / "replan.txt").string() + " -o " + again);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("replan.txt: line 2: replan needs the source picture"), std::string::npos)
      << run.errors;
  EXPECT_FALSE(std::filesystem::exists(again));
}

}  // namespace
}  // namespace duoframe
