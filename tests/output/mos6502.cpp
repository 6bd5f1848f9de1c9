/*
 * Runs 6502 machine code one instruction at a time in a simple model of the C64's memory and
 * counts the cycles. Step takes the opcode and operands straight from RAM, sends most data
 * accesses through Read and Write, which choose between RAM and I/O by the processor port, and
 * adds the instruction's cycles at the end. All state lives in the C64 that the caller passes. Its
 * raster function must be set before code reads $D011 or $D012 with I/O visible; RasterOf makes
 * one. Stores to I/O registers are logged with the cycle at which their instruction began.
 */
#include "mos6502.h"

namespace duoframe::test {
namespace {

// I/O shows when bit 2 of the port is set and bits 0 and 1 are not both clear: 0x35 shows it, 0x34
// and 0x33 don't. ROM isn't modelled, so wherever I/O is hidden RAM is read.
bool IoVisible(const C64& m) {
  return (m.processorPort & 0x04) != 0 && (m.processorPort & 0x03) != 0;
}

bool InIoArea(std::uint16_t address) {
  return address >= 0xD000 && address <= 0xDFFF;
}

std::uint8_t Read(const C64& m, std::uint16_t address) {
  if (address == 0x0001) return m.processorPort;
  if (InIoArea(address) && IoVisible(m)) {
    if (address == 0xD012) return static_cast<std::uint8_t>(m.raster(m.cycles) & 0xFF);
    if (address == 0xD011) {
      return static_cast<std::uint8_t>((m.io[0x011] & 0x7F) | (m.raster(m.cycles) >> 8 & 1) << 7);
    }
    // Colour RAM has four bits per cell; the upper four read as 0 here.
    if (address >= 0xD800 && address <= 0xDBFF) return m.colorRam[address - 0xD800] & 0x0F;
    return m.io[address - 0xD000];
  }
  return m.ram[address];
}

// The cycle is only recorded in the log and doesn't affect the store. Stores to the port and to
// colour RAM are not logged.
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
    // This also takes stores to $D000-$DFFF while I/O is hidden, so the RAM beneath can be filled.
    m.ram[address] = value;
  }
}

// Reads RAM whatever the port says, so code runs from RAM even in the I/O area.
std::uint8_t Fetch(C64& m) {
  return m.ram[m.pc++];
}

std::uint16_t FetchWord(C64& m) {
  // The low byte needs its own statement: C++ doesn't fix which operand of | is evaluated first,
  // and two fetches in one expression could swap the bytes.
  const std::uint8_t low = Fetch(m);
  return static_cast<std::uint16_t>(low | Fetch(m) << 8);
}

// Leaves carry and overflow alone, so callers may set those before or after.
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
  // The base 0x20F0 with index 0x20 gives 0x2110, in the next page, and costs 5 cycles. Indexed
  // stores don't use this function, as their cost is fixed.
  cycles = PageCrossed(base, address) ? 5 : 4;
  return address;
}

// 2 cycles, 3 when taken, 4 when the target lies in another page.
int Branch(C64& m, bool taken) {
  // The offset is fetched even when the branch isn't taken, so that pc moves past it. It is signed
  // and counts from the next instruction: 0xFE at a branch in 0x1000 gives 0x1002 - 2, a jump to
  // itself.
  const auto offset = static_cast<std::int8_t>(Fetch(m));
  if (!taken) return 2;
  const auto target = static_cast<std::uint16_t>(m.pc + offset);
  const int cycles = PageCrossed(m.pc, target) ? 4 : 3;
  m.pc = target;
  return cycles;
}

void Compare(C64& m, std::uint8_t reg, std::uint8_t operand) {
  // Carry set means that no borrow was needed, so BCS after a compare branches when the register
  // is greater or equal. The register and the overflow flag stay unchanged.
  m.carry = reg >= operand;
  SetFlags(m, static_cast<std::uint8_t>(reg - operand));
}

