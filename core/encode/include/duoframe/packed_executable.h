#pragma once
// The packed C64 program: loads at $0801, starts with RUN, unpacks the
// picture and shows it on any C64: PAL (6569), NTSC (6567R8), old NTSC
// (6567R56A) and Drean (6572). Its viewer finds out which VIC-II it runs on
// and times the FLI loop for that machine's raster line (packed_viewer.asm);
// the picture is packed with PackBlocks (lz_pack.h).
//
//   std::vector<std::uint8_t> program = EncodePackedExecutable(image);
//
// The program shows the same two frames as the 34,561-byte executable
// (ifli_files.h) does on a PAL C64, and is usually less than half its size.

#include <cstdint>
#include <span>
#include <vector>

#include "duoframe/c64.h"

namespace duoframe {

// What reading a packed program back needs (ifli_file_reading.h): its load
// address, the address of the word that holds the end of the packed data,
// and where the unpacker puts the image's blocks.
struct PackedImageBlock {
  std::size_t imageOffset;
  std::size_t length;
  std::uint16_t address;
};
struct PackedProgramLayout {
  std::uint16_t loadAddress;
  std::uint16_t endPointer;
  std::vector<PackedImageBlock> blocks;
};
PackedProgramLayout PackedLayout();

// The code stored as it runs, for $0801 on (BASIC line, start, unpacker),
// without the load address; the packed viewer and picture follow it, and
// the word at $080D is the address just past them.
std::span<const std::uint8_t> PackedProgramCode();

// The whole file: load address $0801, the code, the packed picture.
std::vector<std::uint8_t> EncodePackedExecutable(const IfliImageBytes& image);

}  // namespace duoframe
