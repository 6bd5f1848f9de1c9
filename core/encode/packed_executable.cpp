// The packed program: the start and the unpacker of packed_viewer.asm, then
// the viewer and the picture packed into the blocks the unpacker fills.
#include "duoframe/packed_executable.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <utility>

#include "duoframe/lz_pack.h"
#include "duoframe/packable_image.h"

namespace duoframe {
namespace {

constexpr std::uint8_t kPackedViewerBytes[] = {
#include "packed_viewer_bytes.inc"
};

// The two bytes at $080D that tell the unpacker where the packed data ends.
// As assembled, they hold the address of the viewer's part: its address
// (a word), then its code, packed with the picture.
constexpr std::size_t kPackedEndOffset = kPackedEndPointer - kLoadAddress;

std::uint16_t WordAt(std::size_t offset) {
  return static_cast<std::uint16_t>(kPackedViewerBytes[offset] | kPackedViewerBytes[offset + 1] << 8);
}

// The viewer, packed as the first block; the code before it is stored.
PackBlock ViewerBlock() {
  const std::size_t at = WordAt(kPackedEndOffset) - kLoadAddress;
  return {WordAt(at), std::span(kPackedViewerBytes).subspan(at + 2)};
}

// The viewer's block starts with the tune's part (packed_viewer.asm,
// `music`): JMP init, JMP play, the song, 256 less each machine's step.
constexpr std::size_t kMusicInit = 1, kMusicPlay = 4, kMusicSong = 6, kMusicSteps = 7;
// The two table pages the viewer builds behind its code.
constexpr std::size_t kPage = 0x100;
constexpr std::size_t kViewerTables = 2 * kPage;

// Where the unpacker puts the image, in the order it fills the blocks:
// frame B in the VIC-II bank at $C000, frame A in the bank at $4000, the
// colour cells below the viewer's copy to colour RAM. Frame B first: its
// source lies highest in the packed data, which is read from the top.
struct ImageBlock {
  std::size_t imageOffset;
  std::size_t length;
  std::uint16_t address;
};
constexpr ImageBlock kImageBlocks[] = {
    {kIfliFrameSize, kIfliFrameSize, kFrameBBank},
    {0, kIfliFrameSize, kFrameABank},
    {kIfliColorRamStart, kCellCount, kPackedColorCells},
};

// The unpacker's time for a stream, in cycles, from what the stream holds:
// fitted to packed_viewer.asm's unpacker run on a 6502 model, never below
// its time and at most 49,000 cycles above on the programs of 36 photos and
// 6 random fields, each packed with matches counted 0, 3, 6, 10 and 24 bits
// dearer (refit when the unpacker changes).
std::uint64_t UnpackCycles(const UnpackTally& t) {
  return 17 * t.bits + 26 * t.literalRuns + 18 * t.literalBytes + 137 * t.newMatches + 99 * t.recentMatches +
         16 * t.matchBytes + 47'000;
}

// What a C64 user waits for is the load and the unpacking together. A stock
// 1541 loads about 2.6 s a kilobyte: a byte costs as long as 2,500 cycles
// of unpacking, a bit about 310, while a match costs the unpacker 100-140
// cycles besides its bits. So the parse counts a match one bit dearer. A
// packing that would unpack slower than kSlowUnpack (data with many short
// matches, such as a few byte values at random) is packed again with dearer
// matches, the first within that time kept, else the one with the least
// load and unpack time: with a fast loader the unpacking is most of the
// wait. The last penalty keeps such data mostly in stored runs, which
// unpack fastest, 18 cycles a byte.
constexpr std::uint64_t kLoadCyclesPerByte = 2'500;
constexpr std::uint64_t kSlowUnpack = 3'000'000;  // cycles: 3 s on PAL
constexpr int kMatchPenalties[] = {1, 4, 8, 24};

}  // namespace

PackedProgramLayout PackedLayout() {
  PackedProgramLayout layout{kLoadAddress, static_cast<std::uint16_t>(kLoadAddress + kPackedEndOffset), {}};
  for (const ImageBlock& b : kImageBlocks) layout.blocks.push_back({b.imageOffset, b.length, b.address});
  return layout;
}

std::span<const std::uint8_t> PackedProgramCode() {
  return std::span(kPackedViewerBytes).first(WordAt(kPackedEndOffset) - kLoadAddress);
}

std::vector<MemoryRange> PackedProgramMemory() {
  const PackBlock viewer = ViewerBlock();
  const std::size_t viewerEnd = ((viewer.address + viewer.bytes.size() + 0xFF) & ~std::size_t{0xFF}) + kViewerTables;
  // The stored code, and a page of the packed data behind it: a tune, the
  // last block, is read from there, and a tune that packs to a little more
  // than itself must not reach those bytes before they are read.
  std::vector<MemoryRange> used = {
      {kLoadAddress, static_cast<std::uint16_t>(kLoadAddress + PackedProgramCode().size() + kPage - 1)},
      {viewer.address, static_cast<std::uint16_t>(viewerEnd - 1)}};
  for (const ImageBlock& b : kImageBlocks) {
    used.push_back({b.address, static_cast<std::uint16_t>(b.address + b.length - 1)});
  }
  std::sort(used.begin(), used.end(), [](const MemoryRange& l, const MemoryRange& r) { return l.first < r.first; });
  return used;
}

std::vector<std::uint8_t> EncodePackedExecutable(const IfliImageBytes& shownImage, const PackedTune* tune) {
  const IfliImageBytes image = PackableImage(shownImage);
  const std::span<const std::uint8_t> plain = PackedProgramCode();
  std::vector<PackBlock> blocks = {ViewerBlock()};
  std::vector<std::uint8_t> viewerWithTune;
  if (tune != nullptr) {
    viewerWithTune.assign(blocks.front().bytes.begin(), blocks.front().bytes.end());
    const auto put = [&viewerWithTune](std::size_t at, std::uint16_t word) {
      viewerWithTune[at] = static_cast<std::uint8_t>(word & 0xFF);
      viewerWithTune[at + 1] = static_cast<std::uint8_t>(word >> 8);
    };
    put(kMusicInit, tune->init);
    put(kMusicPlay, tune->play);
    viewerWithTune[kMusicSong] = tune->song;
    for (std::size_t m = 0; m < tune->steps.size(); ++m) {
      viewerWithTune[kMusicSteps + m] = static_cast<std::uint8_t>(256 - tune->steps[m]);
    }
    blocks.front().bytes = viewerWithTune;
  }
  for (const ImageBlock& b : kImageBlocks) {
    blocks.push_back({b.address, std::span<const std::uint8_t>(image).subspan(b.imageOffset, b.length)});
  }
  if (tune != nullptr) blocks.push_back({tune->address, tune->bytes});
  const std::size_t packedAddress = kLoadAddress + plain.size();
  std::vector<std::uint8_t> packed;
  std::uint64_t bestTime = 0;
  for (const int penalty : kMatchPenalties) {
    std::vector<std::uint8_t> candidate = PackBlocks(blocks, penalty);
    // The unpacking as the C64 does it: the picture must come out whole and
    // no write may reach packed data not read yet.
    auto memory = std::make_unique<std::array<std::uint8_t, 0x10000>>();
    std::string error;
    UnpackTally tally;
    bool whole = UnpackBlocks(candidate, static_cast<std::uint16_t>(packedAddress), *memory, error, &tally);
    const std::span<const std::uint8_t> viewer = blocks.front().bytes;
    whole = whole && std::equal(viewer.begin(), viewer.end(), memory->begin() + blocks.front().address);
    for (const ImageBlock& b : kImageBlocks) {
      whole = whole && std::equal(image.begin() + static_cast<std::ptrdiff_t>(b.imageOffset),
                                  image.begin() + static_cast<std::ptrdiff_t>(b.imageOffset + b.length),
                                  memory->begin() + b.address);
    }
    if (tune != nullptr) {
      whole = whole && std::equal(tune->bytes.begin(), tune->bytes.end(), memory->begin() + tune->address);
    }
    if (!whole) throw std::logic_error("the packed program does not unpack its picture: " + error);
    const std::uint64_t unpack = UnpackCycles(tally);
    const std::uint64_t time = unpack + kLoadCyclesPerByte * candidate.size();
    if (packed.empty() || time < bestTime || unpack <= kSlowUnpack) {
      packed = std::move(candidate);
      bestTime = time;
    }
    if (unpack <= kSlowUnpack) break;
  }
  const std::size_t end = packedAddress + packed.size();
  std::vector<std::uint8_t> file(2 + plain.size() + packed.size());
  file[0] = kLoadAddress & 0xFF;
  file[1] = kLoadAddress >> 8;
  std::copy(plain.begin(), plain.end(), file.begin() + 2);
  file[2 + kPackedEndOffset] = static_cast<std::uint8_t>(end & 0xFF);
  file[2 + kPackedEndOffset + 1] = static_cast<std::uint8_t>(end >> 8);
  std::copy(packed.begin(), packed.end(), file.begin() + 2 + static_cast<std::ptrdiff_t>(plain.size()));
  return file;
}

}  // namespace duoframe
