#pragma once
// How long a SID tune's routines run: its init and play routines executed on
// a 6502 (every documented opcode, with its cycles; decimal mode) in 64 KB of
// RAM, with the tune loaded and nothing else. I/O registers remember what is
// stored in them and the raster line reads 0, so the count is the
// processor's own time; the VIC-II's stolen cycles are the caller's to add.
//
//   TuneTiming timing;
//   if (!MeasureTune(tune, tune.startSong, 3000, timing, error)) ...
//   timing.maxPlayCycles, timing.ciaTimer, timing.writes
//
// Fails when a routine runs an opcode the tune should not (an undocumented
// one, or BRK: code jumped where no code is) or does not return.

#include <cstdint>
#include <string>
#include <vector>

#include "duoframe/sid_file.h"

namespace duoframe {

struct TuneTiming {
  std::uint64_t initCycles = 0;
  std::uint64_t maxPlayCycles = 0;  // the longest of the play calls
  // What init stored in CIA 1's timer A latch ($DC04/$DC05), 0 if nothing:
  // a CIA-timed tune's rate is the clock divided by this plus one.
  std::uint16_t ciaTimer = 0;
  // Every address from $0400 on, outside the tune's bytes and the I/O area,
  // that init or play stored into, in ascending order.
  std::vector<std::uint16_t> writes;
  // Every I/O register other than the SID's ($D400-$D7FF) and CIA 1's
  // ($DC00-$DCFF) that init or play stored into, in ascending order.
  std::vector<std::uint16_t> otherRegisters;
};

// Calls init (A = song - 1) once, then play `frames` times.
bool MeasureTune(const SidTune& tune, int song, int frames, TuneTiming& timing, std::string& error);

}  // namespace duoframe
