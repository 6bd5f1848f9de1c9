/*
 * Checks that IFLI pictures can be read back from the forms the encoders write: single files,
 * packed programs and files on a D64 disk image. The tests encode two cached conversions, read
 * them through the decoders or from real files in a scratch folder, and compare the picture and
 * the form reported. Damaged input is made by changing a few bytes of a good encoding, so that a
 * refusal has one known cause. Refusals are checked by their wording, and for packed programs also
 * by the image staying untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "duoframe/disk_reading.h"
#include "duoframe/ifli_file_reading.h"
#include "duoframe/lz_pack.h"
#include "duoframe/output_files.h"
#include "duoframe/packed_executable.h"
#include "edit_fixture.h"
#include "scratch_folder.h"

namespace duoframe {
namespace {

// Two conversions of the same photo in different modes, so that a test can tell which one it read.
// Both are references to images cached by the fixture, converted on first use.
const IfliImageBytes& Picture1() {
  return test::Converted(ConversionMode::kInterlace);
}
const IfliImageBytes& Picture2() {
  return test::Converted(ConversionMode::kFloydSteinberg);
}

// The packed program may store a picture in other bytes that show the same
// (the screen colours no pixel uses): it is compared by what it shows, the
// other forms byte for byte.
::testing::AssertionResult SamePicture(const IfliImageBytes& read, const IfliImageBytes& written,
                                       OutputFormat form) {
  if (form != OutputFormat::kPackedExecutable) {
    return read == written ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "other bytes";
  }
  auto a = std::make_unique<ColorIndexPicture>(), b = std::make_unique<ColorIndexPicture>();
  DecodeColorIndices(read, *a);
  DecodeColorIndices(written, *b);
  return *a == *b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "another picture";
}

// The disk image is left out, since it is a container of files; TestDisk covers it.
constexpr OutputFormat kFileForms[] = {OutputFormat::kRaw,      OutputFormat::kExecutable,
                                       OutputFormat::kGunpaint, OutputFormat::kFunpaint,
                                       OutputFormat::kPixelPerfect, OutputFormat::kPackedExecutable};

// Every form, read by its name and by its content alone: the same picture,
// the same form, and written again the same bytes (the packed program: the
// same picture).
TEST(IfliReading, EveryFormRoundTrips) {
  for (const OutputFormat form : kFileForms) {
    const std::vector<std::uint8_t> bytes = EncodeIfliPicture(form, Picture1());
    // The first name carries the form's extension, the second has none, so there the form must be
    // found from the bytes.
    for (const std::string& name : {"pic" + std::string(ExtensionOf(form)), std::string("PICTURE")}) {
      IfliImageBytes image{};
      // Starts as a form that is not in the list, so a decoder that leaves it unset fails the
      // comparison below.
      OutputFormat read = OutputFormat::kDiskImage;
      std::string error;
      ASSERT_TRUE(DecodeIfliPicture(bytes, name, image, read, error)) << name << ": " << error;
      EXPECT_EQ(read, form) << name;
      EXPECT_TRUE(SamePicture(image, Picture1(), form)) << name;
      if (form != OutputFormat::kPackedExecutable) {
        EXPECT_EQ(EncodeIfliPicture(read, image), bytes) << name;
      }
    }
  }
}

// A damaged packed program is refused with the reason, the image untouched.
TEST(IfliReading, RefusesDamagedPackedPrograms) {
  const std::vector<std::uint8_t> good = EncodePackedExecutable(Picture1());
  // Offset in the file of the first packed byte: two bytes of load address, then the unpacking
  // code.
  const std::size_t code = 2 + PackedProgramCode().size();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  auto changed = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> b = good;
    b[at] = value;
    return b;
  };
  // The code with another packed stream, its end pointer set to fit.
  auto withStream = [&](const std::vector<std::uint8_t>& stream) {
    std::vector<std::uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(code));
    b.insert(b.end(), stream.begin(), stream.end());
    const PackedProgramLayout layout = PackedLayout();
    // The address just past the last byte once loaded; the two load address bytes are not part of
    // memory, hence the - 2. A stream of one byte, for example, ends at the load address plus the
    // code size plus 1.
    const std::size_t end = layout.loadAddress + b.size() - 2;
    // Memory address A lies at file offset A - loadAddress + 2. The pointer is stored low byte
    // first, so the high byte goes to offset 3.
    b[2 + layout.endPointer - layout.loadAddress] = static_cast<std::uint8_t>(end & 0xFF);
    b[3 + layout.endPointer - layout.loadAddress] = static_cast<std::uint8_t>(end >> 8);
    return b;
  };
  const std::vector<std::uint8_t> elsewhere(100, 7);
  const PackBlock outside[] = {{0x2000, elsewhere}};
  // Cutting or adding bytes leaves the end pointer as it was, so it no longer fits the length. The
  // two withStream cases have a fitting pointer and a stream that unpacks, and fail only because
  // the picture's bytes are not filled.
  const Case cases[] = {
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 100), "cut short"},
      {"no block at all", withStream({0x00}), "bytes of the picture unwritten"},
      {"a block outside the picture", withStream(PackBlocks(outside)), "bytes of the picture unwritten"},
      {"one byte more", [&] { auto b = good; b.push_back(0); return b; }(), "cut short or too long"},
      {"stream start damaged", changed(code, 0xFF), "does not unpack"},
      {"only the code", std::vector<std::uint8_t>(good.begin(), good.begin() + code), "not a packed"},
  };
  for (const Case& c : cases) {
    // Filled with the other picture, so that even a partial write of Picture1 would show in the
    // comparison below.
    IfliImageBytes image = Picture2();
    std::string error;
    EXPECT_FALSE(DecodePackedExecutable(c.bytes, image, error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(image, Picture2()) << c.what;
  }
}

// A disk of three pictures in different forms and one file that is none. NOTES is only a load
// address, 0x0801 low byte first, and two letters, so listings of pictures have to pass over it.
std::vector<std::uint8_t> TestDisk() {
  const std::vector<DiskFile> files = {
      {"SUNSET", EncodeIfliPicture(OutputFormat::kExecutable, Picture1())},
      {"PACKED", EncodeIfliPicture(OutputFormat::kPackedExecutable, Picture2())},
      {"NOTES", {0x01, 0x08, 'h', 'i'}},
      {"EDITOR", EncodeIfliPicture(OutputFormat::kGunpaint, Picture2())},
  };
  std::vector<std::uint8_t> disk;
  std::string error;
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns one.
  EXPECT_TRUE(BuildDiskImage("HOLIDAY", files, disk, error)) << error;
  return disk;
}

// A disk's directory, its pictures and their files read back: the files
// laid out again give the same disk.
TEST(DiskReading, ListsAndReadsThePictures) {
  const std::vector<std::uint8_t> disk = TestDisk();
  DiskDirectory directory;
  std::string error;
  ASSERT_TRUE(ReadDiskDirectory(disk, directory, error)) << error;
  EXPECT_EQ(directory.name, "HOLIDAY");
  ASSERT_EQ(directory.files.size(), 4u);
  const std::vector<DiskPicture> pictures = DiskPictures(disk, directory);
  // Three of the four files: NOTES is skipped, so EDITOR is the fourth directory entry but
  // pictures[2].
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0].name, "SUNSET");
  EXPECT_EQ(pictures[0].form, OutputFormat::kExecutable);
  EXPECT_EQ(pictures[1].form, OutputFormat::kPackedExecutable);
  EXPECT_EQ(pictures[2].name, "EDITOR");
  EXPECT_EQ(pictures[2].form, OutputFormat::kGunpaint);

  std::vector<DiskFile> files;
  for (const DiskDirectoryEntry& entry : directory.files) {
    files.push_back({entry.name, {}});
    ASSERT_TRUE(ReadDiskFile(disk, directory, entry.name, files.back().bytes, error)) << error;
  }
  EXPECT_EQ(files[0].bytes, EncodeIfliPicture(OutputFormat::kExecutable, Picture1()));
  std::vector<std::uint8_t> again;
  ASSERT_TRUE(BuildDiskImage(directory.name, files, again, error)) << error;
  // Holds only if names, order and contents all survive the reading, since the layout follows from
  // them.
  EXPECT_EQ(again, disk);
  // A name that is merely the beginning of another must not match.
  EXPECT_FALSE(ReadDiskFile(disk, directory, "SUNSE", files[0].bytes, error));
  EXPECT_EQ(error, "no file \"SUNSE\" on the disk");
}

// Chains that loop or leave the disk, and images of another size, are
// refused in words.
TEST(DiskReading, RefusesBrokenDisks) {
  const std::vector<std::uint8_t> good = TestDisk();
  DiskDirectory directory;
  std::string error;
  ASSERT_TRUE(ReadDiskDirectory(good, directory, error));
  // The first two bytes of a block name the track and sector of the next one, so overwriting them
  // redirects the chain.
  const std::size_t first = BlockOffset(directory.files[0].track, directory.files[0].sector);
  const std::size_t dir = BlockOffset(kDirectoryTrack, 1);
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t track, sector;
    const char* says;
  };
  // The loops are blocks that link to themselves. A D64 disk has 35 tracks, and track 1 has
  // sectors 0 to 20, so track 36 and sector 21 are each the first value outside.
  const Case cases[] = {
      {"file loops", first, static_cast<std::uint8_t>(directory.files[0].track),
       static_cast<std::uint8_t>(directory.files[0].sector), "runs in a loop"},
      {"file leaves the disk", first, 36, 0, "leaves the disk at track 36"},
      {"sector past the track", first, 1, 21, "leaves the disk at track 1 sector 21"},
      {"directory loops", dir, kDirectoryTrack, 1, "the directory runs in a loop"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> disk = good;
    disk[c.at] = c.track;
    disk[c.at + 1] = c.sector;
    DiskDirectory read;
    std::vector<std::uint8_t> bytes;
    // The file is read only if the directory could be, so error keeps the message of the step that
    // failed.
    const bool ok = ReadDiskDirectory(disk, read, error) &&
                    ReadDiskFile(disk, read, directory.files[0].name, bytes, error);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  EXPECT_FALSE(ReadDiskDirectory(std::vector<std::uint8_t>(good.begin(), good.end() - 1), directory, error));
  EXPECT_EQ(error, "not a D64 disk image: 174847 bytes, not 174848");
}

// The files on the file system: a packed .prg and DISK.d64:NAME open as
// any IFLI file does.
TEST(IfliReading, OpensPackedProgramsAndDiskPicturesFromFiles) {
  test::ScratchFolder folder;
  auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return (folder / name).string();
  };
  const std::string packed = write("pic.prg", EncodeIfliPicture(OutputFormat::kPackedExecutable, Picture1()));
  // The extension is in capitals, so the paths built from it below also need it recognised
  // whatever its case.
  const std::string disk = write("trip.D64", TestDisk());
  struct Case {
    std::string path;
    const IfliImageBytes* image;
    OutputFormat form;
  };
  const Case cases[] = {{packed, &Picture1(), OutputFormat::kPackedExecutable},
                        {disk + ":SUNSET", &Picture1(), OutputFormat::kExecutable},
                        {disk + ":PACKED", &Picture2(), OutputFormat::kPackedExecutable},
                        {disk + ":EDITOR", &Picture2(), OutputFormat::kGunpaint}};
  for (const Case& c : cases) {
    EXPECT_TRUE(IsIfliPicturePath(c.path));
    IfliImageBytes image{};
    OutputFormat form{};
    std::string error;
    ASSERT_TRUE(ReadIfliFile(c.path, image, error, &form)) << c.path << ": " << error;
    EXPECT_TRUE(SamePicture(image, *c.image, c.form)) << c.path;
    EXPECT_EQ(form, c.form) << c.path;
  }
  // A form given whatever the name: a program may be the packed one.
  const std::string bare = write("PIC", EncodeIfliPicture(OutputFormat::kPackedExecutable, Picture1()));
  IfliImageBytes image{};
  OutputFormat form{};
  std::string error;
  // Asking for an executable also accepts the packed one, and the form reported is the one found,
  // not the one asked for.
  ASSERT_TRUE(ReadIfliFile(bare, IfliFileFormat::kExecutable, image, error, &form)) << error;
  EXPECT_TRUE(SamePicture(image, Picture1(), form));
  EXPECT_EQ(form, OutputFormat::kPackedExecutable);
  // A form that is asked for is binding: the same file is not tried as anything else.
  EXPECT_FALSE(ReadIfliFile(bare, IfliFileFormat::kGunpaint, image, error));
  EXPECT_EQ(error.rfind("not a Gunpaint file", 0), 0u) << error;

  // NOTES exists but holds no picture, while NONE is not in the directory; the messages must
  // differ.
  EXPECT_FALSE(ReadIfliFile(disk + ":NOTES", image, error));
  EXPECT_EQ(error.rfind(disk + ": not an IFLI picture", 0), 0u) << error;
  EXPECT_FALSE(ReadIfliFile(disk + ":NONE", image, error));
  EXPECT_EQ(error, disk + ": no file \"NONE\" on the disk");

  // A disk path that is a device without end: refused after the longest disk.
  const std::string endless = (folder / "endless.d64").string();
  // Reading /dev/zero never reaches an end, so the reader has to stop at a limit of its own. That
  // limit is 174,848 + 683 = 175,531 bytes, one more for each of the 683 blocks of 256.
  std::filesystem::create_symlink("/dev/zero", endless);
  EXPECT_FALSE(ReadIfliFile(endless + ":SUNSET", image, error));
  EXPECT_EQ(error, endless + ": not a D64 disk image: more than 175,531 bytes, not 174,848") << error;
}

}  // namespace
}  // namespace duoframe