// Adds in binary only; there is no decimal mode. Subtraction uses it too, with the operand
// inverted: 5 - 3 with carry set is 5 + 0xFC + 1 = 0x102, which leaves 2 and sets carry for no
// borrow.
void AddWithCarry(C64& m, std::uint8_t operand) {
  const int sum = m.a + operand + (m.carry ? 1 : 0);
  // Overflow means that both operands have the same sign and the sum another: 0x50 + 0x50 = 0xA0
  // sets it. It has to be worked out before m.a and the carry are overwritten.
  m.overflow = ((m.a ^ sum) & (operand ^ sum) & 0x80) != 0;
  m.carry = sum > 0xFF;
  m.a = static_cast<std::uint8_t>(sum);
  SetFlags(m, m.a);
}

// The stack pointer names the next free byte in page 1, so Push stores before it decrements and
// Pull increments before it reads.
void Push(C64& m, std::uint8_t value) { m.ram[0x100 + m.s--] = value; }
std::uint8_t Pull(C64& m) { return m.ram[0x100 + ++m.s]; }

// (zp),Y: the address and the cycles of a read (5, 6 across a page).
std::uint16_t IndirectY(C64& m, int& cycles) {
  const std::uint8_t zp = Fetch(m);
  // The pointer's second byte wraps within the zero page: for zp = 0xFF the high byte comes from
  // address 0x00.
  const auto base = static_cast<std::uint16_t>(m.ram[zp] | m.ram[static_cast<std::uint8_t>(zp + 1)] << 8);
  const auto address = static_cast<std::uint16_t>(base + m.y);
  cycles = PageCrossed(base, address) ? 6 : 5;
  return address;
}

// Read-modify-write on RAM or I/O.
template <typename Change>
void Modify(C64& m, std::uint16_t address, std::uint64_t start, Change change) {
  // The change runs exactly once and may set the carry, which SetFlags then leaves as it is.
  const std::uint8_t value = change(Read(m, address));
  Write(m, address, value, start);
  SetFlags(m, value);
}

}  // namespace

std::function<std::uint16_t(std::uint64_t)> RasterOf(int lineCycles, int lines) {
  return [lineCycles, lines](std::uint64_t cycle) {
    return static_cast<std::uint16_t>(cycle / static_cast<std::uint64_t>(lineCycles) %
                                      static_cast<std::uint64_t>(lines));
  };
}

