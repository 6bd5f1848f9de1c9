// Saving the raw IFLI file and the C64 program: what the files hold, and how
// a save replaces, fails and leaves no partial file behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <ostream>
#include <thread>

#include "duoframe/ifli_files.h"
#include "duoframe/output_files.h"
#include "test_files.h"

namespace duoframe {
namespace {

namespace fs = std::filesystem;
using test::PatternImage;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

using Writer = bool (*)(const std::string&, const IfliImageBytes&, std::string&);

// The two wrappers give both formats the signature of Writer, so that kFormats can hold them as
// plain function pointers.
bool WriteRawFile(const std::string& path, const IfliImageBytes& image, std::string& error) {
  return WriteIfliFile(path, IfliFileFormat::kRaw, image, error);
}

bool WriteExecutableFile(const std::string& path, const IfliImageBytes& image, std::string& error) {
  return WriteIfliFile(path, IfliFileFormat::kExecutable, image, error);
}

// One kind of file under test. The tests loop over kFormats, save with write and compare the
// result with expected, which builds the whole file in memory.
struct Format {
  const char* name;
  Writer write;
  std::vector<std::uint8_t> (*expected)(const IfliImageBytes&);
};

std::vector<std::uint8_t> RawBytes(const IfliImageBytes& image) {
  return {image.begin(), image.end()};
}

std::vector<std::uint8_t> ExecutableBytes(const IfliImageBytes& image) {
  // The iterators come from two separate calls, so ExecutableHeader has to hand out the same
  // storage each time. With the 769 bytes of the header and the 33,792 of the image the file has
  // 34,561.
  std::vector<std::uint8_t> bytes(ExecutableHeader().begin(), ExecutableHeader().end());
  bytes.insert(bytes.end(), image.begin(), image.end());
  return bytes;
}

const Format kFormats[] = {{"raw", WriteRawFile, RawBytes},
                           {"executable", WriteExecutableFile, ExecutableBytes}};

// The effective user counts, because that is the one the kernel checks file permissions against.
bool RunningAsRoot() {
  return geteuid() == 0;
}

// Follows symbolic links, as stat does. The mask removes the file type and keeps the permission,
// set-ID and sticky bits; if stat fails, the test is marked as failed and the result is 0.
mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Sets the umask for one scope. The umask belongs to the whole process, so without the restoring
// destructor the later tests would create their files with the wrong permissions.
class UmaskFor {
 public:
  // umask returns the old mask while setting the new one, so one call does both.
  explicit UmaskFor(mode_t mask) : previous_(umask(mask)) {}
  ~UmaskFor() { umask(previous_); }

 private:
  mode_t previous_;
};

TEST(RawFile, IsTheImageAloneUnderTheNameAsGiven) {
  ScratchFolder folder;
  const IfliImageBytes image = PatternImage();
  std::string error;
  ASSERT_TRUE(WriteRawFile(folder / "picture", image, error)) << error;
  const auto bytes = ReadBytes(folder / "picture");
  ASSERT_EQ(bytes.size(), 33792u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.begin()));
  // The name must stay as given, with no extension added, and no second file may remain beside it.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"picture"});
}

TEST(ExecutableFile, IsLoadAddressViewerThenImage) {
  ScratchFolder folder;
  const IfliImageBytes image = PatternImage();
  std::string error;
  // The extension .raw is deliberately at odds with the content: the format argument decides what
  // is written, not the name.
  ASSERT_TRUE(WriteExecutableFile(folder / "picture.raw", image, error)) << error;
  const auto bytes = ReadBytes(folder / "picture.raw");
  ASSERT_EQ(bytes.size(), 34561u);
  // The load address comes low byte first: 01 08 means $0801, where BASIC programs start on the
  // C64.
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0x08);
  EXPECT_TRUE(std::equal(ViewerStub().begin(), ViewerStub().end(), bytes.begin() + 2));
  EXPECT_TRUE(std::equal(image.begin(), image.end(), bytes.begin() + 769));
  EXPECT_EQ(bytes.back(), image.back());
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"picture.raw"});
}

