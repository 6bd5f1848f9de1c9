#pragma once
// The test tune (test_tune.asm) as a whole .sid file, and tunes made up of a
// few bytes of code.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace duoframe::test {

inline std::vector<std::uint8_t> TestTuneFile() {
  static constexpr std::uint8_t kBytes[] = {
#include "test_tune_bytes.inc"
  };
  return {std::begin(kBytes), std::end(kBytes)};
}

// A PSID version 2 file: `code` at `load`, init at `load`, play at
// `load + playOffset`.
inline std::vector<std::uint8_t> SidFileOf(std::uint16_t load, std::initializer_list<std::uint8_t> code,
                                           int playOffset, const char* magic = "PSID") {
  std::vector<std::uint8_t> file(0x7C + code.size(), 0);
  std::copy(magic, magic + 4, file.begin());
  const auto word = [&file](std::size_t at, unsigned value) {
    file[at] = static_cast<std::uint8_t>(value >> 8);
    file[at + 1] = static_cast<std::uint8_t>(value);
  };
  word(0x04, 2);
  word(0x06, 0x7C);
  word(0x08, load);
  word(0x0A, load);
  word(0x0C, playOffset < 0 ? 0u : load + static_cast<unsigned>(playOffset));
  word(0x0E, 1);
  word(0x10, 1);
  word(0x76, 0x04);  // PAL
  std::copy(code.begin(), code.end(), file.begin() + 0x7C);
  return file;
}

}  // namespace duoframe::test
