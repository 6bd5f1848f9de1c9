#pragma once
// Just enough of a C64 to run the viewer: a 6502 that knows the opcodes the
// viewer uses, with their cycle counts, 64 KB of RAM, the processor port at
// $01, the colour RAM and a raster register driven by a script. Other I/O
// registers only remember what was stored into them.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace duoframe::test {

// A store into the I/O area, stamped with the cycle in which its instruction
// began.
struct IoStore {
  std::uint16_t address;
  std::uint8_t value;
  std::uint64_t cycle;
};

struct C64 {
  std::array<std::uint8_t, 0x10000> ram{};
  std::array<std::uint8_t, 0x400> colorRam{};  // four bits a cell
  std::array<std::uint8_t, 0x1000> io{};       // last value stored, $D000-$DFFF
  std::vector<IoStore> ioStores;
  // $01: $37 shows the I/O area at $D000-$DFFF, $33 the character ROM (whose
  // RAM beneath takes the stores).
  std::uint8_t processorPort = 0x37;
  // What $D012 reads, given the cycle count.
  std::function<std::uint8_t(std::uint64_t cycle)> raster = [](std::uint64_t) { return 0; };

  std::uint16_t pc = 0;
  std::uint8_t a = 0, x = 0, y = 0;
  bool carry = false, zero = false, negative = false, interruptsDisabled = false;
  std::uint64_t cycles = 0;
};

// Executes one instruction. Returns false, changing nothing, for an opcode
// this model does not know.
bool Step(C64& machine);

}  // namespace duoframe::test