TEST(ExecutableFile, FirstBlockIsTheSameForEveryImage) {
  ScratchFolder folder;
  std::string error;
  ASSERT_TRUE(WriteExecutableFile(folder / "a.prg", PatternImage(1), error)) << error;
  ASSERT_TRUE(WriteExecutableFile(folder / "b.prg", PatternImage(2), error)) << error;
  const auto a = ReadBytes(folder / "a.prg");
  const auto b = ReadBytes(folder / "b.prg");
  // The first 769 bytes may not depend on the picture. The last check makes sure that the two
  // images really gave different files.
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 769, b.begin()));
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 769, ExecutableHeader().begin()));
  EXPECT_NE(a, b);
}

// Anything in a file that doesn't come from the image, such as a time or an unset byte, would make
// the two saves differ.
TEST(BothFiles, SameImageGivesIdenticalFiles) {
  for (const Format& format : kFormats) {
    ScratchFolder folder;
    std::string error;
    ASSERT_TRUE(format.write(folder / "1", PatternImage(5), error)) << error;
    ASSERT_TRUE(format.write(folder / "2", PatternImage(5), error)) << error;
    EXPECT_EQ(ReadBytes(folder / "1"), ReadBytes(folder / "2")) << format.name;
  }
}

TEST(BothFiles, ReplaceAnExistingFileKeepingItsPermissions) {
  // The old sizes are empty, shorter and longer than the new file. With 100,000 old bytes, a save
  // that overwrote the start without cutting the rest would leave a tail of 0xAA.
  const struct {
    std::size_t oldSize;
    mode_t mode;
  } cases[] = {{0, 0644}, {10, 0600}, {100000, 0640}, {40000, 0755}};
  for (const Format& format : kFormats) {
    for (const auto& c : cases) {
      ScratchFolder folder;
      const fs::path target = folder / "picture";
      WriteBytes(target, std::vector<std::uint8_t>(c.oldSize, 0xAA));
      // chmod sets the mode exactly, whereas the mode given when a file is created is reduced by
      // the umask.
      ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
      std::string error;
      ASSERT_TRUE(format.write(target, PatternImage(), error)) << error;
      EXPECT_EQ(ReadBytes(target), format.expected(PatternImage())) << format.name;
      EXPECT_EQ(ModeOf(target), c.mode) << format.name << " " << c.oldSize;
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"picture"}) << "temporary file left";
    }
  }
}

TEST(BothFiles, NewFileGetsTheUsualPermissionsLessTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{0}}) {
    // Declared before the folder, so the mask is restored only after the folder is gone. The
    // expected modes follow from 0666: mask 027 gives 0640 and 077 gives 0600.
    UmaskFor umaskScope(mask);
    ScratchFolder folder;
    std::string error;
    ASSERT_TRUE(WriteExecutableFile(folder / "picture.prg", PatternImage(), error)) << error;
    EXPECT_EQ(ModeOf(folder / "picture.prg"), 0666 & ~mask) << std::oct << mask;
  }
}

TEST(BothFiles, RelativeNameIsSavedInTheWorkingFolder) {
  ScratchFolder folder;
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  std::string error;
  const bool saved = WriteRawFile("picture", PatternImage(), error);
  // The working folder belongs to the whole process, so it is put back before the first ASSERT,
  // which would leave the function on failure.
  fs::current_path(previous);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(ReadBytes(folder / "picture"), RawBytes(PatternImage()));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"picture"});
}

// A failing save names the file and the reason, creates nothing and leaves
// an existing target and its folder as they were.
struct FailureCase {
  // Also becomes part of the test's name, so each case needs a different one.
  const char* name;
  bool needsNonRoot;  // the superuser may write anyway
  // Prepares the folder; returns the path to save to.
  fs::path (*prepare)(const ScratchFolder&);
  // The whole message expected, in which % stands for the path that prepare returned.
  const char* message;  // after the path and ": "
};

