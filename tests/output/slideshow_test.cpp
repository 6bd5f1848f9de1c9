// The slideshow disk: its files, and each program run on the 6502 model
// until it asks the KERNAL for the next one.
#include <gtest/gtest.h>

#include <algorithm>

#include "disk_reader.h"
#include "duoframe/packable_image.h"
#include "duoframe/slideshow_disk.h"
#include "mos6502.h"
#include "test_files.h"

namespace duoframe {
namespace {

constexpr std::uint16_t kFirstKernalEntry = 0xFF81, kSetlfs = 0xFFBA, kSetnam = 0xFFBD, kOpen = 0xFFC0,
                        kLoad = 0xFFD5;
constexpr std::uint16_t kKeyboardRows = 0xC01;  // $DC01 in the model's I/O

const std::vector<std::string> kNames = {"SUNSET", "MEADOW 2", "A LONG NAME HERE"};

std::vector<IfliImageBytes> Images() {
  return {test::PatternImage(1), test::PatternImage(2), test::PatternImage(3)};
}

DiskContents Disk(int showSeconds) {
  std::vector<std::uint8_t> disk;
  std::string error;
  EXPECT_TRUE(BuildSlideshowDisk("HOLIDAY", kNames, Images(), showSeconds, disk, error)) << error;
  DiskContents contents;
  EXPECT_TRUE(ReadDiskImage(disk, contents, error)) << error;
  return contents;
}

TEST(SlideshowDisk, HoldsEveryPictureAsAProgramInOrder) {
  const DiskContents contents = Disk(5);
  EXPECT_EQ(contents.name, "HOLIDAY");
  ASSERT_EQ(contents.files.size(), kNames.size());
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    EXPECT_EQ(contents.files[i].name, kNames[i]);
    EXPECT_EQ(contents.files[i].type, 0x82);
    EXPECT_EQ(contents.files[i].bytes[0] | contents.files[i].bytes[1] << 8, 0x0801) << "LOAD\"*\",8,1 and RUN";
  }
}

TEST(SlideshowDisk, RefusesWhatItCannotShow) {
  std::vector<std::uint8_t> disk;
  std::string error;
  const std::vector<IfliImageBytes> many(kSlideshowMaxPictures + 1, test::PatternImage(1));
  const std::vector<std::string> manyNames(many.size(), "P");
  EXPECT_FALSE(BuildSlideshowDisk("X", manyNames, many, 0, disk, error));
  EXPECT_NE(error.find("at most"), std::string::npos) << error;
  EXPECT_FALSE(BuildSlideshowDisk("X", kNames, Images(), kSlideshowMaxSeconds + 1, disk, error));
  EXPECT_FALSE(BuildSlideshowDisk("X", {}, {}, 0, disk, error));
  EXPECT_TRUE(disk.empty());
}

// What the program asked of the KERNAL when it went for the next picture.
struct NextLoad {
  int passes = 0;  // frames shown before
  int device = 0, secondary = 0;
  std::string name;
};

// Runs the program until it calls LOAD: the KERNAL's other entries return at
// once, OPEN with a failure, so that the fast loader gives way to LOAD
// (fast loading is checked on the emulator, with a drive); `keys(pass)` is what the keyboard's
// rows read during each pass ($FF: no key).
::testing::AssertionResult RunUntilLoad(const std::vector<std::uint8_t>& file, const IfliImageBytes& image,
                                        const std::function<std::uint8_t(int)>& keys, NextLoad& next) {
  test::C64 machine;
  std::copy(file.begin() + 2, file.end(), machine.ram.begin() + 0x0801);
  machine.ram[0xBA] = 9;  // loaded from device 9
  machine.raster = test::RasterOf(63, 312);
  machine.pc = static_cast<std::uint16_t>(std::stoi(std::string(file.begin() + 7, file.begin() + 11)));
  std::size_t seen = 0, scrolls = 0;
  machine.io[kKeyboardRows] = keys(0);
  for (std::uint64_t i = 0; i < 100'000'000; ++i) {
    if (machine.pc == kSetlfs) {
      next.device = machine.x;
      next.secondary = machine.y;
    }
    if (machine.pc == kSetnam) {
      next.name.assign(machine.ram.begin() + (machine.x | machine.y << 8),
                       machine.ram.begin() + (machine.x | machine.y << 8) + machine.a);
    }
    if (machine.pc == kLoad) {
      // The program holds the image rewritten for packing (packable_image.h).
      const IfliImageBytes packed = PackableImage(image);
      if (!std::equal(packed.begin(), packed.begin() + kIfliFrameSize, machine.ram.begin() + 0x4000)) {
        return ::testing::AssertionFailure() << "frame A not unpacked";
      }
      if (machine.io[0x011] != 0x0B) return ::testing::AssertionFailure() << "the screen is not blanked";
      return ::testing::AssertionSuccess();
    }
    if (machine.pc >= kFirstKernalEntry && machine.pc != kLoad) {  // returns at once; OPEN fails
      machine.carry = machine.pc == kOpen;
      const std::uint8_t low = machine.ram[0x100 + ++machine.s];
      machine.pc = static_cast<std::uint16_t>((low | machine.ram[0x100 + ++machine.s] << 8) + 1);
      continue;
    }
    if (!test::Step(machine)) {
      return ::testing::AssertionFailure() << std::hex << "unknown opcode $" << int{machine.ram[machine.pc]}
                                           << " at $" << machine.pc;
    }
    for (; seen < machine.ioStores.size(); ++seen) {
      if (machine.ioStores[seen].address == 0xD011 && ++scrolls % 207 == 0) {
        next.passes = static_cast<int>(scrolls / 207);
        machine.io[kKeyboardRows] = keys(next.passes);
      }
    }
  }
  return ::testing::AssertionFailure() << "no LOAD";
}

TEST(SlideshowDisk, EachProgramLoadsTheNextAfterItsTime) {
  const DiskContents contents = Disk(2);
  const std::vector<IfliImageBytes> images = Images();
  for (std::size_t i = 0; i < contents.files.size(); ++i) {
    NextLoad next;
    ASSERT_TRUE(RunUntilLoad(contents.files[i].bytes, images[i], [](int) { return 0xFF; }, next)) << i;
    EXPECT_EQ(next.name, kNames[(i + 1) % kNames.size()]) << "after picture " << i;
    EXPECT_EQ(next.device, 9);
    EXPECT_EQ(next.secondary, 1);
    EXPECT_NEAR(next.passes, 2 * 50, 2) << "frames for 2 s on PAL";
  }
}

TEST(SlideshowDisk, TheNextComesOnAKeyPressedAfterThePictureCame) {
  struct Case {
    const char* what;
    std::function<std::uint8_t(int)> keys;
    int passes;
  };
  const Case cases[] = {
      {"a key at frame 30", [](int pass) -> std::uint8_t { return pass >= 30 ? 0xEF : 0xFF; }, 30},
      {"held from before, released at 10, pressed at 40",
       [](int pass) -> std::uint8_t { return pass < 10 || pass >= 40 ? 0xFE : 0xFF; }, 40},
  };
  const DiskContents contents = Disk(0);
  for (const Case& c : cases) {
    NextLoad next;
    ASSERT_TRUE(RunUntilLoad(contents.files[0].bytes, Images()[0], c.keys, next)) << c.what;
    EXPECT_NEAR(next.passes, c.passes, 1) << c.what;
    EXPECT_EQ(next.name, kNames[1]) << c.what;
  }
}

}  // namespace
}  // namespace duoframe
