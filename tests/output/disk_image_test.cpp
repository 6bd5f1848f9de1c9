// D64 disk images: a disk of picture programs read back whole, names, and
// damaged disks refused.
#include <gtest/gtest.h>

#include <string>

#include "disk_reader.h"
#include "duoframe/disk_image.h"
#include "duoframe/ifli_file_formats.h"
#include "test_files.h"

namespace duoframe {
namespace {

// Makes count picture programs of 137 blocks each. The index goes into the name and the pattern
// number, so the files can be told apart when read back.
std::vector<DiskFile> Programs(int count) {
  std::vector<DiskFile> files;
  for (int i = 0; i < count; ++i)
    files.push_back({std::string("PICTURE ").append(std::to_string(i)),
                     EncodeIfliFile(IfliFileFormat::kExecutable,
                                    test::PatternImage(static_cast<unsigned>(i)))});
  return files;
}

TEST(DiskImage, FourPictureProgramsReadBackByteEqual) {
  const std::vector<DiskFile> files = Programs(4);
  std::vector<std::uint8_t> disk;
  std::string error;
  ASSERT_TRUE(BuildDiskImage("HOLIDAY", files, disk, error)) << error;
  // A 35-track disk has 683 blocks of 256 bytes. Track 18 takes 19 of them for the BAM and
  // directory, which leaves 664 for files.
  ASSERT_EQ(disk.size(), 174'848u);
  DiskContents contents;
  ASSERT_TRUE(ReadDiskImage(disk, contents, error)) << error;
  EXPECT_EQ(contents.name, "HOLIDAY");
  ASSERT_EQ(contents.files.size(), 4u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(contents.files[i].name, files[i].name);
    // 0x82 is a properly closed program file: type 2 with the closed bit 0x80 set.
    EXPECT_EQ(contents.files[i].type, 0x82);
    EXPECT_EQ(contents.files[i].blocks, 137);
    EXPECT_TRUE(contents.files[i].bytes == files[i].bytes) << i;
  }
  // 664 - 4 * 137 blocks free, as the directory listing shows.
  int free = 0;
  // Each track has a four-byte BAM entry at 4 * track: the free count, then three bytes of bitmap.
  // Track 18 is left out of the sum because its blocks are not offered to files.
  const std::size_t bam = BlockOffset(18, 0);
  for (int track = 1; track <= 35; ++track)
    if (track != 18) free += disk[bam + 4 * static_cast<std::size_t>(track)];
  EXPECT_EQ(free, 664 - 4 * 137);
  // The standard places: BAM links to 18/1, DOS type "2A", the first file
  // starts on track 17.
  EXPECT_EQ(disk[bam], 18);
  EXPECT_EQ(disk[bam + 1], 1);
  EXPECT_EQ(disk[bam + 0xA5], '2');
  // In a directory block, byte 2 is the first entry's file type, and bytes 3 and 4 are the track
  // and sector where its chain begins.
  EXPECT_EQ(disk[BlockOffset(18, 1) + 3], 17);
}

TEST(DiskImage, FivePicturesDoNotFit) {
  std::vector<std::uint8_t> disk;
  std::string error;
  // A failed build must leave the disk empty and explain itself: 5 * 137 is 685, over 664, while
  // four programs need only 548.
  EXPECT_FALSE(BuildDiskImage("X", Programs(5), disk, error));
  EXPECT_EQ(error, "5 pictures need 685 blocks, a D64 disk holds 664 (4 pictures)");
  EXPECT_TRUE(disk.empty());
}

TEST(DiskImage, ManySmallFilesFillSeveralDirectoryBlocks) {
  std::vector<DiskFile> files;
  // Sizes run from 0 to 5700 bytes, so an empty file has to survive the round trip too. The
  // contents are all zeros and only the lengths tell the files apart. With eight entries to a
  // directory block, 20 files need three.
  for (int i = 0; i < 20; ++i) files.push_back({std::to_string(i), std::vector<std::uint8_t>(300 * static_cast<std::size_t>(i))});
  std::vector<std::uint8_t> disk;
  std::string error;
  ASSERT_TRUE(BuildDiskImage("MANY", files, disk, error)) << error;
  DiskContents contents;
  ASSERT_TRUE(ReadDiskImage(disk, contents, error)) << error;
  ASSERT_EQ(contents.files.size(), 20u);
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(contents.files[i].bytes, files[i].bytes);
}

TEST(DiskImage, DamagedDisksAreRefused) {
  std::vector<std::uint8_t> good;
  std::string error;
  ASSERT_TRUE(BuildDiskImage("D", Programs(1), good, error));
  const std::size_t entry = BlockOffset(18, 1);
  // The first two bytes of a file block link to the next track and sector, so patching this offset
  // bends the chain at its start.
  const std::size_t firstBlock = BlockOffset(good[entry + 3], good[entry + 4]);
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    const char* message;
  };
  // Each case changes one byte and expects its message as a part of the error. Track 36 is past
  // the last track, 35. Entry byte 30 is the low byte of the block count, 137 in the good disk. In
  // a BAM bitmap a set bit means free, so 0xFF frees sectors 0 to 7 of track 17.
  const Case cases[] = {
      {"a chain that loops to its start", firstBlock, 17, "already in use"},
      {"a link off the disk", firstBlock, 36, "not on the disk"},
      {"a wrong block count", entry + 30, 136, "its directory entry says 136"},
      {"a BAM bit freeing a used block", BlockOffset(18, 0) + 4 * 17 + 1, 0xFF, "marks block 17/"},
      {"a BAM count off", BlockOffset(18, 0) + 4 * 1, 20, "counts 20 free blocks on track 1"},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy, so damage does not add up.
    std::vector<std::uint8_t> disk = good;
    disk[c.offset] = c.value;
    // The loop needs a second byte: with track 17 already written, the block's own sector makes it
    // link to itself.
    if (c.offset == firstBlock && c.value == 17) disk[c.offset + 1] = good[entry + 4];
    DiskContents contents;
    EXPECT_FALSE(ReadDiskImage(disk, contents, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  // One byte short of a full image must also be refused. This comes last because the cases above
  // copy the intact disk.
  good.pop_back();
  DiskContents contents;
  EXPECT_FALSE(ReadDiskImage(good, contents, error));
}

TEST(DiskImage, NamesAreTypableAndUnique) {
  EXPECT_EQ(DiskName("Sunset at sea_2026.v2!"), "SUNSET AT SEA-20");
  // Each forbidden character becomes its own hyphen, so the neighbouring = and \" give two.
  EXPECT_EQ(DiskName("a*b?c,d:e=\"f"), "A-B-C-D-E--F");
  // Accents fall away, and letters such as ß and Œ spread to two before the cut to 16. A character
  // with no counterpart gives one hyphen, however many bytes encode it.
  const std::pair<const char*, const char*> beyondAscii[] = {
      {"Mé photo ü", "ME PHOTO U"},
      {"Ölbild", "OLBILD"},
      {"Me\u0301nage", "MENAGE"},                 // the accent as a combining mark
      {"Straße Œuvre Łódź", "STRASSE OEUVRE L"},  // cut after 16
      {"\xE9t\xE9", "ETE"},                       // Latin-1, not UTF-8
      {"Sun \U0001F305 日", "SUN - -"},
  };
  for (const auto& [text, name] : beyondAscii) EXPECT_EQ(DiskName(text), name) << text;
  EXPECT_EQ(DiskName(""), "PICTURE");
  // The first use of a name stays as it is and repeats are numbered from 2 in list order. A full
  // 16-character name loses its last two letters to make room for the suffix.
  EXPECT_EQ(UniqueDiskNames({"SUNSET", "SUNSET", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", "SUNSET"}),
            (std::vector<std::string>{"SUNSET", "SUNSET 2", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMN 2",
                                      "SUNSET 3"}));
}

}  // namespace
}  // namespace duoframe