// The lambdas capture nothing, which lets them convert to the function pointer in FailureCase.
const FailureCase kFailures[] = {
    {"missing folder", false, [](const ScratchFolder& f) { return f / "missing" / "picture.prg"; },
     "Cannot create file %: No such file or directory"},
    {"target is a folder", false,
     [](const ScratchFolder& f) {
       fs::create_directory(f / "picture.prg");
       return f / "picture.prg";
     },
     "Cannot create file %: Is a directory"},
    {"folder is a file", false,
     [](const ScratchFolder& f) {
       WriteBytes(f / "file", {1, 2, 3});
       return f / "file" / "picture.prg";
     },
     "Cannot create file %: Not a directory"},
    {"folder without write permission", true,
     [](const ScratchFolder& f) {
       fs::create_directory(f / "locked");
       // The file has to be written before the folder loses its write permission. Read and search
       // permission stay, so that Snapshot can still list the folder and read the file.
       WriteBytes(f / "locked" / "picture.prg", {1, 2, 3});
       fs::permissions(f / "locked", fs::perms::owner_read | fs::perms::owner_exec);
       return f / "locked" / "picture.prg";
     },
     "Cannot create file %: Permission denied"},
    {"read-only target", true,
     [](const ScratchFolder& f) {
       // The folder stays writable here, so the kernel would allow the file to be replaced by
       // renaming another over it. The save must look at the permissions of the target itself to
       // refuse.
       WriteBytes(f / "picture.prg", {1, 2, 3});
       fs::permissions(f / "picture.prg", fs::perms::owner_read);
       return f / "picture.prg";
     },
     "Cannot create file %: Permission denied"},
    {"symbolic link loop", false,
     [](const ScratchFolder& f) {
       // The links a and b point at each other, so resolving either never reaches a file.
       fs::create_symlink("b", f / "a");
       fs::create_symlink("a", f / "b");
       return f / "a";
     },
     "Cannot create file %: Too many levels of symbolic links"},
};

// GoogleTest finds this function by its name and the argument's type, and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

// Every file and its bytes below `root`, links by their target.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Snapshot(const fs::path& root) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
  // The iterator doesn't enter folders through symbolic links, so links that form a loop can't
  // trap it.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::vector<std::uint8_t> bytes;
    // Links must be tested first, because is_regular_file follows them: a link would be recorded
    // by the content of its target, and the loop of a and b can't be resolved at all.
    if (entry.is_symlink()) {
      const std::string target = fs::read_symlink(entry.path()).string();
      bytes.assign(target.begin(), target.end());
    } else if (entry.is_regular_file()) {
      bytes = ReadBytes(entry.path());
    }
    // Folders and special files are entered with no bytes, so one that appears or vanishes still
    // changes the snapshot.
    entries.emplace_back(entry.path().string(), std::move(bytes));
  }
  // The order in which a folder is listed is unspecified; only sorted lists can be compared.
  std::sort(entries.begin(), entries.end());
  return entries;
}

class SaveFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SaveFailure, ReportsTheFileAndTheReasonAndChangesNothing) {
  const FailureCase& c = GetParam();
  if (c.needsNonRoot && RunningAsRoot()) GTEST_SKIP() << "the superuser may write anyway";
  for (const Format& format : kFormats) {
    ScratchFolder folder;
    const fs::path target = c.prepare(folder);
    // Taken after prepare, so that the files and links of the case itself count as the state to be
    // kept.
    const auto before = Snapshot(folder.path());
    std::string error;
    EXPECT_FALSE(format.write(target, PatternImage(), error)) << format.name;
    std::string expected = c.message;
    // Each message must contain a %, as replace throws when find returns npos.
    expected.replace(expected.find('%'), 1, target.string());
    EXPECT_EQ(error, expected) << format.name;
    EXPECT_EQ(Snapshot(folder.path()), before) << format.name;
  }
}

