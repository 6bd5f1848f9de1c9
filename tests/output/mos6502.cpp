#include "mos6502.h"

namespace duoframe::test {
namespace {

bool IoVisible(const C64& m) {
  return (m.processorPort & 0x04) != 0 && (m.processorPort & 0x03) != 0;
}

bool InIoArea(std::uint16_t address) {
  return address >= 0xD000 && address <= 0xDFFF;
}

std::uint8_t Read(const C64& m, std::uint16_t address) {
  if (address == 0x0001) return m.processorPort;
  if (InIoArea(address) && IoVisible(m)) {
    if (address == 0xD012) return m.raster(m.cycles);
    if (address >= 0xD800 && address <= 0xDBFF) return m.colorRam[address - 0xD800] & 0x0F;
    return m.io[address - 0xD000];
  }
  return m.ram[address];
}

void Write(C64& m, std::uint16_t address, std::uint8_t value, std::uint64_t cycle) {
  if (address == 0x0001) {
    m.processorPort = value;
  } else if (InIoArea(address) && IoVisible(m)) {
    if (address >= 0xD800 && address <= 0xDBFF) {
      m.colorRam[address - 0xD800] = value & 0x0F;
    } else {
      m.io[address - 0xD000] = value;
      m.ioStores.push_back({address, value, cycle});
    }
  } else {
    m.ram[address] = value;
  }
}

std::uint8_t Fetch(C64& m) {
  return m.ram[m.pc++];
}

std::uint16_t FetchWord(C64& m) {
  const std::uint8_t low = Fetch(m);
  return static_cast<std::uint16_t>(low | Fetch(m) << 8);
}

void SetFlags(C64& m, std::uint8_t value) {
  m.zero = value == 0;
  m.negative = (value & 0x80) != 0;
}

bool PageCrossed(std::uint16_t a, std::uint16_t b) {
  return (a & 0xFF00) != (b & 0xFF00);
}

// abs,X or abs,Y read: 4 cycles, one more when the index carries into the
// next page.
std::uint16_t IndexedAddress(C64& m, std::uint8_t index, int& cycles) {
  const std::uint16_t base = FetchWord(m);
  const auto address = static_cast<std::uint16_t>(base + index);
  cycles = PageCrossed(base, address) ? 5 : 4;
  return address;
}

// 2 cycles, 3 when taken, 4 when the target lies in another page.
int Branch(C64& m, bool taken) {
  const auto offset = static_cast<std::int8_t>(Fetch(m));
  if (!taken) return 2;
  const auto target = static_cast<std::uint16_t>(m.pc + offset);
  const int cycles = PageCrossed(m.pc, target) ? 4 : 3;
  m.pc = target;
  return cycles;
}

void Compare(C64& m, std::uint8_t operand) {
  m.carry = m.a >= operand;
  SetFlags(m, static_cast<std::uint8_t>(m.a - operand));
}

}  // namespace

bool Step(C64& m) {
  const std::uint64_t start = m.cycles;
  const std::uint16_t opcodeAddress = m.pc;
  int cycles = 0;
  switch (Fetch(m)) {
    case 0x0B:  // ANC #imm (undocumented): A AND imm, carry = bit 7
      m.a &= Fetch(m);
      SetFlags(m, m.a);
      m.carry = m.negative;
      cycles = 2;
      break;
    case 0x1A:  // NOP (undocumented, one byte)
    case 0xEA:  // NOP
      cycles = 2;
      break;
    case 0x4C:  // JMP abs
      m.pc = FetchWord(m);
      cycles = 3;
      break;
    case 0x78:  // SEI
      m.interruptsDisabled = true;
      cycles = 2;
      break;
    case 0x85:  // STA zp
      Write(m, Fetch(m), m.a, start);
      cycles = 3;
      break;
    case 0x88:  // DEY
      SetFlags(m, --m.y);
      cycles = 2;
      break;
    case 0x8D:  // STA abs
      Write(m, FetchWord(m), m.a, start);
      cycles = 4;
      break;
    case 0x8E:  // STX abs
      Write(m, FetchWord(m), m.x, start);
      cycles = 4;
      break;
    case 0x90:  // BCC
      cycles = Branch(m, !m.carry);
      break;
    case 0x9D:  // STA abs,X: always 5
      Write(m, static_cast<std::uint16_t>(FetchWord(m) + m.x), m.a, start);
      cycles = 5;
      break;
    case 0xA0:  // LDY #imm
      m.y = Fetch(m);
      SetFlags(m, m.y);
      cycles = 2;
      break;
    case 0xA2:  // LDX #imm
      m.x = Fetch(m);
      SetFlags(m, m.x);
      cycles = 2;
      break;
    case 0xA9:  // LDA #imm
      m.a = Fetch(m);
      SetFlags(m, m.a);
      cycles = 2;
      break;
    case 0xAD:  // LDA abs
      m.a = Read(m, FetchWord(m));
      SetFlags(m, m.a);
      cycles = 4;
      break;
    case 0xB9:  // LDA abs,Y
      m.a = Read(m, IndexedAddress(m, m.y, cycles));
      SetFlags(m, m.a);
      break;
    case 0xBD:  // LDA abs,X
      m.a = Read(m, IndexedAddress(m, m.x, cycles));
      SetFlags(m, m.a);
      break;
    case 0xC9:  // CMP #imm
      Compare(m, Fetch(m));
      cycles = 2;
      break;
    case 0xCD:  // CMP abs
      Compare(m, Read(m, FetchWord(m)));
      cycles = 4;
      break;
    case 0xCE: {  // DEC abs
      const std::uint16_t address = FetchWord(m);
      const auto value = static_cast<std::uint8_t>(Read(m, address) - 1);
      Write(m, address, value, start);
      SetFlags(m, value);
      cycles = 6;
      break;
    }
    case 0xD0:  // BNE
      cycles = Branch(m, !m.zero);
      break;
    case 0xE8:  // INX
      SetFlags(m, ++m.x);
      cycles = 2;
      break;
    default:
      m.pc = opcodeAddress;
      return false;
  }
  m.cycles += static_cast<std::uint64_t>(cycles);
  return true;
}

}  // namespace duoframe::test
