// The viewer's 767 bytes, pinned to its listing: the code at $0801-$08B3,
// 76 zero bytes, then the two tables by their rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "duoframe/ifli_files.h"

namespace duoframe {
namespace {

constexpr std::uint16_t kViewerStart = 0x0801;

// clang-format off
constexpr std::uint8_t kListing[] = {
    0x0B, 0x08,                          // $0801  ANC #$08
    0x90, 0x06,                          // $0803  BCC $080B
    0x9E, 0x32, 0x30, 0x34, 0x39, 0x00,  // $0805  SYS "2049", end of line
    0xA2, 0x00,                          // $080B  LDX #$00
    0x78,                                // $080D  SEI
    0xA2, 0x00,                          // $080E  LDX #$00
    0x8E, 0x20, 0xD0,                    // $0810  STX $D020
    0x8E, 0x21, 0xD0,                    // $0813  STX $D021
    0xBD, 0x00, 0x8B,                    // $0816  LDA $8B00,X
    0x9D, 0x00, 0xD8,                    // $0819  STA $D800,X
    0xBD, 0x00, 0x8C,                    // $081C  LDA $8C00,X
    0x9D, 0x00, 0xD9,                    // $081F  STA $D900,X
    0xBD, 0x00, 0x8D,                    // $0822  LDA $8D00,X
    0x9D, 0x00, 0xDA,                    // $0825  STA $DA00,X
    0xBD, 0xE8, 0x8D,                    // $0828  LDA $8DE8,X
    0x9D, 0xE8, 0xDA,                    // $082B  STA $DAE8,X
    0xE8,                                // $082E  INX
    0xD0, 0xE5,                          // $082F  BNE $0816
    0xA9, 0x33,                          // $0831  LDA #$33
    0x85, 0x01,                          // $0833  STA $01
    0xBD, 0x00, 0x8A,                    // $0835  LDA $8A00,X
    0x9D, 0x00, 0xFF,                    // $0838  STA $FF00,X
    0xE8,                                // $083B  INX
    0xD0, 0xF7,                          // $083C  BNE $0835
    0xCE, 0x37, 0x08,                    // $083E  DEC $0837
    0xCE, 0x3A, 0x08,                    // $0841  DEC $083A
    0xAD, 0x3A, 0x08,                    // $0844  LDA $083A
    0xC9, 0xBF,                          // $0847  CMP #$BF
    0xD0, 0xEA,                          // $0849  BNE $0835
    0xBD, 0x00, 0x4A,                    // $084B  LDA $4A00,X
    0x9D, 0x00, 0x7F,                    // $084E  STA $7F00,X
    0xE8,                                // $0851  INX
    0xD0, 0xF7,                          // $0852  BNE $084B
    0xCE, 0x4D, 0x08,                    // $0854  DEC $084D
    0xCE, 0x50, 0x08,                    // $0857  DEC $0850
    0xAD, 0x50, 0x08,                    // $085A  LDA $0850
    0xC9, 0x3F,                          // $085D  CMP #$3F
    0xD0, 0xEA,                          // $085F  BNE $084B
    0xA9, 0x37,                          // $0861  LDA #$37
    0x85, 0x01,                          // $0863  STA $01
    0xA9, 0x37,                          // $0865  LDA #$37
    0x85, 0x01,                          // $0867  STA $01
    0xA9, 0x38,                          // $0869  LDA #$38
    0xCD, 0x12, 0xD0,                    // $086B  CMP $D012
    0xD0, 0xFB,                          // $086E  BNE $086B
    0xA9, 0x02,                          // $0870  LDA #$02
    0x8D, 0x00, 0xDD,                    // $0872  STA $DD00
    0xA9, 0x98,                          // $0875  LDA #$98
    0x8D, 0x16, 0xD0,                    // $0877  STA $D016
    0xA0, 0xCF,                          // $087A  LDY #$CF
    0xB9, 0x06, 0x09,                    // $087C  LDA $0906,Y
    0x8D, 0x18, 0xD0,                    // $087F  STA $D018
    0xB9, 0x00, 0x0A,                    // $0882  LDA $0A00,Y
    0x8D, 0x11, 0xD0,                    // $0885  STA $D011
    0x1A,                                // $0888  NOP
    0x88,                                // $0889  DEY
    0xD0, 0xF0,                          // $088A  BNE $087C
    0xA9, 0x38,                          // $088C  LDA #$38
    0xCD, 0x12, 0xD0,                    // $088E  CMP $D012
    0xD0, 0xFB,                          // $0891  BNE $088E
    0xA9, 0x00,                          // $0893  LDA #$00
    0x8D, 0x00, 0xDD,                    // $0895  STA $DD00
    0xA9, 0x99,                          // $0898  LDA #$99
    0x8D, 0x16, 0xD0,                    // $089A  STA $D016
    0xA0, 0xCF,                          // $089D  LDY #$CF
    0xB9, 0x06, 0x09,                    // $089F  LDA $0906,Y
    0x8D, 0x18, 0xD0,                    // $08A2  STA $D018
    0xB9, 0x00, 0x0A,                    // $08A5  LDA $0A00,Y
    0x8D, 0x11, 0xD0,                    // $08A8  STA $D011
    0x1A,                                // $08AB  NOP
    0x88,                                // $08AC  DEY
    0xD0, 0xF0,                          // $08AD  BNE $089F
    0x4C, 0x69, 0x08,                    // $08AF  JMP $0869
    0x69, 0x08,                          // $08B2  never executed
};
// clang-format on

std::uint8_t ViewerByte(std::uint16_t address) {
  return ViewerStub()[address - kViewerStart];
}

TEST(ViewerStub, CodeMatchesTheListing) {
  static_assert(sizeof(kListing) == 0x08B4 - 0x0801);
  for (std::size_t i = 0; i < sizeof(kListing); ++i) {
    EXPECT_EQ(ViewerStub()[i], kListing[i]) << "at $" << std::hex << kViewerStart + i;
  }
}

TEST(ViewerStub, SeventySixZeroBytesFollowTheCode) {
  for (std::uint16_t address = 0x08B4; address <= 0x08FF; ++address) {
    EXPECT_EQ(ViewerByte(address), 0) << "at $" << std::hex << address;
  }
}

TEST(ViewerStub, TablesFollowTheirRule) {
  for (unsigned i = 0; i < 256; ++i) {
    EXPECT_EQ(ViewerByte(0x0900 + i), 0x78 - 0x10 * (i % 8)) << "screen select " << i;
    EXPECT_EQ(ViewerByte(0x0A00 + i), 0x3F - i % 8) << "y scroll " << i;
  }
  const auto& stub = ViewerStub();
  EXPECT_TRUE(std::equal(stub.begin() + 0xFF, stub.begin() + 0x103,
                         std::array<std::uint8_t, 4>{0x78, 0x68, 0x58, 0x48}.begin()));
  EXPECT_TRUE(std::equal(stub.begin() + 0x1FC, stub.begin() + 0x1FF,
                         std::array<std::uint8_t, 3>{0x28, 0x18, 0x08}.begin()));
  EXPECT_TRUE(std::equal(stub.begin() + 0x1FF, stub.begin() + 0x203,
                         std::array<std::uint8_t, 4>{0x3F, 0x3E, 0x3D, 0x3C}.begin()));
  EXPECT_TRUE(std::equal(stub.end() - 3, stub.end(),
                         std::array<std::uint8_t, 3>{0x3A, 0x39, 0x38}.begin()));
}

TEST(ExecutableHeader, IsTheLoadAddressThenTheViewer) {
  const auto& header = ExecutableHeader();
  EXPECT_EQ(header[0], 0x01);
  EXPECT_EQ(header[1], 0x08);
  EXPECT_TRUE(std::equal(ViewerStub().begin(), ViewerStub().end(), header.begin() + 2));
}

}  // namespace
}  // namespace duoframe
