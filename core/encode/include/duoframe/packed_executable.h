#pragma once
// The packed C64 program: loads at $0801, starts with RUN, unpacks the
// picture and shows it on any C64: PAL (6569), NTSC (6567R8), old NTSC
// (6567R56A) and Drean (6572). Its viewer finds out which VIC-II it runs on
// and times the FLI loop for that machine's raster line (packed_viewer.asm).
// The picture is first written as PackableImage (packable_image.h) makes it,
// the same frames in bytes that repeat more, then packed with PackBlocks
// (lz_pack.h). RUN/STOP+RESTORE returns to BASIC, its pointers as RUN left
// them.
//
//   std::vector<std::uint8_t> program = EncodePackedExecutable(image);
//
// The program shows the same two frames as the 34,561-byte executable
// (ifli_files.h) does on a PAL C64, and is usually less than half its size.

#include <array>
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

// A tune the program plays while it shows the picture (packed_music.h
// makes one from a SID file): its bytes are packed with the picture and
// unpacked last. The viewer calls init once (A = song) before the first
// frame, then adds steps[machine] to a phase after each frame it shows and
// calls play when the phase passes 256.
struct PackedTune {
  std::uint16_t address = 0;
  std::span<const std::uint8_t> bytes;
  std::uint16_t init = 0, play = 0;
  std::uint8_t song = 0;
  std::array<int, 4> steps{};  // 1..256: PAL, old NTSC, NTSC, Drean
};

// The memory the program needs, from the BASIC line to the frames, in
// ascending order: a tune must lie and write elsewhere.
struct MemoryRange {
  std::uint16_t first, last;
};
std::vector<MemoryRange> PackedProgramMemory();

// The whole file: load address $0801, the code, the packed picture (and
// the tune, if one is given).
std::vector<std::uint8_t> EncodePackedExecutable(const IfliImageBytes& image, const PackedTune* tune = nullptr);

}  // namespace duoframe
