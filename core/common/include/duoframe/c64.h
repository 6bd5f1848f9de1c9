#pragma once
// Facts about the Commodore 64 that every stage shares: its 16 colours, the
// picture's cells and frames, the border the viewer cannot show in FLI
// colour, and the layout of an IFLI image in memory.
//
// Colours. Colour numbers 0..15 are the chip's; `C64ColorNames` gives each
// its usual name, `C64Color` names the numbers. The RGB values they are shown
// with are a palette (duoframe/palette.h). Colour 0 (black) is the
// background of every picture: bit pair 00 always shows it.
//
// Cells and frames. The 320x200 picture is 40x25 cells of 8x8 pixels; cell
// (cx, cy) is number cy * 40 + cx and covers columns 8cx..8cx+7 and rows
// 8cy..8cy+7. An IFLI picture is two multicolour frames of 160x200 pixels,
// each pixel two hires columns wide: frame A holds the picture's even
// columns, frame B its odd ones and is shown one hires pixel further right.
// Four neighbouring pixels of a frame row form a group, one bitmap byte, the
// leftmost pixel in bits 7-6. Bit pair 00 shows black, 01 the group's upper
// colour (high nibble of its screen byte), 10 its lower colour (low nibble),
// 11 the cell's colour-RAM colour, which both frames share.
//
// The border. The viewer cannot give the left 24 columns and the top and
// bottom 8 rows FLI colour; the converter blanks them to black
// (kBlankColumns, kBlankRows).
//
// The IFLI image: 33,792 bytes (0x8400), offsets into it:
//
//   0x0000 + 0x400 * k   frame A, screen k (k = 0..7)  1,000 bytes of 1,024
//   0x2000               frame A, bitmap               8,000 bytes of 8,192
//   0x4000 + 0x400 * k   frame B, screen k
//   0x6000               frame B, bitmap
//   0x8000               colour RAM, one nibble a cell  1,000 bytes of 1,024
//
// Screen k holds, for every cell, the two screen colours of the cell's pixel
// line k: its byte for cell c is at ScreenOffset(frame, k, c). The bitmap
// stores a cell's eight lines one after the other: the group of line k of
// cell c is at BitmapOffset(frame, c, k). The colour-RAM nibble of cell c is
// at ColorRamOffset(c). The 792 bytes past the used part of each block are
// padding, always 0. The viewer copies frame A to the VIC-II bank at $4000,
// frame B to the bank at $C000 and the colour cells to colour RAM at $D800.
//
// The memory map. The C64 addresses that the programs' 6502 code and the
// C++ that writes them both know are the `std::uint16_t` constants at the
// end of this file, and only those: the build writes each as an assembler
// constant (kFrameABank -> frame_a_bank = $4000) into c64_memory_map.inc,
// which the .asm files include.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "duoframe/picture.h"

namespace duoframe {

// --- Colours ---------------------------------------------------------------

inline constexpr int kC64ColorCount = 16;

inline constexpr std::array<std::string_view, kC64ColorCount> C64ColorNames = {
    "black", "white",       "red",        "cyan",       "purple",    "green",
    "blue",  "yellow",      "orange",     "brown",      "light red", "dark grey",
    "grey",  "light green", "light blue", "light grey",
};

// Colour numbers by name.
enum class C64Color : std::uint8_t {
  kBlack,
  kWhite,
  kRed,
  kCyan,
  kPurple,
  kGreen,
  kBlue,
  kYellow,
  kOrange,
  kBrown,
  kLightRed,
  kDarkGrey,
  kGrey,
  kLightGreen,
  kLightBlue,
  kLightGrey,
};

// --- Cells, frames and the border ------------------------------------------

inline constexpr int kFrameWidth = 160;  // multicolour pixels in a frame row
inline constexpr int kFramePixelCount = kFrameWidth * kPictureHeight;
inline constexpr int kCellColumns = 40;
inline constexpr int kCellRows = 25;
inline constexpr int kCellCount = kCellColumns * kCellRows;
inline constexpr int kCellLines = 8;  // pixel lines in a cell, and screens in a frame

// Columns at the left and rows at the top and at the bottom blanked to black.
inline constexpr int kBlankColumns = 24;
inline constexpr int kBlankRows = 8;

// --- The IFLI image --------------------------------------------------------

inline constexpr std::size_t kIfliImageSize = 0x8400;  // 33,792 bytes
using IfliImageBytes = std::array<std::uint8_t, kIfliImageSize>;

inline constexpr int kIfliFrameSize = 0x4000;            // frame B starts here
inline constexpr int kIfliScreenSize = 0x400;            // one screen block
inline constexpr int kIfliBitmapStart = 0x2000;          // a frame's bitmap, in the frame
inline constexpr int kIfliColorRamStart = 0x8000;        // the colour-RAM block
inline constexpr int kIfliBitmapBytes = 8 * kCellCount;  // 8,000 used of 8,192

// Offset of the screen byte of cell `cell` (0..999) for pixel line `line`
// (0..7) of frame `frame` (0 = A, 1 = B).
constexpr int ScreenOffset(int frame, int line, int cell) {
  return frame * kIfliFrameSize + line * kIfliScreenSize + cell;
}
// Offset of the bitmap byte of pixel line `line` of cell `cell` in `frame`.
constexpr int BitmapOffset(int frame, int cell, int line) {
  return frame * kIfliFrameSize + kIfliBitmapStart + kCellLines * cell + line;
}
// Offset of the colour-RAM byte of cell `cell` (colour in the low nibble).
constexpr int ColorRamOffset(int cell) {
  return kIfliColorRamStart + cell;
}
// Whether `offset` lies in the padding after a block's used part.
constexpr bool IsIfliPadding(int offset) {
  if (offset >= kIfliColorRamStart) return offset >= ColorRamOffset(kCellCount);
  const int inFrame = offset % kIfliFrameSize;
  if (inFrame >= kIfliBitmapStart) return inFrame >= kIfliBitmapStart + kIfliBitmapBytes;
  return inFrame % kIfliScreenSize >= kCellCount;
}

// --- The memory map ----------------------------------------------------------

// Both programs load at BASIC's start of program text and start with RUN.
inline constexpr std::uint16_t kLoadAddress = 0x0801;
// The VIC-II banks the viewers show frame A and frame B from, and colour RAM.
inline constexpr std::uint16_t kFrameABank = 0x4000;
inline constexpr std::uint16_t kFrameBBank = 0xC000;
inline constexpr std::uint16_t kColorRam = 0xD800;
// The executable: where its IFLI image lies as loaded, behind the viewer.
inline constexpr std::uint16_t kExecutableImage = 0x0B00;
// The packed program: the word that holds the address just past its packed
// data; where the colour cells and the viewer are unpacked; where BASIC's
// zero page waits while the unpacker uses it (the tape buffer).
inline constexpr std::uint16_t kPackedEndPointer = 0x080D;
inline constexpr std::uint16_t kPackedColorCells = 0x8B00;
inline constexpr std::uint16_t kPackedViewer = 0x9000;
inline constexpr std::uint16_t kTapeBuffer = 0x033C;

}  // namespace duoframe
