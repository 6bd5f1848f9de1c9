/*
 * Runs a tune on a small 6502 interpreter to learn how many cycles its init and play routines take
 * and which addresses they write. MeasureTune loads the tune into a Cpu, calls init once and play
 * once per frame, and reads the results from what the Cpu recorded. Call sets up a return address
 * and repeats Step until the routine comes back, fails or exceeds its cycle limit. Step looks up
 * each opcode in a table built at compile time, works out the operand's address and carries out
 * the operation. Memory, registers and records live on from call to call, as play depends on what
 * init left behind.
 */
#include "duoframe/tune_timing.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>

namespace duoframe {
namespace {

enum class Mode : std::uint8_t { kImplied, kImmediate, kZeroPage, kZeroPageX, kZeroPageY, kAbsolute, kAbsoluteX,
                                 kAbsoluteY, kIndirectX, kIndirectY, kRelative, kIndirect, kAccumulator };
// kNone must stay the default of Opcode: it marks the table entries that Step refuses.
enum class Op : std::uint8_t {
  kNone, kAdc, kAnd, kAsl, kBcc, kBcs, kBeq, kBit, kBmi, kBne, kBpl, kBvc, kBvs, kClc, kCld, kCli, kClv, kCmp,
  kCpx, kCpy, kDec, kDex, kDey, kEor, kInc, kInx, kIny, kJmp, kJsr, kLda, kLdx, kLdy, kLsr, kNop, kOra, kPha,
  kPhp, kPla, kPlp, kRol, kRor, kRti, kRts, kSbc, kSec, kSed, kSei, kSta, kStx, kSty, kTax, kTay, kTsx, kTxa,
  kTxs, kTya,
};

struct Opcode {
  Op op = Op::kNone;
  Mode mode = Mode::kImplied;
  std::uint8_t cycles = 0;  // without the page-crossing and branch cycles
};

// The documented opcodes, in the usual table's groups.
constexpr std::array<Opcode, 256> MakeOpcodes() {
  // Entries not set below stay kNone, among them $00, which is BRK.
  std::array<Opcode, 256> t{};
  using M = Mode;
  // The eight ALU operations: (ind,X) zp # abs (ind),Y zp,X abs,Y abs,X.
  const Op alu[8] = {Op::kOra, Op::kAnd, Op::kEor, Op::kAdc, Op::kSta, Op::kLda, Op::kCmp, Op::kSbc};
  // The position in this list is the value of the opcode's bits 2 to 4, so the order must not
  // change.
  const M aluModes[8] = {M::kIndirectX, M::kZeroPage,  M::kImmediate, M::kAbsolute,
                         M::kIndirectY, M::kZeroPageX, M::kAbsoluteY, M::kAbsoluteX};
  const std::uint8_t aluCycles[8] = {6, 3, 2, 4, 5, 4, 4, 4};
  for (int o = 0; o < 8; ++o) {
    for (int m = 0; m < 8; ++m) {
      // There is no store to an immediate operand, so $89 stays undocumented.
      if (alu[o] == Op::kSta && m == 2) continue;
      std::uint8_t cycles = aluCycles[m];
      if (alu[o] == Op::kSta && (m == 4 || m == 6 || m == 7)) ++cycles;  // stores take the extra cycle always
      // Bits 5 to 7 pick the operation, bits 2 to 4 the mode, and the low bits are 01. LDA is 5
      // and immediate is 2, which gives $A0 | $08 | 1 = $A9 with 2 cycles.
      t[o << 5 | m << 2 | 1] = {alu[o], aluModes[m], cycles};
    }
  }
  // Shifts and INC/DEC: zp, A, abs, zp,X, abs,X.
  const Op rmw[6] = {Op::kAsl, Op::kRol, Op::kLsr, Op::kRor, Op::kDec, Op::kInc};
  // The rows are the opcodes' top three bits. Rows 4 and 5 are skipped because STX and LDX have
  // their places there.
  const int rmwRows[6] = {0, 1, 2, 3, 6, 7};
  for (int i = 0; i < 6; ++i) {
    const int r = rmwRows[i] << 5;
    t[r | 0x06] = {rmw[i], M::kZeroPage, 5};
    t[r | 0x0E] = {rmw[i], M::kAbsolute, 6};
    t[r | 0x16] = {rmw[i], M::kZeroPageX, 6};
    t[r | 0x1E] = {rmw[i], M::kAbsoluteX, 7};
    // Only the shifts and rotates work on the accumulator; in the rows of DEC and INC these places
    // are DEX ($CA) and NOP ($EA).
    if (i < 4) t[r | 0x0A] = {rmw[i], M::kAccumulator, 2};
  }
  t[0xA2] = {Op::kLdx, M::kImmediate, 2}; t[0xA6] = {Op::kLdx, M::kZeroPage, 3};
  t[0xAE] = {Op::kLdx, M::kAbsolute, 4};  t[0xB6] = {Op::kLdx, M::kZeroPageY, 4};
  t[0xBE] = {Op::kLdx, M::kAbsoluteY, 4};
  t[0xA0] = {Op::kLdy, M::kImmediate, 2}; t[0xA4] = {Op::kLdy, M::kZeroPage, 3};
  t[0xAC] = {Op::kLdy, M::kAbsolute, 4};  t[0xB4] = {Op::kLdy, M::kZeroPageX, 4};
  t[0xBC] = {Op::kLdy, M::kAbsoluteX, 4};
  t[0x86] = {Op::kStx, M::kZeroPage, 3};  t[0x8E] = {Op::kStx, M::kAbsolute, 4};
  t[0x96] = {Op::kStx, M::kZeroPageY, 4};
  t[0x84] = {Op::kSty, M::kZeroPage, 3};  t[0x8C] = {Op::kSty, M::kAbsolute, 4};
  t[0x94] = {Op::kSty, M::kZeroPageX, 4};
  t[0xE0] = {Op::kCpx, M::kImmediate, 2}; t[0xE4] = {Op::kCpx, M::kZeroPage, 3};
  t[0xEC] = {Op::kCpx, M::kAbsolute, 4};
  t[0xC0] = {Op::kCpy, M::kImmediate, 2}; t[0xC4] = {Op::kCpy, M::kZeroPage, 3};
  t[0xCC] = {Op::kCpy, M::kAbsolute, 4};
  t[0x24] = {Op::kBit, M::kZeroPage, 3};  t[0x2C] = {Op::kBit, M::kAbsolute, 4};
  const Op branches[8] = {Op::kBpl, Op::kBmi, Op::kBvc, Op::kBvs, Op::kBcc, Op::kBcs, Op::kBne, Op::kBeq};
  // The branches are $20 apart from $10 on: BNE is number 6, so $D0. The 2 cycles are for a branch
  // not taken; Step adds the rest.
  for (int i = 0; i < 8; ++i) t[i << 5 | 0x10] = {branches[i], M::kRelative, 2};
  t[0x4C] = {Op::kJmp, M::kAbsolute, 3};  t[0x6C] = {Op::kJmp, M::kIndirect, 5};
  t[0x20] = {Op::kJsr, M::kAbsolute, 6};  t[0x60] = {Op::kRts, M::kImplied, 6};
  t[0x40] = {Op::kRti, M::kImplied, 6};
  const std::pair<int, Op> implied[] = {
      {0x18, Op::kClc}, {0x38, Op::kSec}, {0x58, Op::kCli}, {0x78, Op::kSei}, {0xB8, Op::kClv}, {0xD8, Op::kCld},
      {0xF8, Op::kSed}, {0xAA, Op::kTax}, {0x8A, Op::kTxa}, {0xA8, Op::kTay}, {0x98, Op::kTya}, {0xBA, Op::kTsx},
      {0x9A, Op::kTxs}, {0xCA, Op::kDex}, {0x88, Op::kDey}, {0xE8, Op::kInx}, {0xC8, Op::kIny}, {0xEA, Op::kNop}};
  for (const auto& [code, op] : implied) t[code] = {op, M::kImplied, 2};
  t[0x48] = {Op::kPha, M::kImplied, 3}; t[0x08] = {Op::kPhp, M::kImplied, 3};
  t[0x68] = {Op::kPla, M::kImplied, 4}; t[0x28] = {Op::kPlp, M::kImplied, 4};
  return t;
}
constexpr std::array<Opcode, 256> kOpcodes = MakeOpcodes();

constexpr std::uint8_t kCarry = 0x01, kZero = 0x02, kInterrupt = 0x04, kDecimal = 0x08, kBreak = 0x10,
                       kOverflow = 0x40, kNegative = 0x80;

// The processor with 64K of flat memory and the records that MeasureTune reads. There are no ROMs,
// interrupts or running chips: a read from an I/O address gives the byte last stored there, so a
// routine that waits for a chip to change runs into the cycle limit.
struct Cpu {
  std::array<std::uint8_t, 0x10000> ram{};
  std::uint16_t pc = 0;
  std::uint8_t a = 0, x = 0, y = 0, s = 0xFF, p = kInterrupt;
  std::uint64_t cycles = 0;
  std::uint16_t tuneFirst = 0, tuneLast = 0;
  // One bit per address, so repeated writes count once. The first set is for RAM outside the tune,
  // the second for I/O registers other than the SID's and CIA 1's.
  std::bitset<0x10000> written, registers;
  bool timerWritten = false;

