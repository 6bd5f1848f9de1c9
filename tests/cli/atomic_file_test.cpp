/*
 * Tests SaveFileAtomically in a real folder: what a link, a folder in the way and a missing parent
 * folder do to a save. Both tests count the folder's entries afterwards, which would show a
 * temporary file left behind.
 */
#include "atomic_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace duoframe::cli {
namespace {

namespace fs = std::filesystem;
using cli_test::Bytes;
using cli_test::ReadBytes;
using cli_test::ScratchFolder;
using cli_test::WriteBytes;

std::size_t FileCount(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(SaveFileAtomically, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  ScratchFolder folder;
  WriteBytes(folder / "real.png", Bytes(1000, 0xEE));
  fs::create_symlink("real.png", folder / "link.png");
  const Bytes bytes = {1, 2, 3};
  std::string error;
  ASSERT_TRUE(SaveFileAtomically(folder / "link.png", bytes, error)) << error;
  EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
  EXPECT_EQ(ReadBytes(folder / "real.png"), bytes);
  // The link and the file it names: a third entry would be a left-over temporary file.
  EXPECT_EQ(FileCount(folder.path()), 2u);
}

TEST(SaveFileAtomically, FailureNamesTheFileAndLeavesNothingBehind) {
  ScratchFolder folder;
  fs::create_directory(folder / "taken");
  WriteBytes(folder / "taken/inside", {9});
  std::string error;
  EXPECT_FALSE(SaveFileAtomically(folder / "taken", Bytes{1, 2, 3}, error));
  // Compared by its start, because the system's reason follows.
  EXPECT_TRUE(error.starts_with("Cannot create file " + (folder / "taken") + ": ")) << error;
  EXPECT_TRUE(fs::is_directory(folder / "taken"));
  EXPECT_EQ(FileCount(folder.path()), 1u);

  // A missing parent folder is not made; the save fails with the system's reason.
  EXPECT_FALSE(SaveFileAtomically(folder / "missing/x.png", Bytes{1}, error));
  EXPECT_EQ(error,
            "Cannot create file " + (folder / "missing/x.png") + ": No such file or directory");
}

}  // namespace
}  // namespace duoframe::cli
