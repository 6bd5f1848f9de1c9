// SID files: their headers read and refused, and the tunes' routines timed
// on the 6502 of tune_timing.h.
#include <gtest/gtest.h>

#include "duoframe/sid_file.h"
#include "duoframe/tune_timing.h"
#include "test_tune.h"

namespace duoframe {
namespace {

TEST(SidFile, ReadsTheHeader) {
  SidTune tune;
  std::string error;
  ASSERT_TRUE(ParseSidFile(test::TestTuneFile(), tune, error)) << error;
  EXPECT_FALSE(tune.realC64);
  EXPECT_EQ(tune.version, 2);
  EXPECT_EQ(tune.load, 0x1000);  // from the data's first two bytes
  EXPECT_EQ(tune.init, 0x1000);
  // Play must lie behind init and inside the tune's bytes, so an address read from the wrong
  // header field is caught without fixing the routine's exact place.
  EXPECT_GT(tune.play, tune.init);
  EXPECT_LE(tune.play, tune.End());
  // The header's $7C bytes and the two bytes of load address behind it are no part of the data.
  EXPECT_EQ(tune.data.size(), test::TestTuneFile().size() - 0x7C - 2);
  EXPECT_EQ(tune.songs, 1);
  EXPECT_EQ(tune.startSong, 1);
  EXPECT_EQ(tune.clock, SidClock::kPal);
  EXPECT_EQ(tune.name, "test tune");
  EXPECT_EQ(tune.author, "duoframe");
  EXPECT_FALSE(tune.UsesCiaTimer(1));
}

TEST(SidFile, RefusesBadFilesInWords) {
  const std::vector<std::uint8_t> good = test::TestTuneFile();
  // Patches a copy of the good file, so that each case differs from it only in the bytes named. It
  // overwrites and never grows the file: `at` plus the bytes must stay within it.
  const auto with = [&good](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    std::vector<std::uint8_t> file = good;
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
  };
  struct Case {
    std::vector<std::uint8_t> file;
    const char* says;
  };
  // Header numbers are stored high byte first: {0, 0x76} is 118 and {1, 1} is 257. The load
  // address at $7C is low byte first, so {0xF0, 0xFF} is $FFF0, which leaves room for 16 bytes up
  // to $FFFF. The last case keeps the header and load address but no byte of data.
  const Case cases[] = {
      {{good.begin(), good.begin() + 40}, "too short"},
      {with(0, {'M', 'U', 'S', 'C'}), "does not start with PSID or RSID"},
      {with(4, {0, 5}), "version 5"},
      {with(0, {'R', 'S', 'I', 'D', 0, 1}), "RSID version 1"},
      {with(6, {0, 0x76}), "data starts at byte 118"},
      {with(0x0E, {0, 0}), "0 songs"},
      {with(0x0E, {1, 1}), "257 songs"},
      {with(0x10, {0, 2}), "start song 2 is beyond its 1 songs"},
      {with(0x7C, {0xF0, 0xFF}), "do not fit"},
      {with(0x76, {0, 0x15}), "Sidplayer (MUS)"},
      {{good.begin(), good.begin() + 0x7E}, "do not fit"},
  };
  for (const Case& c : cases) {
    SidTune tune;
    // A marker: a refused file must leave the caller's tune as it was.
    tune.name = "kept";
    std::string error;
    EXPECT_FALSE(ParseSidFile(c.file, tune, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(tune.name, "kept") << c.says;
  }
}

// Every speed bit, and the rule that songs past 32 share bit 31.
TEST(SidFile, TellsWhichSongsRunOnTheCiaTimer) {
  SidTune tune;
  // Bits 1 and 31 are set. Song n looks at bit n - 1, so song 2 finds bit 1 and song 32 bit 31;
  // song 200 falls back to bit 31.
  tune.speed = 0x80000002;
  for (const auto& [song, cia] : {std::pair{1, false}, {2, true}, {3, false}, {32, true}, {200, true}}) {
    EXPECT_EQ(tune.UsesCiaTimer(song), cia) << "song " << song;
  }
}

SidTune TuneOf(std::uint16_t load, std::initializer_list<std::uint8_t> code, int playOffset) {
  SidTune tune;
  std::string error;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_TRUE(ParseSidFile(test::SidFileOf(load, code, playOffset), tune, error)) << error;
  return tune;
}

// Cycle counts as the 6502's data sheet gives them, JSR and RTS included
// (init is at the load address, play is the routine measured).
TEST(TuneTiming, CountsTheProcessorsCycles) {
  struct Case {
    const char* what;
    std::initializer_list<std::uint8_t> play;  // after the init's RTS at $1000
    std::uint64_t cycles;
  };
  // The 12 in every sum is JSR and RTS at 6 each. In the loop BNE is taken nine times at 3 cycles
  // and falls through once at 2, 63 in all. $2001 + $FF is $2100, a page further, which costs LDA
  // its fifth cycle; STA takes five either way. JMP reads its target from $1007, the last two
  // bytes, and lands on the RTS at $1004.
  const Case cases[] = {
      {"RTS", {0x60}, 12},
      {"LDX #10, DEX/BNE loop", {0xA2, 10, 0xCA, 0xD0, 0xFD, 0x60}, 12 + 2 + 10 * 2 + 9 * 3 + 2},
      {"LDA abs,X across a page", {0xA2, 0xFF, 0xBD, 0x01, 0x20, 0x60}, 12 + 2 + 5},
      {"STA abs,X, not across", {0xA2, 0x01, 0x9D, 0x00, 0x20, 0x60}, 12 + 2 + 5},
      {"INC abs,X", {0xA2, 0x01, 0xFE, 0x00, 0x20, 0x60}, 12 + 2 + 7},
      {"LDA (zp),Y, not across", {0xA0, 0xFF, 0xB1, 0xFB, 0x60}, 12 + 2 + 5},
      {"JMP (ind)", {0x6C, 0x07, 0x10, 0x60, 0x60, 0x60, 0x04, 0x10}, 12 + 5},
      {"SED, ADC #, CLD", {0xF8, 0xA9, 0x19, 0x69, 0x01, 0xD8, 0x60}, 12 + 2 + 2 + 2 + 2},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> code = {0x60};  // init: RTS
    code.insert(code.end(), c.play);
    SidTune tune;
    // Filled in by hand, without a SID file around it: play starts right behind init's single RTS.
    tune.load = tune.init = 0x1000;
    tune.play = 0x1001;
    tune.data = code;
    TuneTiming timing;
    std::string error;
    ASSERT_TRUE(MeasureTune(tune, 1, 3, timing, error)) << c.what << ": " << error;
    EXPECT_EQ(timing.maxPlayCycles, c.cycles) << c.what;
  }
}

TEST(TuneTiming, RunsTheTestTuneAndSeesWhatItStores) {
  SidTune tune;
  std::string error;
  ASSERT_TRUE(ParseSidFile(test::TestTuneFile(), tune, error)) << error;
  TuneTiming timing;
  ASSERT_TRUE(MeasureTune(tune, 1, 100, timing, error)) << error;
  EXPECT_GT(timing.initCycles, 0u);
  EXPECT_GT(timing.maxPlayCycles, 20u);
  EXPECT_LT(timing.maxPlayCycles, 100u);
  EXPECT_EQ(timing.ciaTimer, 0);
  // The comparison is exact, order included. Init also sets the volume at $D418, and that store is
  // not in this list.
  EXPECT_EQ(timing.writes, (std::vector<std::uint16_t>{0x1FFE, 0x1FFF}));  // its call counter
}

TEST(TuneTiming, RefusesRoutinesThatGoAstray) {
  struct Case {
    const char* what;
    std::initializer_list<std::uint8_t> code;
    const char* says;
  };
  // Play starts at $1001, behind init's RTS. The first case jumps to itself there; the second has
  // one NOP and then leaves the tune's data at $1002, where a zero reads as BRK.
  const Case cases[] = {
      {"play loops for ever", {0x60, 0x4C, 0x01, 0x10}, "play routine does not return"},
      {"play runs into zeros", {0x60, 0xEA}, "runs into a BRK at $1002"},
      {"play runs an undocumented opcode", {0x60, 0x02}, "undocumented opcode $02 at $1001"},
  };
  for (const Case& c : cases) {
    const SidTune tune = TuneOf(0x1000, c.code, 1);
    TuneTiming timing;
    std::string error;
    EXPECT_FALSE(MeasureTune(tune, 1, 3, timing, error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace duoframe