  std::uint8_t Read(std::uint16_t address) const { return ram[address]; }
  // Stores the byte and records where it went. Stores by instructions must go through here to be
  // noticed; Push writes the stack page directly, which is not recorded anyway.
  void Write(std::uint16_t address, std::uint8_t value) {
    // This range counts as I/O whatever the tune has put in the memory configuration at $01.
    if (address >= 0xD000 && address <= 0xDFFF) {
      // The two bytes of CIA 1's timer A, which sets the rate of a tune that is played by timer.
      if (address == 0xDC04 || address == 0xDC05) timerWritten = true;
      const bool sid = address >= 0xD400 && address <= 0xD7FF, cia1 = address >= 0xDC00 && address <= 0xDCFF;
      if (!sid && !cia1) registers.set(address);
      ram[address] = value;
      return;
    }
    // Writes below $0400, which include the zero page and the stack, and writes inside the tune
    // itself are not recorded.
    if (address >= 0x0400 && (address < tuneFirst || address > tuneLast)) written.set(address);
    ram[address] = value;
  }
  std::uint8_t Fetch() { return ram[pc++]; }
  // Reads a word, low byte first; the second address wraps from $FFFF to $0000.
  std::uint16_t Word(std::uint16_t at) const {
    return static_cast<std::uint16_t>(ram[at] | ram[static_cast<std::uint16_t>(at + 1)] << 8);
  }
  // The stack grows downwards in page 1 and s points at the next free byte, so Push stores before
  // it decrements and Pull increments before it reads. As s has 8 bits, both wrap within the page.
  void Push(std::uint8_t value) { ram[0x0100 | s--] = value; }
  std::uint8_t Pull() { return ram[0x0100 | ++s]; }
  void SetNz(std::uint8_t value) {
    // The negative flag is bit 7, the same as the value's sign bit, so it can be copied straight
    // over.
    p = static_cast<std::uint8_t>((p & ~(kZero | kNegative)) | (value == 0 ? kZero : 0) | (value & kNegative));
  }
  void SetFlag(std::uint8_t flag, bool on) { p = static_cast<std::uint8_t>(on ? p | flag : p & ~flag); }
  bool Flag(std::uint8_t flag) const { return (p & flag) != 0; }

