// The viewer run as a 6502 program: the executable file as written is loaded
// at $0801 and started there, as SYS 2049 does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "duoframe/ifli_files.h"
#include "duoframe/output_files.h"
#include "mos6502.h"
#include "test_files.h"

namespace duoframe {
namespace {

using test::C64;
using test::IoStore;

constexpr int kPalLineCycles = 63;
constexpr int kPalLines = 312;
constexpr int kSteps = 207;
constexpr std::uint16_t kDisplayLoop = 0x0869;
constexpr std::uint16_t kFrameBPass = 0x088C;

// Runs until the program counter reaches `address`; fails on an unknown
// opcode or a runaway program.
::testing::AssertionResult RunTo(C64& machine, std::uint16_t address,
                                 std::uint64_t maxInstructions = 2'000'000) {
  for (std::uint64_t i = 0; i < maxInstructions; ++i) {
    if (machine.pc == address) return ::testing::AssertionSuccess();
    if (!test::Step(machine)) {
      return ::testing::AssertionFailure() << "unknown opcode $" << std::hex
                                           << int{machine.ram[machine.pc]} << " at $" << machine.pc;
    }
  }
  return ::testing::AssertionFailure() << "did not reach $" << std::hex << address;
}

std::vector<IoStore> StoresTo(const std::vector<IoStore>& stores, std::uint16_t address) {
  std::vector<IoStore> found;
  for (const IoStore& store : stores) {
    if (store.address == address) found.push_back(store);
  }
  return found;
}

class ViewerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteIfliFile(folder_ / "picture.prg", IfliFileFormat::kExecutable, image_, error))
        << error;
    const auto file = test::ReadBytes(folder_ / "picture.prg");
    ASSERT_EQ(file.size(), kExecutableFileSize);
    const std::uint16_t loadAddress = static_cast<std::uint16_t>(file[0] | file[1] << 8);
    ASSERT_EQ(loadAddress, 0x0801);
    std::copy(file.begin() + 2, file.end(), machine_.ram.begin() + loadAddress);
    // The raster line follows the cycle count: 63 cycles a line, 312 lines.
    machine_.raster = [](std::uint64_t cycle) {
      return static_cast<std::uint8_t>(cycle / kPalLineCycles % kPalLines);
    };
    // SYS leaves the registers with whatever values; ANC must cope.
    machine_.a = 0xFF;
    machine_.carry = true;
    machine_.pc = 0x0801;
  }

  // Checks one raster pass that begins at the program counter and ends at
  // `end`: 207 steps of 23 cycles, each storing the screen and the vertical
  // scroll of its raster line.
  void CheckPass(std::uint16_t end, std::uint8_t bank, std::uint8_t control_x) {
    machine_.ioStores.clear();
    ASSERT_TRUE(RunTo(machine_, end));
    const auto& io = machine_.io;
    EXPECT_EQ(io[0xD00], bank);  // $DD00
    EXPECT_EQ(io[0x016], control_x);
    const auto screens = StoresTo(machine_.ioStores, 0xD018);
    const auto scrolls = StoresTo(machine_.ioStores, 0xD011);
    ASSERT_EQ(screens.size(), std::size_t{kSteps});
    ASSERT_EQ(scrolls.size(), std::size_t{kSteps});
    for (int n = 0; n < kSteps; ++n) {
      EXPECT_EQ(screens[n].value, 0x08 + 0x10 * ((n + 2) % 8)) << "step " << n;
      EXPECT_EQ(scrolls[n].value, 0x38 + n % 8) << "step " << n;
      if (n > 0) {
        EXPECT_EQ(screens[n].cycle - screens[n - 1].cycle, 23u) << "step " << n;
        EXPECT_EQ(scrolls[n].cycle - scrolls[n - 1].cycle, 23u) << "step " << n;
      }
    }
    // The pass starts on raster line $38.
    EXPECT_EQ(machine_.raster(screens.front().cycle), 0x38);
    EXPECT_EQ(io[0x011], 0x3E);
    EXPECT_EQ(io[0x018], 0x08);
  }

  test::ScratchFolder folder_;
  IfliImageBytes image_ = test::PatternImage(3);
  C64 machine_;
};

// Where the viewer puts the frames and the colour cells.
constexpr int kFrameAAddress = 0x4000;
constexpr int kFrameBAddress = 0xC000;
constexpr int kColorRamAddress = 0xD800;

TEST_F(ViewerRun, MovesTheFramesAndTheColorCells) {
  ASSERT_TRUE(RunTo(machine_, kDisplayLoop));
  for (int i = 0; i < kIfliFrameSize; ++i) {
    ASSERT_EQ(machine_.ram[kFrameAAddress + i], image_[i])
        << "frame A at $" << std::hex << kFrameAAddress + i;
    ASSERT_EQ(machine_.ram[kFrameBAddress + i], image_[kIfliFrameSize + i])
        << "frame B at $" << std::hex << kFrameBAddress + i;
  }
  for (int i = 0; i < kCellCount; ++i) {
    ASSERT_EQ(machine_.colorRam[i], image_[ColorRamOffset(i)] & 0x0F)
        << "colour RAM at $" << std::hex << kColorRamAddress + i;
  }
  EXPECT_EQ(machine_.ram[0x0837], 0x4A);
  EXPECT_EQ(machine_.ram[0x083A], 0xBF);
  EXPECT_EQ(machine_.ram[0x084D], 0x0A);
  EXPECT_EQ(machine_.ram[0x0850], 0x3F);
  EXPECT_EQ(machine_.processorPort, 0x37);
  EXPECT_TRUE(machine_.interruptsDisabled);
  EXPECT_EQ(machine_.io[0x020], 0x00);  // border
  EXPECT_EQ(machine_.io[0x021], 0x00);  // background
}

TEST_F(ViewerRun, EachRasterPassStepsOneLineEvery23Cycles) {
  ASSERT_TRUE(RunTo(machine_, kDisplayLoop));
  CheckPass(kFrameBPass, 0x02, 0x98);   // frame A
  CheckPass(kDisplayLoop, 0x00, 0x99);  // frame B, then back to frame A
  CheckPass(kFrameBPass, 0x02, 0x98);
}

}  // namespace
}  // namespace duoframe
