#pragma once
// The LZ packing of the packed C64 program: blocks of C64 memory packed into
// one stream that the 6502 unpacker (packed_viewer.asm) reads from its end
// downwards while it writes each block from its top address down. Reading
// and writing downwards lets the stream lie where it was loaded, below the
// places it fills, with no move first.
//
//   std::vector<PackBlock> blocks = {{0xC000, frameB}, {0x4000, frameA}};
//   std::vector<std::uint8_t> stream = PackBlocks(blocks);
//   std::array<std::uint8_t, 0x10000> memory{};   // stream placed at `at`
//   if (!UnpackBlocks(stream, at, memory, error)) ...
//
// The stream, in the order the unpacker reads it (the stored bytes are that
// order reversed). Bits come MSB first from bit bytes that are taken from the
// stream when the previous one is used up; whole bytes are read as they come.
// A number n >= 1 is an interlaced Elias gamma code: for each bit of n below
// its leading one, from the top, a 0 and the bit; then a 1.
//
//   block start   two bytes, high then low: the block's top address (its
//                 first byte written); a high byte 0 ends the stream
//   after a match or a block start:
//     0 ...       a match with a new offset (below)
//     10 n        n literal bytes follow (a stored run)
//     11 r m      a match of m bytes at recent offset r
//   after literal bytes:
//     0 m         a match of m bytes at recent offset 0
//     10 ...      a match with a new offset
//     11 r m      a match of m bytes at recent offset r
//   r             five bits, 0-31: the number of a recent offset
//   new offset    h, a byte l, m: offset o = (h - 1) * 256 + l + 1 copies
//                 m + 1 bytes from o bytes above; h = 257 ends the block
//                 instead (no l and m: the next block start follows)
//
// The recent offsets are the last 32 offsets put in front, the latest as
// number 0: each new offset goes in front, and so does a recent offset other
// than number 0 when a match uses it (its old place stays in the list).
//
// A match copies byte by byte downwards from `write address + o` (modulo
// 65,536), so it may repeat its own last bytes (a run) and may read any
// block written before. Packing is deterministic and parses for the fewest
// bits (a shortest path over the positions); data that does not pack is
// kept in stored runs, a few bits a run.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace duoframe {

struct PackBlock {
  std::uint16_t address;  // where bytes[0] goes
  std::span<const std::uint8_t> bytes;  // 1..65,535 bytes, within $0100-$FFFF
};

// Packs the blocks, written in the order given. The parse counts each match
// `matchPenalty` bits dearer than it is: each match costs the 6502 unpacker
// 100-150 cycles besides its bytes, so a larger penalty unpacks faster and
// packs a little larger (nature photos, 0 -> 6: 23 % faster, 6 % larger).
std::vector<std::uint8_t> PackBlocks(std::span<const PackBlock> blocks, int matchPenalty = 3);

// Unpacks `stream`, which lies at `streamAddress` in `memory`, as the 6502
// unpacker does. Fails with `error` on a damaged stream, and when a write
// would reach stream bytes not read yet (packed data placed too high).
// With `tally`, also counts what the stream holds, for an estimate of the
// 6502 unpacker's time.
struct UnpackTally {
  std::uint64_t bits = 0;  // bits read from bit bytes
  std::uint64_t literalRuns = 0, literalBytes = 0;
  std::uint64_t newMatches = 0, recentMatches = 0, matchBytes = 0;
};
bool UnpackBlocks(std::span<const std::uint8_t> stream, std::uint16_t streamAddress,
                  std::array<std::uint8_t, 0x10000>& memory, std::string& error,
                  UnpackTally* tally = nullptr);

}  // namespace duoframe
