#pragma once
// SID music files (.sid): a header, then the tune's C64 code and data. PSID
// files (versions 1-4) hold tunes that a player calls: init once with the
// song number in A, then play at the tune's rate (a video frame, or the CIA
// timer that init sets); RSID files (versions 2-4) hold tunes that need a
// real C64 and set up their own interrupts.
//
//   SidTune tune;
//   std::string error;
//   if (!ParseSidFile(fileBytes, tune, error)) ...   // error says what is wrong
//   tune.load, tune.data, tune.init, tune.play, tune.startSong
//
// The header's numbers are big-endian. A load address of 0 in the header
// means the data's first two bytes (little-endian) give it; an init address
// of 0 means the load address.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace duoframe {

enum class SidClock : std::uint8_t { kUnknown, kPal, kNtsc, kBoth };

struct SidTune {
  bool realC64 = false;      // RSID: needs the whole C64 (own interrupts)
  int version = 0;
  std::uint16_t load = 0;    // where data[0] goes
  std::vector<std::uint8_t> data;
  std::uint16_t init = 0;
  std::uint16_t play = 0;    // 0: the tune installs its own interrupt
  int songs = 1;             // 1..256
  int startSong = 1;         // 1..songs
  std::uint32_t speed = 0;   // bit n set: song n + 1 (32 and later: bit 31) runs on the CIA timer
  SidClock clock = SidClock::kUnknown;
  std::string name, author, released;

  // Whether `song` (1..songs) is played at the CIA timer's rate, not once a
  // video frame.
  bool UsesCiaTimer(int song) const;
  // The last address the data fills.
  std::uint32_t End() const { return load + static_cast<std::uint32_t>(data.size()) - 1; }
};

// Parses a .sid file. Fails, with `error` in words, for a file that is not
// one or whose header does not hold together (addresses, song numbers, data
// beyond $FFFF), and for tunes in the Sidplayer (MUS) format.
bool ParseSidFile(std::span<const std::uint8_t> file, SidTune& tune, std::string& error);

}  // namespace duoframe
