#include "duoframe/packed_music.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "duoframe/tune_timing.h"

namespace duoframe {
namespace {

// The viewer's pass (packed_viewer.asm): it starts on line 56 and steps 207
// lines; the VIC-II forces bad lines only up to line 247 ($F7), so the
// steps after it take (line cycles - 40) each, not a line.
constexpr int kFirstLine = 56;
constexpr int kSteps = 207;
constexpr int kLastBadLine = 247;
constexpr int kFliStep = 40;  // the cycles a forced bad line takes
// What else the frame's free time holds: the one bad line above the
// picture (line 54, 43 cycles at most), one line's margin, and the viewer's
// own part around the call of play, which is less than this on every
// machine (the tests measure it).
constexpr int kViewerCycles = kMusicViewerReserve;
constexpr int kStolenAbove = 43;

// How many times play is called on PAL before its time is judged: a minute.
constexpr int kFramesMeasured = 3000;

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", value);
  return text;
}

// Below this lie the zero page, the stack, the KERNAL's work area and the
// tape buffer, where BASIC's zero page waits while the program unpacks
// (packed_viewer.asm): no tune is loaded there.
constexpr unsigned kLowestTuneAddress = 0x0400;

std::string FreeMemoryText() {
  std::string text;
  unsigned from = kLowestTuneAddress;
  for (const MemoryRange& r : PackedProgramMemory()) {
    if (r.first > from) text += (text.empty() ? "" : ", ") + Hex(from) + "-" + Hex(r.first - 1u);
    from = std::max(from, r.last + 1u);
  }
  if (from <= 0xFFFF) text += (text.empty() ? "" : ", ") + Hex(from) + "-$FFFF";
  return text;
}

const MemoryRange* Overlap(unsigned first, unsigned last) {
  static const std::vector<MemoryRange> used = PackedProgramMemory();
  for (const MemoryRange& r : used) {
    if (first <= r.last && last >= r.first) return &r;
  }
  return nullptr;
}

std::string CyclesLeftText() {
  std::string text;
  for (const MusicMachine& m : kMusicMachines) {
    text += (text.empty() ? "" : ", ") + std::to_string(MusicCyclesLeft(m)) + " on " + std::string(m.name);
  }
  return text;
}

double FramesPerSecond(const MusicMachine& m) {
  return m.cyclesPerSecond / (m.lineCycles * m.lines);
}

}  // namespace

double PalFramesPerSecond() {
  return FramesPerSecond(kMusicMachines[0]);
}

bool PlaySteps(double callsPerSecond, std::array<int, 4>& steps) {
  std::array<int, 4> s{};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const int step = static_cast<int>(std::lround(256 * callsPerSecond / FramesPerSecond(kMusicMachines[i])));
    if (step > 256 + 2) return false;  // within 1 %: once a frame
    s[i] = std::clamp(step, 1, 256);
  }
  steps = s;
  return true;
}

int MusicCyclesLeft(const MusicMachine& m) {
  const int passEnd = (kLastBadLine + 1) * m.lineCycles +
                      (kFirstLine + kSteps - 1 - kLastBadLine) * (m.lineCycles - kFliStep);
  const int nextPass = (m.lines + kFirstLine) * m.lineCycles;
  return nextPass - passEnd - kStolenAbove - m.lineCycles - kViewerCycles;
}

bool PrepareTune(const SidTune& tune, PackedTune& packed, std::string& error) {
  if (tune.realC64 || tune.play == 0) {
    error = std::string("this tune (") + (tune.realC64 ? "RSID" : "no play address") +
            ") sets up its own interrupts, which the viewer cannot give it: only PSID tunes with a play address "
            "play with the picture";
    return false;
  }
  if (tune.load < kLowestTuneAddress || Overlap(tune.load, tune.End()) != nullptr) {
    error = "the tune at " + Hex(tune.load) + "-" + Hex(tune.End()) +
            " overlaps memory the packed program needs; free for a tune: " + FreeMemoryText();
    return false;
  }
  TuneTiming timing;
  if (!MeasureTune(tune, tune.startSong, kFramesMeasured, timing, error)) return false;
  for (const std::uint16_t address : timing.writes) {
    if (const MemoryRange* r = Overlap(address, address)) {
      error = "the tune stores into " + Hex(address) + ", in memory the packed program needs (" + Hex(r->first) +
              "-" + Hex(r->last) + "); free for a tune: " + FreeMemoryText();
      return false;
    }
  }
  if (!timing.otherRegisters.empty()) {
    error = "the tune stores into " + Hex(timing.otherRegisters.front()) +
            ", an I/O register besides the SID's and CIA 1's; the viewer needs the VIC-II, CIA 2 and colour RAM "
            "as it sets them";
    return false;
  }
  int fewestLeft = MusicCyclesLeft(kMusicMachines[0]);
  for (const MusicMachine& m : kMusicMachines) fewestLeft = std::min(fewestLeft, MusicCyclesLeft(m));
  if (timing.maxPlayCycles > static_cast<std::uint64_t>(fewestLeft)) {
    error = "the tune's play routine takes up to " + std::to_string(timing.maxPlayCycles) +
            " cycles; a frame of the picture leaves " + CyclesLeftText();
    return false;
  }
  // The tune's own rate: a frame of the machine it was made for, or its CIA
  // timer (the KERNAL's 60 Hz if init leaves it).
  const bool ntsc = tune.clock == SidClock::kNtsc;
  const MusicMachine& home = kMusicMachines[ntsc ? 2 : 0];
  double rate = FramesPerSecond(home);
  if (tune.UsesCiaTimer(tune.startSong)) {
    const unsigned latch = timing.ciaTimer != 0 ? timing.ciaTimer : (ntsc ? 0x4295u : 0x4025u);
    rate = home.cyclesPerSecond / (latch + 1);
  }
  PackedTune p;
  if (!PlaySteps(rate, p.steps)) {
    const MusicMachine* slowest = &kMusicMachines[0];
    for (const MusicMachine& m : kMusicMachines) {
      if (FramesPerSecond(m) < FramesPerSecond(*slowest)) slowest = &m;
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "the tune wants play called %.1f times a second; the viewer calls it at most once a frame, %.1f "
                  "times a second on %s",
                  rate, FramesPerSecond(*slowest), std::string(slowest->name).c_str());
    error = text;
    return false;
  }
  p.address = tune.load;
  p.bytes = tune.data;
  p.init = tune.init;
  p.play = tune.play;
  p.song = static_cast<std::uint8_t>(tune.startSong - 1);
  packed = p;
  return true;
}

}  // namespace duoframe
