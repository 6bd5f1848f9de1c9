#pragma once
// Just enough of a C64 to run the viewers and the unpacker: a 6502 that
// knows the opcodes they use, with their cycle counts (binary arithmetic
// only), 64 KB of RAM, the processor port at $01, the colour RAM and a
// raster line counter driven by a script: $D012 reads its low eight bits,
// bit 7 of $D011 its bit 8. Other I/O registers only remember what was
// stored into them. The VIC-II's bad lines do not stop this processor.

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
  // The raster line, given the cycle count.
  std::function<std::uint16_t(std::uint64_t cycle)> raster = [](std::uint64_t) { return 0; };

  std::uint16_t pc = 0;
  std::uint8_t a = 0, x = 0, y = 0, s = 0xFF;
  bool carry = false, zero = false, negative = false, overflow = false,
       interruptsDisabled = false;
  std::uint64_t cycles = 0;
};

// A raster line counter: `lineCycles` cycles a line, `lines` lines a frame.
std::function<std::uint16_t(std::uint64_t)> RasterOf(int lineCycles, int lines);

// Executes one instruction. Returns false, changing nothing, for an opcode
// this model does not know.
bool Step(C64& machine);

}  // namespace duoframe::test
