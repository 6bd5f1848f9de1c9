/*
 * Checks a PSID or RSID file and turns it into a SidTune: the header's fields and the bytes of C64
 * code and data with their load address. ParseSidFile goes through the header first, then settles
 * the load address, which may stand in the data itself, and only then checks the songs and the
 * memory range. It fills a local tune and hands it over after the last check, so a refused file
 * leaves the caller's tune unchanged.
 */
#include "duoframe/sid_file.h"

#include <string_view>

namespace duoframe {
namespace {

constexpr std::size_t kVersion1HeaderSize = 0x76;
constexpr std::size_t kHeaderSize = 0x7C;  // versions 2-4

// Header words have their high byte first. The caller must have checked that both bytes exist.
std::uint16_t BigEndianWord(std::span<const std::uint8_t> file, std::size_t at) {
  return static_cast<std::uint16_t>(file[at] << 8 | file[at + 1]);
}

// A header text: 32 bytes, ended by a 0 byte if shorter.
std::string HeaderText(std::span<const std::uint8_t> file, std::size_t at) {
  // The three texts at $16, $36 and $56 end at $76, the size of the shortest header, so the first
  // size check covers them. A text of full length has no 0 byte.
  std::string text;
  for (std::size_t i = at; i < at + 32 && file[i] != 0; ++i) text.push_back(static_cast<char>(file[i]));
  return text;
}

std::string Hex(unsigned value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text = "$";
  for (int shift = 12; shift >= 0; shift -= 4) text.push_back(kDigits[value >> shift & 0xF]);
  return text;
}

}  // namespace

// Songs count from 1 and have one bit each, song 1 the lowest. Songs beyond 32 share bit 31, so
// song 40 follows song 32.
bool SidTune::UsesCiaTimer(int song) const {
  const int bit = song > 32 ? 31 : song - 1;
  return (speed >> bit & 1) != 0;
}

bool ParseSidFile(std::span<const std::uint8_t> file, SidTune& tune, std::string& error) {
  if (file.size() < kVersion1HeaderSize) {
    error = "not a SID music file: too short for a PSID or RSID header";
    return false;
  }
  const std::string_view magic(reinterpret_cast<const char*>(file.data()), 4);
  if (magic != "PSID" && magic != "RSID") {
    error = "not a SID music file: it does not start with PSID or RSID";
    return false;
  }
  SidTune t;
  t.realC64 = magic == "RSID";
  t.version = BigEndianWord(file, 0x04);
  // RSID begins at version 2, PSID at version 1.
  if (t.version < (t.realC64 ? 2 : 1) || t.version > 4) {
    error = std::string(magic) + " version " + std::to_string(t.version) + " is not one this tool reads (" +
            (t.realC64 ? "2" : "1") + " to 4)";
    return false;
  }
  const std::size_t headerSize = t.version == 1 ? kVersion1HeaderSize : kHeaderSize;
  const std::size_t dataOffset = BigEndianWord(file, 0x06);
  if (dataOffset != headerSize) {
    error = "damaged SID file: the header says the data starts at byte " + std::to_string(dataOffset) +
            ", a version " + std::to_string(t.version) + " header is " + std::to_string(headerSize) + " bytes";
    return false;
  }
  std::uint16_t load = BigEndianWord(file, 0x08);
  t.init = BigEndianWord(file, 0x0A);
  t.play = BigEndianWord(file, 0x0C);
  t.songs = BigEndianWord(file, 0x0E);
  t.startSong = BigEndianWord(file, 0x10);
  t.speed = static_cast<std::uint32_t>(BigEndianWord(file, 0x12)) << 16 | BigEndianWord(file, 0x14);
  t.name = HeaderText(file, 0x16);
  t.author = HeaderText(file, 0x36);
  t.released = HeaderText(file, 0x56);
  // Version 1 has no flags word, so its clock keeps the default of SidTune.
  if (t.version >= 2) {
    if (file.size() < kHeaderSize) {
      error = "damaged SID file: it ends inside its header";
      return false;
    }
    const std::uint16_t flags = BigEndianWord(file, 0x76);
    if ((flags & 1) != 0 && !t.realC64) {
      error = "this SID file holds Sidplayer (MUS) data, which needs a player of its own; only tunes with their own "
              "code play";
      return false;
    }
    // Bits 2 and 3 hold the clock: flags of $0014 give 1.
    t.clock = static_cast<SidClock>(flags >> 2 & 3);
  }
  if (file.size() < dataOffset) {
    error = "damaged SID file: it ends inside its header";
    return false;
  }
  std::span<const std::uint8_t> data = file.subspan(dataOffset);
  // A load address of 0 means that the data starts with the real one, low byte first, unlike the
  // header. With fewer than two bytes of data it stays 0 and the range check below refuses the
  // file.
  if (load == 0 && data.size() >= 2) {
    load = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    data = data.subspan(2);
  }
  if (t.songs < 1 || t.songs > 256) {
    error = "damaged SID file: it names " + std::to_string(t.songs) + " songs (1 to 256 can be)";
    return false;
  }
  if (t.startSong == 0) t.startSong = 1;  // as players read it
  if (t.startSong > t.songs) {
    error = "damaged SID file: its start song " + std::to_string(t.startSong) + " is beyond its " +
            std::to_string(t.songs) + " songs";
    return false;
  }
  // Empty data is tested first, because size() - 1 would wrap around. The last byte may lie on
  // $FFFF: 4096 bytes from $F000 just fit.
  if (data.empty() || load < 0x0002 || load + data.size() - 1 > 0xFFFF) {
    error = "damaged SID file: " + std::to_string(data.size()) + " bytes of tune from " + Hex(load) +
            " do not fit in the C64's memory";
    return false;
  }
  t.load = load;
  t.data.assign(data.begin(), data.end());
  // An init address of 0 stands for the load address, so this has to wait until that is settled.
  if (t.init == 0) t.init = load;
  if (t.realC64 && t.play != 0) {
    error = "damaged SID file: an RSID tune names no play address, this one names " + Hex(t.play);
    return false;
  }
  tune = std::move(t);
  return true;
}

}  // namespace duoframe
