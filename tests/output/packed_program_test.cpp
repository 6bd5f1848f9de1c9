// The packer and the packed program: round trips in C++, then the program
// run on the 6502 model, unpacking and showing the picture with each
// VIC-II's raster timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "duoframe/display.h"
#include "duoframe/lz_pack.h"
#include "duoframe/packed_executable.h"
#include "mos6502.h"
#include "test_files.h"

namespace duoframe {
namespace {

using Memory = std::array<std::uint8_t, 0x10000>;

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed, int distinct = 256) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % static_cast<unsigned>(distinct));
  return bytes;
}

struct RoundTripCase {
  const char* name;
  std::vector<std::vector<std::uint8_t>> blocks;
  std::vector<std::uint16_t> addresses;
};

// Unpacks with the stream loaded low, at $0801, below every block.
void ExpectRoundTrip(const RoundTripCase& c) {
  std::vector<PackBlock> blocks;
  for (std::size_t b = 0; b < c.blocks.size(); ++b) blocks.push_back({c.addresses[b], c.blocks[b]});
  const std::vector<std::uint8_t> stream = PackBlocks(blocks);
  EXPECT_EQ(PackBlocks(blocks), stream) << c.name << ": not deterministic";
  auto memory = std::make_unique<Memory>();
  std::string error;
  ASSERT_TRUE(UnpackBlocks(stream, 0x0801, *memory, error)) << c.name << ": " << error;
  std::size_t total = 0;
  for (std::size_t b = 0; b < c.blocks.size(); ++b) {
    EXPECT_TRUE(std::equal(c.blocks[b].begin(), c.blocks[b].end(), memory->begin() + c.addresses[b]))
        << c.name << ", block " << b;
    total += c.blocks[b].size();
  }
  // Data that does not pack costs only a few bytes more than itself.
  EXPECT_LE(stream.size(), total + 8 * c.blocks.size() + 8) << c.name;
}