INSTANTIATE_TEST_SUITE_P(OutputFiles, SaveFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "read-only target" becomes read_only_target.
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(BothFiles, WriteStoppingPartWayLeavesNoFileAndTheOldTargetIntact) {
  // The file size limit stops the write after 1,000 bytes, like a full disk.
  struct rlimit previous {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // The soft limit can't be set above the hard one, so the test needs a hard limit of at least
  // 1,000 bytes.
  if (previous.rlim_max != RLIM_INFINITY && previous.rlim_max < 1000) GTEST_SKIP();
  // By default SIGXFSZ ends the process when a write passes the limit. When it is ignored, the
  // write fails with "File too large" instead.
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  for (const Format& format : kFormats) {
    ScratchFolder folder;
    const fs::path target = folder / "picture.prg";
    WriteBytes(target, {1, 2, 3});
    // Starting from the old limits keeps the hard limit unchanged. Without privileges a lowered
    // hard limit could not be raised again, and the restore below would fail.
    struct rlimit limit = previous;
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string error;
    const bool saved = format.write(target, PatternImage(), error);
    // The limit holds for the whole process, so it is lifted before the checks, which may
    // themselves write output.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    EXPECT_FALSE(saved) << format.name;
    EXPECT_EQ(error, "Cannot write file " + target.string() + ": File too large");
    EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"picture.prg"}) << "temporary file left";
  }
  signal(SIGXFSZ, previousHandler);
}

TEST(BothFiles, SymbolicLinkIsFollowedAndKept) {
  for (const Format& format : kFormats) {
    ScratchFolder folder;
    fs::create_directory(folder / "pictures");
    WriteBytes(folder / "pictures" / "old.prg", {1, 2, 3});
    ASSERT_EQ(chmod((folder / "pictures" / "old.prg").c_str(), 0640), 0);
    // Relative link targets are resolved from the folder of the link, not from the working folder.
    fs::create_symlink("pictures/old.prg", folder / "link.prg");
    // Its target doesn't exist yet: saving through this link has to create pictures/new.prg and
    // leave the link as it is.
    fs::create_symlink("pictures/new.prg", folder / "dangling.prg");
    std::string error;
    ASSERT_TRUE(format.write(folder / "link.prg", PatternImage(), error)) << error;
    ASSERT_TRUE(format.write(folder / "dangling.prg", PatternImage(), error)) << error;
    EXPECT_TRUE(fs::is_symlink(folder / "link.prg"));
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.prg"));
    EXPECT_EQ(ReadBytes(folder / "pictures" / "old.prg"), format.expected(PatternImage()));
    EXPECT_EQ(ReadBytes(folder / "pictures" / "new.prg"), format.expected(PatternImage()));
    EXPECT_EQ(ModeOf(folder / "pictures" / "old.prg"), 0640u);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dangling.prg", "link.prg", "pictures"}));
  }
}

TEST(BothFiles, DeviceIsWrittenInPlace) {
  std::string error;
  EXPECT_TRUE(WriteExecutableFile("/dev/null", PatternImage(), error)) << error;
  // A save that put a new file in place of the target would turn the device into a regular file.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // /dev/full refuses each write as if the disk were full. Where it is missing, the checks of
  // /dev/null have already run.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(WriteRawFile("/dev/full", PatternImage(), error));
  EXPECT_EQ(error, "Cannot write file /dev/full: No space left on device");
}

TEST(BothFiles, PipeIsWrittenInPlace) {
  ScratchFolder folder;
  const fs::path pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Reading needs a thread of its own, because opening a named pipe for writing normally waits
  // until someone opens it for reading.
  auto reader = std::async(std::launch::async, [&] { return ReadBytes(pipe); });
  std::string error;
  EXPECT_TRUE(WriteExecutableFile(pipe, PatternImage(), error)) << error;
  EXPECT_EQ(reader.get(), ExecutableBytes(PatternImage()));
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe"});
}

