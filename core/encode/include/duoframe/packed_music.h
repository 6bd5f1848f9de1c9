#pragma once
// Music in the packed program: a SID tune checked and timed for the viewer
// (packed_executable.h), which plays it while it shows the picture.
//
//   SidTune tune;                          // ParseSidFile (sid_file.h)
//   PackedTune packed;
//   if (!PrepareTune(tune, packed, error)) ...   // says what is free
//   EncodePackedExecutable(image, &packed);       // `tune` must outlive it
//
// The viewer shows a frame from raster line 56 to about line 254 with every
// line's cycles taken by FLI; play runs after it, in the lower border and
// above the picture, and must be done before line 56 comes again. Play is
// called once a frame on PAL, and so that the tune keeps its own rate on
// machines with more frames a second (5 calls in 6 frames for a 50 Hz tune
// on NTSC). A tune is refused when it lies or writes where the program
// needs memory, when its play takes longer than any machine leaves, when it
// must be called more often than once a frame, or when it needs its own
// interrupts (RSID, play address 0).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "duoframe/packed_executable.h"
#include "duoframe/sid_file.h"

namespace duoframe {

struct MusicMachine {
  std::string_view name;
  int lineCycles;
  int lines;
  double cyclesPerSecond;
};
// In the order of PackedTune::steps.
inline constexpr MusicMachine kMusicMachines[] = {
    {"PAL", 63, 312, 985'248},
    {"old NTSC", 64, 262, 1'022'727},
    {"NTSC", 65, 263, 1'022'727},
    {"Drean", 65, 312, 1'023'440},
};

// Cycles kept for the viewer's own part around the call of play.
inline constexpr int kMusicViewerReserve = 200;

// The processor cycles a frame leaves for play (its JSR and RTS included).
int MusicCyclesLeft(const MusicMachine& machine);

// The viewer's steps (PackedTune::steps) for play `callsPerSecond` times a
// second on each machine; false when a machine shows fewer frames a second.
bool PlaySteps(double callsPerSecond, std::array<int, 4>& steps);
// The frame rate of a PAL C64: a PSID tune's usual rate.
double PalFramesPerSecond();

// Times the tune on a 6502 (tune_timing.h) and fills `packed`, whose bytes
// point into `tune`. Fails with the reason in words.
bool PrepareTune(const SidTune& tune, PackedTune& packed, std::string& error);

}  // namespace duoframe