TEST(LzPack, RoundTrips) {
  const auto random = RandomBytes(0x4000, 1);
  std::vector<std::uint8_t> repeats = RandomBytes(0x4000, 2, 4);  // short matches everywhere
  std::vector<std::uint8_t> alternating(0x4000);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 ? 0x55 : 0xAA;
  std::vector<std::uint8_t> copy = random;  // matches only into the first block
  std::vector<std::uint8_t> runs(0x3000);
  for (std::size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<std::uint8_t>(i / 300);
  const RoundTripCase cases[] = {
      {"one byte", {{0x42}}, {0xFFFF}},
      {"random (stored)", {random}, {0xC000}},
      {"zero", {std::vector<std::uint8_t>(0x4000, 0)}, {0xC000}},
      {"alternating", {alternating}, {0x4000}},
      {"four values", {repeats}, {0xC000}},
      {"long runs", {runs}, {0x9000}},
      {"a block repeating another", {random, copy}, {0xC000, 0x4000}},
      {"three blocks", {RandomBytes(1000, 3, 16), random, RandomBytes(5, 4)}, {0x8B00, 0xC000, 0x4000}},
  };
  for (const RoundTripCase& c : cases) ExpectRoundTrip(c);
}

TEST(LzPack, RefusesDamagedAndMisplacedData) {
  const auto data = RandomBytes(0x2000, 5, 8);
  const PackBlock blocks[] = {{0x4000, data}};
  const std::vector<std::uint8_t> stream = PackBlocks(blocks);
  auto memory = std::make_unique<Memory>();
  std::string error;
  // Cut anywhere: refused, never out of bounds.
  for (std::size_t cut = 1; cut < stream.size(); cut += stream.size() / 7) {
    const std::vector<std::uint8_t> tail(stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end());
    EXPECT_FALSE(UnpackBlocks(tail, 0x0801, *memory, error)) << "cut at " << cut;
  }
  // Loaded where the block goes, it would overwrite itself before reading.
  EXPECT_FALSE(UnpackBlocks(stream, 0x4000, *memory, error));
  EXPECT_EQ(error, "packed data would be overwritten before it is read");
}

// The program's unpacker on the model C64, on blocks that reach its rarer
// paths: literal runs and matches of 129-255 and of 256 bytes or more,
// numbers of nine bits and more, and offsets whose high byte is 255 (a
// block just above one written before). Each packing must come out as the
// packer's input.
TEST(PackedProgramUnpacker, WritesWhatThePackerPacked) {
  const auto r200 = RandomBytes(200, 11);
  const auto r300 = RandomBytes(300, 12);
  // Blocks are written from the top down: the random runs above come as
  // literals, the same runs below as matches, the 5,000 zeros as one match.
  std::vector<std::uint8_t> edges;
  const auto add = [&edges](const std::vector<std::uint8_t>& run, std::size_t zeros) {
    edges.insert(edges.end(), run.begin(), run.end());
    edges.insert(edges.end(), zeros, 0);
  };
  add(r200, 50);
  add(r300, 5000);
  add(r300, 50);
  add(r200, 50);
  const auto below = RandomBytes(256, 13);
  std::vector<std::uint8_t> above(below.begin() + 128, below.end());  // 128 bytes above its source
  const auto rest = RandomBytes(128, 14);
  above.insert(above.end(), rest.begin(), rest.end());
  const std::vector<PackBlock> blocks = {{0xC000, edges}, {0x5000, below}, {0x5100, above}};
  const std::span<const std::uint8_t> code = PackedProgramCode();
  for (const int penalty : {0, 24}) {
    const std::vector<std::uint8_t> stream = PackBlocks(blocks, penalty);
    test::C64 machine;
    std::copy(code.begin(), code.end(), machine.ram.begin() + 0x0801);
    const std::size_t at = 0x0801 + code.size();
    std::copy(stream.begin(), stream.end(), machine.ram.begin() + static_cast<std::ptrdiff_t>(at));
    const std::size_t end = at + stream.size();
    machine.ram[0x080D] = static_cast<std::uint8_t>(end & 0xFF);
    machine.ram[0x080E] = static_cast<std::uint8_t>(end >> 8);
    machine.pc = static_cast<std::uint16_t>(std::stoi(std::string(code.begin() + 5, code.begin() + 9)));
    // Until the unpacker has returned and the start sets the standard memory
    // configuration again.
    bool unpacking = false;
    for (int i = 0; i < 5'000'000 && !(unpacking && machine.processorPort == 0x37); ++i) {
      ASSERT_TRUE(test::Step(machine)) << "unknown opcode at $" << std::hex << machine.pc;
      unpacking = unpacking || machine.processorPort == 0x34;
    }
    ASSERT_EQ(machine.processorPort, 0x37) << "penalty " << penalty;
    for (const PackBlock& block : blocks) {
      EXPECT_TRUE(std::ranges::equal(block.bytes, std::span(machine.ram).subspan(block.address, block.bytes.size())))
          << "block at $" << std::hex << block.address << ", penalty " << std::dec << penalty;
    }
  }
}

// The packed program on the model C64 with a VIC-II's line timing.
struct Machine {
  const char* name;
  int lineCycles;
  int lines;
};
constexpr Machine kMachines[] = {
    {"PAL 6569", 63, 312},
    {"old NTSC 6567R56A", 64, 262},
    {"NTSC 6567R8", 65, 263},
    {"Drean 6572", 65, 312},
};
constexpr int kSteps = 207;
constexpr double kPalCyclesPerSecond = 985248;

class PackedProgram : public ::testing::TestWithParam<Machine> {
 protected:
  // Loads the program as LOAD does and starts it as RUN's SYS does; runs
  // until the first raster pass has stored its first screen.
  void Start(const IfliImageBytes& image) {
    const std::vector<std::uint8_t> file = EncodePackedExecutable(image);
    ASSERT_EQ(file[0] | file[1] << 8, 0x0801);
    ASSERT_LE(file.size() + 0x07FF, 0x10000u);
    std::copy(file.begin() + 2, file.end(), machine_.ram.begin() + 0x0801);
    machine_.raster = test::RasterOf(GetParam().lineCycles, GetParam().lines);
    // SYS with the address the BASIC line names.
    const std::string line(file.begin() + 7, file.begin() + 11);
    machine_.pc = static_cast<std::uint16_t>(std::stoi(line));
    ASSERT_TRUE(RunUntilStores(0xD018, 1));
  }

  ::testing::AssertionResult RunUntilStores(std::uint16_t address, std::size_t count) {
    std::size_t found = 0;
    std::size_t seen = machine_.ioStores.size();
    for (std::uint64_t i = 0; i < 20'000'000; ++i) {
      if (!test::Step(machine_)) {
        return ::testing::AssertionFailure() << "unknown opcode $" << std::hex
                                             << int{machine_.ram[machine_.pc]} << " at $" << machine_.pc;
      }
      for (; seen < machine_.ioStores.size(); ++seen) {
        if (machine_.ioStores[seen].address == address && ++found == count) {
          return ::testing::AssertionSuccess();
        }
      }
    }
    return ::testing::AssertionFailure() << "no store to $" << std::hex << address;
  }

  std::vector<test::IoStore> StoresTo(std::uint16_t address) const {
    std::vector<test::IoStore> found;
    for (const test::IoStore& store : machine_.ioStores) {
      if (store.address == address) found.push_back(store);
    }
    return found;
  }

  test::C64 machine_;
};

// RUN/STOP+RESTORE returns to BASIC without touching its zero page: what
// RUN left there must be back when the viewer runs (the program's start and
// end, the variables' and strings' pointers, the top of memory).
TEST_P(PackedProgram, LeavesBasicsZeroPageAsRunLeftIt) {
  const auto zeroPage = RandomBytes(0x100, 21);
  std::copy(zeroPage.begin(), zeroPage.end(), machine_.ram.begin());
  ASSERT_NO_FATAL_FAILURE(Start(test::PatternImage(3)));
  // $02 is the viewer's own: BASIC and the KERNAL never use it.
  for (int address = 0x03; address < 0x100; ++address) {
    EXPECT_EQ(machine_.ram[address], zeroPage[address]) << "zero page $" << std::hex << address;
  }
}

TEST_P(PackedProgram, UnpacksThePictureWhereTheViewerShowsIt) {
  const auto randomImage = [](int distinct) {
    IfliImageBytes image{};
    const auto bytes = RandomBytes(image.size(), 9, distinct);
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return image;
  };
  // Noise does not pack: stored. Eight values at random make short matches
  // everywhere, slow to unpack unless packed for speed.
  auto expected = std::make_unique<std::array<Picture, 2>>();
  auto frames = std::make_unique<std::array<Picture, 2>>();
  for (const IfliImageBytes& image : {test::PatternImage(5), randomImage(256), randomImage(8)}) {
    machine_ = test::C64{};
    ASSERT_NO_FATAL_FAILURE(Start(image));
    // The image as the viewer finds it: the banks, the colour RAM.
    IfliImageBytes shown{};
    std::copy_n(machine_.ram.begin() + kFrameABank, kIfliFrameSize, shown.begin());
    std::copy_n(machine_.ram.begin() + kFrameBBank, kIfliFrameSize, shown.begin() + kIfliFrameSize);
    std::copy_n(machine_.colorRam.begin(), kCellCount, shown.begin() + kIfliColorRamStart);
    RenderC64Frames(image, kStandardPalette, (*expected)[0], (*expected)[1]);
    RenderC64Frames(shown, kStandardPalette, (*frames)[0], (*frames)[1]);
    ASSERT_TRUE(*frames == *expected) << "the C64 shows other frames";
    EXPECT_EQ(machine_.processorPort, 0x37);
    EXPECT_TRUE(machine_.interruptsDisabled);
    if (GetParam().lineCycles == 63) {
      std::printf("[ %zu bytes ] picture shown after %.2f s on PAL\n", EncodePackedExecutable(image).size(),
                  static_cast<double>(machine_.cycles) / kPalCyclesPerSecond);
    }
    EXPECT_LT(static_cast<double>(machine_.cycles), 3 * kPalCyclesPerSecond);
  }
}

// Each pass steps one raster line per (line cycles - 40) cycles, the time a
// forced bad line leaves the processor, and stores the screen and vertical
// scroll of each line; frames A and B alternate.
TEST_P(PackedProgram, StepsOneRasterLineAtTheMachinesPace) {
  ASSERT_NO_FATAL_FAILURE(Start(test::PatternImage(2)));
  const auto stepCycles = static_cast<std::uint64_t>(GetParam().lineCycles - 40);
  for (int pass = 0; pass < 3; ++pass) {
    machine_.ioStores.erase(machine_.ioStores.begin(), machine_.ioStores.end() - (pass == 0 ? 1 : 0));
    ASSERT_TRUE(RunUntilStores(0xD018, pass == 0 ? kSteps - 1 : kSteps));
    ASSERT_TRUE(RunUntilStores(0xD011, 1));  // the last step's
    const auto screens = StoresTo(0xD018);
    const auto scrolls = StoresTo(0xD011);
    ASSERT_EQ(screens.size(), std::size_t{kSteps});
    ASSERT_EQ(scrolls.size(), std::size_t{kSteps});
    for (int n = 0; n < kSteps; ++n) {
      ASSERT_EQ(screens[n].value, 0x08 + 0x10 * ((n + 2) % 8)) << "step " << n;
      ASSERT_EQ(scrolls[n].value, 0x38 + n % 8) << "step " << n;
      ASSERT_EQ(scrolls[n].cycle - screens[n].cycle, 8u) << "step " << n;
      if (n > 0) {
        ASSERT_EQ(screens[n].cycle - screens[n - 1].cycle, stepCycles) << "step " << n;
      }
    }
    EXPECT_EQ(machine_.raster(screens.front().cycle), 0x38);
    EXPECT_EQ(machine_.io[0xD00], pass % 2 == 0 ? 0x02 : 0x00);  // bank of frame A, B
    EXPECT_EQ(machine_.io[0x016], pass % 2 == 0 ? 0x98 : 0x99);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryVicII, PackedProgram, ::testing::ValuesIn(kMachines),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace_if(name.begin(), name.end(),
                                           [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

}  // namespace
}  // namespace duoframe