  void Adc(std::uint8_t v) {
    const int c = Flag(kCarry) ? 1 : 0;
    if (Flag(kDecimal)) {  // NMOS: Z from the binary sum, N and V from the half-adjusted one
      // Adds the two digits separately. For $58 + $46 the low digit is 14, corrected to 20, and
      // carries one, so the high digit is 10, corrected to 16: a becomes $04 with the carry set,
      // for 104.
      int low = (a & 0x0F) + (v & 0x0F) + c;
      int high = (a >> 4) + (v >> 4);
      if (low > 9) {
        low += 6;
        ++high;
      }
      SetFlag(kZero, ((a + v + c) & 0xFF) == 0);
      // N and V have to be taken before the high digit is corrected below.
      SetFlag(kNegative, (high & 8) != 0);
      SetFlag(kOverflow, (~(a ^ v) & (a ^ (high << 4)) & 0x80) != 0);
      if (high > 9) high += 6;
      SetFlag(kCarry, high > 15);
      a = static_cast<std::uint8_t>((high << 4) | (low & 0x0F));
      return;
    }
    const int sum = a + v + c;
    // Overflow means that both operands have the same sign and the sum has the other: $50 + $50 =
    // $A0 sets it.
    SetFlag(kOverflow, (~(a ^ v) & (a ^ sum) & 0x80) != 0);
    SetFlag(kCarry, sum > 0xFF);
    a = static_cast<std::uint8_t>(sum);
    SetNz(a);
  }
  void Sbc(std::uint8_t v) {
    // The 6502 subtracts one more when the carry is clear, and leaves it set when no borrow was
    // needed.
    const int borrow = Flag(kCarry) ? 0 : 1;
    const int diff = a - v - borrow;
    if (Flag(kDecimal)) {
      // The digits are corrected separately, while the flags come from the binary difference. For
      // $42 - $15 the low digit is -3, corrected to -9, whose low four bits are 7, and the high
      // digit is 2 after the borrow: $27.
      int low = (a & 0x0F) - (v & 0x0F) - borrow;
      int high = (a >> 4) - (v >> 4);
      if (low < 0) {
        low -= 6;
        --high;
      }
      if (high < 0) high -= 6;
      SetFlag(kOverflow, ((a ^ v) & (a ^ diff) & 0x80) != 0);
      SetFlag(kCarry, diff >= 0);
      SetNz(static_cast<std::uint8_t>(diff));
      a = static_cast<std::uint8_t>((high << 4) | (low & 0x0F));
      return;
    }
    SetFlag(kOverflow, ((a ^ v) & (a ^ diff) & 0x80) != 0);
    SetFlag(kCarry, diff >= 0);
    a = static_cast<std::uint8_t>(diff);
    SetNz(a);
  }
  // A subtraction that keeps only the flags. Unlike Sbc it ignores the incoming carry and leaves
  // the overflow flag alone.
  void Compare(std::uint8_t reg, std::uint8_t v) {
    SetFlag(kCarry, reg >= v);
    SetNz(static_cast<std::uint8_t>(reg - v));
  }