// The names a shell's redirection reaches the program by.
const char* const kDescriptorFolders[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"};

TEST(BothFiles, DescriptorOfARealPipeIsWrittenInPlace) {
  for (const char* folder : kDescriptorFolders) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // Nobody reads until the save has returned, so the pipe must hold the whole file: 65,536 bytes
    // are enough for 34,561. In a smaller pipe the write would block for good.
    ASSERT_GT(fcntl(ends[1], F_SETPIPE_SZ, 1 << 16), 0) << "the file must fit in the pipe";
    std::string error;
    EXPECT_TRUE(WriteExecutableFile(folder + std::to_string(ends[1]), PatternImage(), error))
        << folder << ": " << error;
    // With the writing end closed, the read below returns at once even if nothing was written, and
    // what is already in the pipe stays readable.
    close(ends[1]);
    std::vector<std::uint8_t> received(1 << 16);
    const ssize_t got = read(ends[0], received.data(), received.size());
    close(ends[0]);
    // A failed read returns -1, which would turn into a huge size; it is counted as 0 bytes.
    received.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    EXPECT_EQ(received, ExecutableBytes(PatternImage())) << folder;
  }
}

TEST(BothFiles, DescriptorOpenForAppendingIsAppendedTo) {
  for (const char* folder : kDescriptorFolders) {
    ScratchFolder scratch;
    const fs::path log = scratch / "log.txt";
    const std::vector<std::uint8_t> old{'o', 'l', 'd', '\n'};
    WriteBytes(log, old);
    // Saving through the descriptor must respect O_APPEND: the old text stays, and each of the two
    // saves adds its image at the end.
    const int fd = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string error;
    EXPECT_TRUE(WriteRawFile(folder + std::to_string(fd), PatternImage(), error)) << error;
    EXPECT_TRUE(WriteRawFile(folder + std::to_string(fd), PatternImage(), error)) << error;
    close(fd);
    const auto image = RawBytes(PatternImage());
    std::vector<std::uint8_t> expected = old;
    // 4 old bytes and twice 33,792 make 67,588. The two copies below fill the new space exactly,
    // one from behind the old text and one up to the end.
    expected.resize(old.size() + 2 * image.size());
    std::copy(image.begin(), image.end(), expected.begin() + old.size());
    std::copy(image.begin(), image.end(), expected.end() - image.size());
    EXPECT_EQ(ReadBytes(log), expected) << folder;
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"log.txt"}) << folder;
  }
}

TEST(BothFiles, PipeClosedByItsReaderIsAnErrorNotASignal) {
  ScratchFolder folder;
  const fs::path pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // O_NONBLOCK lets the open return although there is no writer yet; otherwise it would wait for
  // one.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GT(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  // The save runs in its own thread because it blocks as soon as the small pipe is full.
  auto save = std::async(std::launch::async, [&] {
    std::string error;
    const bool saved = WriteExecutableFile(pipe, PatternImage(), error);
    return std::make_pair(saved, error);
  });
  // The pipe holds far less than the file: once the first bytes have arrived
  // the reader may go away while the writer still has bytes to write.
  int queued = 0;
  // FIONREAD gives the number of bytes waiting without removing them, so the pipe stays filled and
  // the writer stays behind.
  while (ioctl(reader, FIONREAD, &queued) == 0 && queued == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // This closes the only reader, so the pending write fails with a broken pipe. The SIGPIPE that
  // goes with it would by default end the whole test program.
  close(reader);
  const auto [saved, error] = save.get();
  EXPECT_FALSE(saved);
  EXPECT_EQ(error, "Cannot write file " + pipe.string() + ": Broken pipe");
}

}  // namespace
}  // namespace duoframe
