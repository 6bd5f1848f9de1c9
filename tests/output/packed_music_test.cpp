// Music in the packed program: which tunes it takes, and the program run on
// the 6502 model with the test tune on each VIC-II's timing.
#include <gtest/gtest.h>

#include <algorithm>

#include "duoframe/ifli_file_reading.h"
#include "duoframe/packable_image.h"
#include "duoframe/packed_music.h"
#include "mos6502.h"
#include "test_files.h"
#include "test_tune.h"

namespace duoframe {
namespace {

SidTune TestTune() {
  SidTune tune;
  std::string error;
  EXPECT_TRUE(ParseSidFile(test::TestTuneFile(), tune, error)) << error;
  return tune;
}

TEST(PackedMusic, TakesTheTestTuneAtItsTempo) {
  const SidTune tune = TestTune();
  PackedTune packed;
  std::string error;
  ASSERT_TRUE(PrepareTune(tune, packed, error)) << error;
  EXPECT_EQ(packed.address, tune.load);
  EXPECT_EQ(packed.init, tune.init);
  EXPECT_EQ(packed.play, tune.play);
  EXPECT_EQ(packed.song, 0);
  // Play calls a second on each machine: the PAL frame rate, within 0.5 %.
  const double palRate = 985'248.0 / (63 * 312);
  for (std::size_t m = 0; m < packed.steps.size(); ++m) {
    const MusicMachine& machine = kMusicMachines[m];
    const double calls = packed.steps[m] / 256.0 * machine.cyclesPerSecond / (machine.lineCycles * machine.lines);
    EXPECT_NEAR(calls, palRate, palRate * 0.005) << machine.name;
  }
  EXPECT_EQ(packed.steps[0], 256);
}

// Each machine leaves its free lines (above line 56 and below the picture)
// for play, the 60 Hz ones far fewer than the 50 Hz ones.
TEST(PackedMusic, LeavesTheBordersTimeForPlay) {
  for (const MusicMachine& m : kMusicMachines) {
    const int freeLines = m.lines - 200;  // the picture's lines take the rest
    EXPECT_GT(MusicCyclesLeft(m), (freeLines - 10) * m.lineCycles) << m.name;
    EXPECT_LT(MusicCyclesLeft(m), (freeLines + 10) * m.lineCycles) << m.name;
  }
}

TEST(PackedMusic, RefusesTunesTheViewerCannotPlay) {
  // A play routine that waits Y * 256 * 5 cycles or so.
  const auto slow = [](std::uint8_t rounds) {
    return test::SidFileOf(0x1000, {0x60, 0xA0, rounds, 0xA2, 0x00, 0xCA, 0xD0, 0xFD, 0x88, 0xD0, 0xF8, 0x60}, 1);
  };
  std::vector<std::uint8_t> ntsc = test::TestTuneFile();
  ntsc[0x77] = 0x08;
  std::vector<std::uint8_t> fastTimer = test::SidFileOf(  // init sets CIA 1's timer to 100 Hz
      0x1000, {0xA9, 0x7F, 0x8D, 0x04, 0xDC, 0xA9, 0x26, 0x8D, 0x05, 0xDC, 0x60, 0x60}, 11);
  fastTimer[0x15] = 1;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::vector<const char*> says;
  };
  const Case cases[] = {
      {"slow play", slow(4), {"takes up to", "cycles; a frame of the picture leaves", "on old NTSC"}},
      {"RSID", test::SidFileOf(0x1000, {0x60}, -1, "RSID"), {"RSID", "own interrupts"}},
      {"no play address", test::SidFileOf(0x1000, {0x60}, -1), {"no play address"}},
      {"tune over frame A", test::SidFileOf(0x4000, {0x60, 0x60}, 1), {"$4000-$4001 overlaps", "free for a tune: $"}},
      {"tune over the start", test::SidFileOf(0x0900, {0x60, 0x60}, 1), {"$0900-$0901 overlaps"}},
      // The tape buffer holds BASIC's zero page while the program unpacks.
      {"tune over the tape buffer", test::SidFileOf(0x0340, {0x60, 0x60}, 1),
       {"$0340-$0341 overlaps", "free for a tune: $0400-"}},
      {"store into frame B", test::SidFileOf(0x1000, {0x60, 0x8D, 0x00, 0xC0, 0x60}, 1), {"stores into $C000"}},
      {"store into the VIC-II", test::SidFileOf(0x1000, {0x60, 0x8D, 0x11, 0xD0, 0x60}, 1), {"stores into $D011"}},
      {"60 Hz tune", ntsc, {"59.8 times a second", "on PAL"}},
      {"100 Hz timer", fastTimer, {"100.0 times a second"}},
  };
  for (const Case& c : cases) {
    SidTune tune;
    std::string error;
    ASSERT_TRUE(ParseSidFile(c.file, tune, error)) << c.what << ": " << error;
    PackedTune packed;
    EXPECT_FALSE(PrepareTune(tune, packed, error)) << c.what;
    for (const char* words : c.says) EXPECT_NE(error.find(words), std::string::npos) << c.what << ": " << error;
  }
  // Noise packs to more than itself: as low as memory is free, it is still
  // unpacked before the data below it is overwritten.
  std::vector<std::uint8_t> noise(0x2000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  noise[0] = 0x60;
  const std::uint16_t lowest = static_cast<std::uint16_t>(PackedProgramMemory().front().last + 1);
  std::vector<std::uint8_t> low = test::SidFileOf(lowest, {}, 0);
  low.insert(low.end(), noise.begin(), noise.end());
  {
    SidTune tune;
    std::string error;
    ASSERT_TRUE(ParseSidFile(low, tune, error)) << error;
    PackedTune packed;
    ASSERT_TRUE(PrepareTune(tune, packed, error)) << error;
    EXPECT_NO_THROW(EncodePackedExecutable(test::PatternImage(1), &packed));
  }
  // One round fewer fits everywhere.
  SidTune tune;
  std::string error;
  ASSERT_TRUE(ParseSidFile(slow(2), tune, error));
  PackedTune packed;
  EXPECT_TRUE(PrepareTune(tune, packed, error)) << error;
}

// A program with a tune is still read back as its picture, as the one
// without (the tune is one more block behind the picture's).
TEST(PackedMusic, ProgramWithATuneReadsBackAsItsPicture) {
  PackedTune packed;
  std::string error;
  const SidTune tune = TestTune();
  ASSERT_TRUE(PrepareTune(tune, packed, error)) << error;
  const IfliImageBytes image = test::PatternImage(2);
  IfliImageBytes withTune{}, without{};
  ASSERT_TRUE(DecodePackedExecutable(EncodePackedExecutable(image, &packed), withTune, error)) << error;
  ASSERT_TRUE(DecodePackedExecutable(EncodePackedExecutable(image), without, error)) << error;
  EXPECT_EQ(withTune, without);
}

class PackedProgramWithMusic : public ::testing::TestWithParam<std::size_t> {};

// The program with the test tune: init once before the first frame, play
// once after each of a run of frames at the machine's step, the picture
// untouched, and the viewer's own time around play within what it keeps.
TEST_P(PackedProgramWithMusic, PlaysTheTuneBetweenFrames) {
  const MusicMachine& m = kMusicMachines[GetParam()];
  const SidTune tune = TestTune();
  PackedTune packed;
  std::string error;
  ASSERT_TRUE(PrepareTune(tune, packed, error)) << error;
  const IfliImageBytes image = test::PatternImage(3);
  const std::vector<std::uint8_t> file = EncodePackedExecutable(image, &packed);
  test::C64 machine;
  std::copy(file.begin() + 2, file.end(), machine.ram.begin() + 0x0801);
  machine.raster = test::RasterOf(m.lineCycles, m.lines);
  machine.pc = static_cast<std::uint16_t>(std::stoi(std::string(file.begin() + 7, file.begin() + 11)));

  const auto inTune = [&](std::uint16_t pc) { return pc >= tune.load && pc <= tune.End(); };
  constexpr int kPasses = 60;
  int passes = 0, inits = 0;
  std::uint64_t passEnd = 0, tuneCycles = 0, mostAround = 0;
  std::size_t seen = 0, scrollsThisPass = 0;
  bool waiting = false;
  for (std::uint64_t i = 0; i < 60'000'000 && passes < kPasses; ++i) {
    const std::uint16_t pc = machine.pc;
    const std::uint64_t before = machine.cycles;
    if (pc == tune.init) ++inits;
    ASSERT_TRUE(test::Step(machine)) << "unknown opcode at $" << std::hex << pc;
    if (inTune(pc)) tuneCycles += machine.cycles - before;
    for (; seen < machine.ioStores.size(); ++seen) {
      if (machine.ioStores[seen].address != 0xD011) continue;
      if (++scrollsThisPass == 207) {  // the pass's last line
        passEnd = machine.cycles;
        tuneCycles = 0;
        scrollsThisPass = 0;
        waiting = true;
        ++passes;
      }
    }
    // The wait for line 56: CMP $D012.
    if (waiting && machine.ram[machine.pc] == 0xCD && machine.ram[machine.pc + 1] == 0x12 &&
        machine.ram[machine.pc + 2] == 0xD0) {
      mostAround = std::max(mostAround, machine.cycles - passEnd - tuneCycles);
      waiting = false;
    }
  }
  ASSERT_EQ(passes, kPasses);
  EXPECT_EQ(inits, 1);
  const int calls = 0x10000 - (machine.ram[0x1FFE] | machine.ram[0x1FFF] << 8);
  // The loop stops before the last pass's call.
  EXPECT_NEAR(calls, (kPasses - 1) * packed.steps[GetParam()] / 256.0, 1.0) << m.name;
  EXPECT_LE(mostAround, static_cast<std::uint64_t>(kMusicViewerReserve)) << m.name;
  // The frames as packed (packable_image.h), whole after 60 passes of play.
  const IfliImageBytes unpacked = PackableImage(image);
  EXPECT_TRUE(std::equal(unpacked.begin(), unpacked.begin() + kIfliFrameSize, machine.ram.begin() + 0x4000));
  EXPECT_TRUE(std::equal(unpacked.begin() + kIfliFrameSize, unpacked.begin() + 2 * kIfliFrameSize,
                         machine.ram.begin() + 0xC000));
  EXPECT_EQ(machine.io[0x418], 0x0F);  // init's volume
  std::printf("[ %s ] the viewer's own cycles around play: %llu of %d kept; %d left for play\n",
              std::string(m.name).c_str(), static_cast<unsigned long long>(mostAround), kMusicViewerReserve,
              MusicCyclesLeft(m));
}

INSTANTIATE_TEST_SUITE_P(EveryVicII, PackedProgramWithMusic, ::testing::Values(0u, 1u, 2u, 3u),
                         [](const auto& info) { return std::string(kMusicMachines[info.param].name == "old NTSC" ? "OldNtsc" : kMusicMachines[info.param].name == "NTSC" ? "Ntsc" : kMusicMachines[info.param].name == "PAL" ? "Pal" : "Drean"); });

}  // namespace
}  // namespace duoframe