  // Executes one instruction; false for an opcode that is not documented
  // (and for BRK, which tunes do not run), with pc left on it.
  bool Step() {
    const Opcode code = kOpcodes[ram[pc]];
    // Returns before pc moves, so that Call can name the opcode and its address.
    if (code.op == Op::kNone) return false;
    ++pc;
    cycles += code.cycles;
    std::uint16_t address = 0;
    const auto indexed = [&](std::uint16_t base, std::uint8_t index) {
      address = static_cast<std::uint16_t>(base + index);
      // Crossing into another page costs a cycle: $10F8 with an index of $10 gives $1108.
      if ((base & 0xFF00) != (address & 0xFF00)) ++cycles;  // reads only; stores and RMW count it in the table
    };
    switch (code.mode) {
      case Mode::kImplied:
      case Mode::kAccumulator:
        break;
      case Mode::kImmediate:
        // The operand's own address is used, so that operations can read immediate values just
        // like any others.
        address = pc++;
        break;
      case Mode::kZeroPage:
        address = Fetch();
        break;
      case Mode::kZeroPageX:
        // The sum stays in page 0: $F8 with x = $10 gives $08, not $0108.
        address = static_cast<std::uint8_t>(Fetch() + x);
        break;
      case Mode::kZeroPageY:
        address = static_cast<std::uint8_t>(Fetch() + y);
        break;
      case Mode::kAbsolute:
        address = Word(pc);
        pc = static_cast<std::uint16_t>(pc + 2);
        break;
      case Mode::kAbsoluteX:
        indexed(Word(pc), x);
        pc = static_cast<std::uint16_t>(pc + 2);
        break;
      case Mode::kAbsoluteY:
        indexed(Word(pc), y);
        pc = static_cast<std::uint16_t>(pc + 2);
        break;
      case Mode::kIndirectX: {
        const std::uint8_t zp = static_cast<std::uint8_t>(Fetch() + x);
        // The pointer's second byte wraps within page 0 too, so a pointer at $FF takes its high
        // byte from $00.
        address = static_cast<std::uint16_t>(ram[zp] | ram[static_cast<std::uint8_t>(zp + 1)] << 8);
        break;
      }
      case Mode::kIndirectY: {
        const std::uint8_t zp = Fetch();
        indexed(static_cast<std::uint16_t>(ram[zp] | ram[static_cast<std::uint8_t>(zp + 1)] << 8), y);
        break;
      }
      case Mode::kRelative:
        // The offset is signed and counts from the next instruction, as pc stands on the operand
        // here. An offset of $FE, which is -2, leads back to the branch itself.
        address = static_cast<std::uint16_t>(pc + 1 + static_cast<std::int8_t>(ram[pc]));
        ++pc;
        break;
      case Mode::kIndirect: {  // the NMOS 6502 takes the high byte from the same page
        // A pointer at $12FF takes its high byte from $1200. pc is not moved past the operand,
        // because JMP alone uses this mode and replaces it.
        const std::uint16_t at = Word(pc);
        address = static_cast<std::uint16_t>(ram[at] | ram[(at & 0xFF00) | ((at + 1) & 0xFF)] << 8);
        break;
      }
    }
    // Stores and read-modify-write instructions take the page-crossing cycle
    // always: the table counts it, so the one added above goes again.
    const bool store = code.op == Op::kSta || code.op == Op::kStx || code.op == Op::kSty;
    const bool rmw = code.mode != Mode::kAccumulator &&
                     (code.op == Op::kAsl || code.op == Op::kLsr || code.op == Op::kRol || code.op == Op::kRor ||
                      code.op == Op::kInc || code.op == Op::kDec);
    if ((store || rmw) && (code.mode == Mode::kAbsoluteX || code.mode == Mode::kAbsoluteY ||
                           code.mode == Mode::kIndirectY)) {
      // Recovers the address before indexing, to repeat the test made above. STA $10F8,X with x =
      // $10 has 5 cycles in the table, gets 1 added for the crossing and loses it here, so 5
      // remain.
      const std::uint16_t base = static_cast<std::uint16_t>(
          address - (code.mode == Mode::kAbsoluteX ? x : y));
      if ((base & 0xFF00) != (address & 0xFF00)) --cycles;
    }
    // Applies f to the accumulator or to memory and sets N and Z from the result. The carry is
    // left to f, since the shifts change it and INC and DEC must not.
    const auto modify = [&](auto f) {
      if (code.mode == Mode::kAccumulator) {
        a = f(a);
        SetNz(a);
      } else {
        const std::uint8_t v = f(Read(address));
        Write(address, v);
        SetNz(v);
      }
    };
    const auto branch = [&](bool taken) {
      if (!taken) return;
      // A taken branch costs 1 more cycle, or 2 if the target is in another page than the
      // instruction after the branch, where pc already stands.
      cycles += (pc & 0xFF00) != (address & 0xFF00) ? 2 : 1;
      pc = address;
    };
    switch (code.op) {
      case Op::kNone: return false;
      case Op::kAdc: Adc(Read(address)); break;
      case Op::kSbc: Sbc(Read(address)); break;
      case Op::kAnd: a &= Read(address); SetNz(a); break;
      case Op::kOra: a |= Read(address); SetNz(a); break;
      case Op::kEor: a ^= Read(address); SetNz(a); break;
      case Op::kLda: a = Read(address); SetNz(a); break;
      case Op::kLdx: x = Read(address); SetNz(x); break;
      case Op::kLdy: y = Read(address); SetNz(y); break;
      case Op::kSta: Write(address, a); break;
      case Op::kStx: Write(address, x); break;
      case Op::kSty: Write(address, y); break;
      case Op::kCmp: Compare(a, Read(address)); break;
      case Op::kCpx: Compare(x, Read(address)); break;
      case Op::kCpy: Compare(y, Read(address)); break;
      case Op::kBit: {
        const std::uint8_t v = Read(address);
        SetFlag(kZero, (a & v) == 0);
        SetFlag(kNegative, (v & 0x80) != 0);
        SetFlag(kOverflow, (v & 0x40) != 0);
        break;
      }
      case Op::kAsl: modify([&](std::uint8_t v) { SetFlag(kCarry, v & 0x80); return static_cast<std::uint8_t>(v << 1); }); break;
      case Op::kLsr: modify([&](std::uint8_t v) { SetFlag(kCarry, v & 1); return static_cast<std::uint8_t>(v >> 1); }); break;
      case Op::kRol:
        modify([&](std::uint8_t v) {
          // The old carry moves into the byte, so it has to be read before the bit shifted out
          // replaces it. ROR does the same at the other end.
          const int c = Flag(kCarry) ? 1 : 0;
          SetFlag(kCarry, v & 0x80);
          return static_cast<std::uint8_t>(v << 1 | c);
        });
        break;
      case Op::kRor:
        modify([&](std::uint8_t v) {
          const int c = Flag(kCarry) ? 0x80 : 0;
          SetFlag(kCarry, v & 1);
          return static_cast<std::uint8_t>(v >> 1 | c);
        });
        break;
      case Op::kInc: modify([](std::uint8_t v) { return static_cast<std::uint8_t>(v + 1); }); break;
      case Op::kDec: modify([](std::uint8_t v) { return static_cast<std::uint8_t>(v - 1); }); break;
      case Op::kInx: SetNz(++x); break;
      case Op::kIny: SetNz(++y); break;
      case Op::kDex: SetNz(--x); break;
      case Op::kDey: SetNz(--y); break;
      case Op::kTax: x = a; SetNz(x); break;
      case Op::kTay: y = a; SetNz(y); break;
      case Op::kTxa: a = x; SetNz(a); break;
      case Op::kTya: a = y; SetNz(a); break;
      case Op::kTsx: x = s; SetNz(x); break;
      // The one transfer that leaves the flags alone.
      case Op::kTxs: s = x; break;
      case Op::kPha: Push(a); break;
      // The pushed copy has the break bit and the unused bit 5 set, as on the real processor.
      case Op::kPhp: Push(p | kBreak | 0x20); break;
      case Op::kPla: a = Pull(); SetNz(a); break;
      case Op::kPlp: p = Pull(); break;
      case Op::kClc: SetFlag(kCarry, false); break;
      case Op::kSec: SetFlag(kCarry, true); break;
      case Op::kCli: SetFlag(kInterrupt, false); break;
      case Op::kSei: SetFlag(kInterrupt, true); break;
      case Op::kClv: SetFlag(kOverflow, false); break;
      case Op::kCld: SetFlag(kDecimal, false); break;
      case Op::kSed: SetFlag(kDecimal, true); break;
      case Op::kNop: break;
      case Op::kBpl: branch(!Flag(kNegative)); break;
      case Op::kBmi: branch(Flag(kNegative)); break;
      case Op::kBvc: branch(!Flag(kOverflow)); break;
      case Op::kBvs: branch(Flag(kOverflow)); break;
      case Op::kBcc: branch(!Flag(kCarry)); break;
      case Op::kBcs: branch(Flag(kCarry)); break;
      case Op::kBne: branch(!Flag(kZero)); break;
      case Op::kBeq: branch(Flag(kZero)); break;
      case Op::kJmp: pc = address; break;
      case Op::kJsr: {
        // JSR pushes the address of its own last byte, high byte first, and RTS adds the 1 again.
        // A JSR at $1000 pushes $1002 and returns to $1003.
        const std::uint16_t back = static_cast<std::uint16_t>(pc - 1);
        Push(static_cast<std::uint8_t>(back >> 8));
        Push(static_cast<std::uint8_t>(back));
        pc = address;
        break;
      }
      case Op::kRts: {
        // Pulled in a statement of its own, because C++ does not fix which side of the | below
        // would be evaluated first.
        const std::uint8_t low = Pull();
        pc = static_cast<std::uint16_t>((low | Pull() << 8) + 1);
        break;
      }
      case Op::kRti: {
        p = Pull();
        const std::uint8_t low = Pull();
        // Unlike RTS, RTI returns to the very address on the stack, without adding 1.
        pc = static_cast<std::uint16_t>(low | Pull() << 8);
        break;
      }
    }
    return true;
  }
};

std::string Hex(unsigned value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "$";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text.push_back(kDigits[value >> shift & 0xF]);
  return text;
}

// Calls the routine at `address` as JSR from `home` would, until it returns
// there; the cycles of the JSR and the RTS are counted.
bool Call(Cpu& cpu, std::uint16_t address, std::uint16_t home, std::uint64_t limit, const char* what,
          std::uint64_t& cycles, std::string& error) {
  const std::uint64_t start = cpu.cycles;
  // One less than home, because the final RTS adds 1.
  cpu.Push(static_cast<std::uint8_t>((home - 1) >> 8));
  cpu.Push(static_cast<std::uint8_t>(home - 1));
  cpu.pc = address;
  // The JSR that is only imagined here; the cycles of the RTS are added by Step.
  cpu.cycles += 6;
  while (cpu.pc != home) {
    if (!cpu.Step()) {
      error = std::string("the tune's ") + what + " routine runs into " +
              (cpu.ram[cpu.pc] == 0 ? "a BRK" : "an undocumented opcode " + Hex(cpu.ram[cpu.pc], 2)) + " at " +
              Hex(cpu.pc, 4);
      return false;
    }
    // This is what ends a routine that loops forever. It is tested after each instruction, so the
    // count can pass the limit by a few cycles.
    if (cpu.cycles - start > limit) {
      error = std::string("the tune's ") + what + " routine does not return within " + std::to_string(limit) +
              " cycles";
      return false;
    }
  }
  cycles = cpu.cycles - start;
  return true;
}

}  // namespace

// Songs count from 1, and the tune must fit in memory from its load address, as ParseSidFile makes
// sure; nothing is checked again here. The timing is assigned only if every call returned. With
// frames at 0 only init runs and the longest play time stays 0.
bool MeasureTune(const SidTune& tune, int song, int frames, TuneTiming& timing, std::string& error) {
  // On the heap, because the Cpu holds all 64K of memory and is too big to put on the stack
  // lightly.
  auto cpu = std::make_unique<Cpu>();
  std::copy(tune.data.begin(), tune.data.end(), cpu->ram.begin() + tune.load);
  cpu->tuneFirst = tune.load;
  cpu->tuneLast = static_cast<std::uint16_t>(tune.End());
  // Returns come back to an address outside the tune: its code is never run.
  const std::uint16_t home = tune.load >= 0x0400 ? 0x0300 : 0xFFF0;
  TuneTiming t;
  // A tune expects its song number in the accumulator, counted from 0.
  cpu->a = static_cast<std::uint8_t>(song - 1);
  // At about a million cycles a second on a C64 these are some 20 seconds for init and one second
  // for a single play call.
  constexpr std::uint64_t kInitLimit = 20'000'000, kPlayLimit = 1'000'000;
  if (!Call(*cpu, tune.init, home, kInitLimit, "init", t.initCycles, error)) return false;
  // Read before the first play call, so this is the value init chose; what play writes to the
  // timer later is not looked at. A byte that init did not write keeps what memory held.
  if (cpu->timerWritten) t.ciaTimer = cpu->Word(0xDC04);
  for (int frame = 0; frame < frames; ++frame) {
    std::uint64_t cycles = 0;
    if (!Call(*cpu, tune.play, home, kPlayLimit, "play", cycles, error)) return false;
    // The slowest frame counts, since the time set aside for the player has to be enough for each
    // call.
    t.maxPlayCycles = std::max(t.maxPlayCycles, cycles);
  }
  // Going through the addresses in order makes both lists ascending and free of duplicates.
  for (std::size_t address = 0; address < cpu->written.size(); ++address) {
    if (cpu->written[address]) t.writes.push_back(static_cast<std::uint16_t>(address));
    if (cpu->registers[address]) t.otherRegisters.push_back(static_cast<std::uint16_t>(address));
  }
  timing = std::move(t);
  return true;
}

}  // namespace duoframe