// Executes the instruction at pc and returns true, or returns false for an opcode that the switch
// doesn't list.
bool Step(C64& m) {
  const std::uint64_t start = m.cycles;
  const std::uint16_t opcodeAddress = m.pc;
  int cycles = 0;
  switch (Fetch(m)) {
    case 0x0B:  // ANC #imm (undocumented): A AND imm, carry = bit 7
      m.a &= Fetch(m);
      SetFlags(m, m.a);
      // Must follow SetFlags, which has just put bit 7 of the result into negative.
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
      // Zero page stores go through Write as well, because address 1 is the processor port and
      // switches I/O on or off.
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
      Compare(m, m.a, Fetch(m));
      cycles = 2;
      break;
    case 0xCD:  // CMP abs
      // Going through Read lets a program wait for a raster line by comparing with $D012. Each
      // Step of the waiting loop advances m.cycles, and with it the line.
      Compare(m, m.a, Read(m, FetchWord(m)));
      cycles = 4;
      break;
    case 0xC0:  // CPY #imm
      Compare(m, m.y, Fetch(m));
      cycles = 2;
      break;
    case 0xE0:  // CPX #imm
      Compare(m, m.x, Fetch(m));
      cycles = 2;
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
    case 0x06: {  // ASL zp
      const std::uint8_t zp = Fetch(m);
      Modify(m, zp, start, [&](std::uint8_t v) {
        m.carry = (v & 0x80) != 0;
        return static_cast<std::uint8_t>(v << 1);
      });
      cycles = 5;
      break;
    }
    case 0x0A:  // ASL A
      m.carry = (m.a & 0x80) != 0;
      m.a = static_cast<std::uint8_t>(m.a << 1);
      SetFlags(m, m.a);
      cycles = 2;
      break;
    case 0x4A:  // LSR A
      m.carry = (m.a & 1) != 0;
      m.a = static_cast<std::uint8_t>(m.a >> 1);
      SetFlags(m, m.a);
      cycles = 2;
      break;
    case 0x09:  // ORA #imm
      m.a |= Fetch(m);
      SetFlags(m, m.a);
      cycles = 2;
      break;
    case 0x29:  // AND #imm
      m.a &= Fetch(m);
      SetFlags(m, m.a);
      cycles = 2;
      break;
    case 0x49:  // EOR #imm
      m.a ^= Fetch(m);
      SetFlags(m, m.a);
      cycles = 2;
      break;
    case 0x10:  // BPL
      cycles = Branch(m, !m.negative);
      break;
    case 0x30:  // BMI
      cycles = Branch(m, m.negative);
      break;
    case 0xB0:  // BCS
      cycles = Branch(m, m.carry);
      break;
    case 0xF0:  // BEQ
      cycles = Branch(m, m.zero);
      break;
    case 0x18:  // CLC
      m.carry = false;
      cycles = 2;
      break;
    case 0x38:  // SEC
      m.carry = true;
      cycles = 2;
      break;
    case 0x20: {  // JSR abs
      const std::uint16_t target = FetchWord(m);
      // JSR pushes the address of its own last byte, high byte first. A call at 0x1000 pushes
      // 0x1002, and RTS adds 1 to continue at 0x1003.
      const auto back = static_cast<std::uint16_t>(m.pc - 1);
      Push(m, static_cast<std::uint8_t>(back >> 8));
      Push(m, static_cast<std::uint8_t>(back & 0xFF));
      m.pc = target;
      cycles = 6;
      break;
    }
    case 0x60: {  // RTS
      const std::uint8_t low = Pull(m);
      m.pc = static_cast<std::uint16_t>((low | Pull(m) << 8) + 1);
      cycles = 6;
      break;
    }
    case 0x24:    // BIT zp
    case 0x2C: {  // BIT abs
      // The two forms share their flag logic, so the opcode is read again from its saved address
      // to tell them apart; pc has already moved on.
      const bool absolute = m.ram[opcodeAddress] == 0x2C;
      const std::uint8_t value = Read(m, absolute ? FetchWord(m) : Fetch(m));
      m.zero = (m.a & value) == 0;
      // Negative and overflow come from the operand itself, not from the AND with A, and A is not
      // changed.
      m.negative = (value & 0x80) != 0;
      m.overflow = (value & 0x40) != 0;
      cycles = absolute ? 4 : 3;
      break;
    }
    case 0x26: {  // ROL zp
      const std::uint8_t zp = Fetch(m);
      Modify(m, zp, start, [&](std::uint8_t v) {
        // The old carry becomes bit 0, so it must be saved before bit 7 replaces it.
        const bool in = m.carry;
        m.carry = (v & 0x80) != 0;
        return static_cast<std::uint8_t>(v << 1 | (in ? 1 : 0));
      });
      cycles = 5;
      break;
    }
    case 0x2A: {  // ROL A
      const bool in = m.carry;
      m.carry = (m.a & 0x80) != 0;
      m.a = static_cast<std::uint8_t>(m.a << 1 | (in ? 1 : 0));
      SetFlags(m, m.a);
      cycles = 2;
      break;
    }
    case 0x65:  // ADC zp
      AddWithCarry(m, m.ram[Fetch(m)]);
      cycles = 3;
      break;
    case 0xE5:  // SBC zp
      AddWithCarry(m, static_cast<std::uint8_t>(~m.ram[Fetch(m)]));
      cycles = 3;
      break;
    case 0xE9:  // SBC #imm
      AddWithCarry(m, static_cast<std::uint8_t>(~Fetch(m)));
      cycles = 2;
      break;
    case 0x84:  // STY zp
      Write(m, Fetch(m), m.y, start);
      cycles = 3;
      break;
    case 0x86:  // STX zp
      Write(m, Fetch(m), m.x, start);
      cycles = 3;
      break;
    case 0x8A:  // TXA
      m.a = m.x;
      SetFlags(m, m.a);
      cycles = 2;
      break;
    case 0x98:  // TYA
      m.a = m.y;
      SetFlags(m, m.a);
      cycles = 2;
      break;
    case 0xA8:  // TAY
      m.y = m.a;
      SetFlags(m, m.y);
      cycles = 2;
      break;
    case 0xC8:  // INY
      SetFlags(m, ++m.y);
      cycles = 2;
      break;
    case 0x91: {  // STA (zp),Y: always 6
      // IndirectY reports the cost of a read, which varies with the page. The store takes the same
      // time in both cases, so that value is dropped.
      int unused = 0;
      Write(m, IndirectY(m, unused), m.a, start);
      cycles = 6;
      break;
    }
    case 0xB1:  // LDA (zp),Y
      m.a = Read(m, IndirectY(m, cycles));
      SetFlags(m, m.a);
      break;
    case 0xA4:  // LDY zp
      m.y = m.ram[Fetch(m)];
      SetFlags(m, m.y);
      cycles = 3;
      break;
    case 0xA5:  // LDA zp
      m.a = m.ram[Fetch(m)];
      SetFlags(m, m.a);
      cycles = 3;
      break;
    case 0xAE:  // LDX abs
      m.x = Read(m, FetchWord(m));
      SetFlags(m, m.x);
      cycles = 4;
      break;
    case 0x95:  // STA zp,X
      // The sum is cut to 8 bits and so stays in the zero page: 0xF0 + 0x20 gives 0x10.
      Write(m, static_cast<std::uint8_t>(Fetch(m) + m.x), m.a, start);
      cycles = 4;
      break;
    case 0xB5:  // LDA zp,X
      m.a = m.ram[static_cast<std::uint8_t>(Fetch(m) + m.x)];
      SetFlags(m, m.a);
      cycles = 4;
      break;
    case 0xA6:  // LDX zp
      m.x = m.ram[Fetch(m)];
      SetFlags(m, m.x);
      cycles = 3;
      break;
    case 0xAA:  // TAX
      m.x = m.a;
      SetFlags(m, m.x);
      cycles = 2;
      break;
    case 0x9A:  // TXS
      // Unlike the other register transfers, TXS sets no flags.
      m.s = m.x;
      cycles = 2;
      break;
    case 0xCA:  // DEX
      SetFlags(m, --m.x);
      cycles = 2;
      break;
    case 0xC6: {  // DEC zp
      const std::uint8_t zp = Fetch(m);
      // Decrementing wraps from 0 to 0xFF and leaves the carry alone, as does INC below.
      Modify(m, zp, start, [](std::uint8_t v) { return static_cast<std::uint8_t>(v - 1); });
      cycles = 5;
      break;
    }
    case 0xE6: {  // INC zp
      const std::uint8_t zp = Fetch(m);
      Modify(m, zp, start, [](std::uint8_t v) { return static_cast<std::uint8_t>(v + 1); });
      cycles = 5;
      break;
    }
    default:
      // Puts pc back on the opcode and skips the cycle count, so the caller finds the machine as
      // it was before the call and can see where it stopped.
      m.pc = opcodeAddress;
      return false;
  }
  // Added only now, so that every access within the instruction sees the cycle at which it began.
  m.cycles += static_cast<std::uint64_t>(cycles);
  return true;
}

}  // namespace duoframe::test
