// Reads a D64 disk image back with every link and the BAM checked; the
// tests hold the disks the programs write against it.
#include "disk_reader.h"

#include <array>

namespace duoframe {
namespace {

constexpr std::uint8_t kPadding = 0xA0;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kEntriesPerBlock = 8;
// Each track has a free count followed by three bytes of sector bits. Tracks count from 1, so the
// first four bytes of the block are left for other fields.
constexpr std::size_t kBamEntries = 4;
constexpr std::size_t kDiskNameOffset = 0x90;

struct Block {
  int track = 0;
  int sector = 0;
};

// The track is tested first, so SectorsOnTrack is asked only about tracks that exist.
bool Valid(Block b) {
  return b.track >= 1 && b.track <= kDiskTracks && b.sector >= 0 &&
         b.sector < SectorsOnTrack(b.track);
}

// Strips padding from the end only; a padding byte inside the name stays.
std::string GetName(const std::uint8_t* in) {
  std::string name(in, in + kDiskNameLength);
  while (!name.empty() && static_cast<std::uint8_t>(name.back()) == kPadding) name.pop_back();
  return name;
}

std::string BlockName(Block b) {
  return std::to_string(b.track) + "/" + std::to_string(b.sector);
}

}  // namespace

bool ReadDiskImage(std::span<const std::uint8_t> image, DiskContents& contents,
                   std::string& error) {
  // The exact size is required first, because the block reads below do not check bounds again.
  if (image.size() != kDiskImageSize) {
    error = "not a D64 disk image: " + std::to_string(image.size()) + " bytes, not " +
            std::to_string(kDiskImageSize);
    return false;
  }
  auto at = [&](Block b) { return image.data() + BlockOffset(b.track, b.sector); };
  // One mark per block, set while the chains are followed and compared with the BAM at the end.
  std::array<bool, kDiskBlocks> used{};
  // Marks a block of a chain; fails on a link off the disk or a block met twice.
  auto take = [&](Block b, const std::string& what) {
    if (!Valid(b)) {
      error = what + " links to " + BlockName(b) + ", which is not on the disk";
      return false;
    }
    bool& mark = used[BlockOffset(b.track, b.sector) / kDiskBlockSize];
    if (mark) {
      error = what + " uses block " + BlockName(b) + ", which is already in use";
      return false;
    }
    mark = true;
    return true;
  };

  // Filled in place of contents, which a failed read therefore leaves unchanged.
  DiskContents read;
  const std::uint8_t* bam = at({kDirectoryTrack, 0});
  // Marked before any chain is followed, so a link back to this block is reported as already in
  // use.
  take({kDirectoryTrack, 0}, "the BAM");
  read.name = GetName(bam + kDiskNameOffset);
  std::vector<const std::uint8_t*> entries;
  // The first two bytes of a block link to the next one. A loop in the chain ends with an error,
  // since take refuses a block it has met.
  for (Block b{bam[0], bam[1]};;) {
    if (!take(b, "the directory")) return false;
    const std::uint8_t* block = at(b);
    for (std::size_t e = 0; e < kEntriesPerBlock; ++e) entries.push_back(block + kEntrySize * e);
    if (block[0] == 0) break;
    b = {block[0], block[1]};
  }
  for (const std::uint8_t* entry : entries) {
    // Blocks of a deleted file are not followed, so the BAM must show them as free.
    if (entry[2] == 0) continue;  // empty or deleted
    DiskEntry file;
    file.name = GetName(entry + 5);
    file.type = entry[2];
    // Low byte first: 1 and 1 mean 257 blocks.
    file.blocks = entry[30] | entry[31] << 8;
    int chainLength = 0;
    for (Block b{entry[3], entry[4]};;) {
      if (!take(b, "file " + file.name)) return false;
      ++chainLength;
      const std::uint8_t* block = at(b);
      if (block[0] != 0) {
        file.bytes.insert(file.bytes.end(), block + 2, block + kDiskBlockSize);
        b = {block[0], block[1]};
        continue;
      }
      // In the last block the second byte is the position of the last byte used. 1 means no data,
      // 5 means the four bytes 2 to 5, and 0 would put the end before the start.
      if (block[1] < 1) {
        error = "file " + file.name + " ends in block " + BlockName(b) + " with no length";
        return false;
      }
      file.bytes.insert(file.bytes.end(), block + 2, block + block[1] + 1);
      break;
    }
    if (chainLength != file.blocks) {
      error = "file " + file.name + " has " + std::to_string(chainLength) +
              " blocks, its directory entry says " + std::to_string(file.blocks);
      return false;
    }
    read.files.push_back(std::move(file));
  }
  for (int track = 1; track <= kDiskTracks; ++track) {
    const std::uint8_t* entry = bam + kBamEntries * static_cast<std::size_t>(track);
    int free = 0;
    // All 24 bits are read, also those beyond the track's last sector, which must be clear.
    for (int s = 0; s < 24; ++s) {
      // The lowest bit comes first: sector 10 is bit 2 of entry[2].
      const bool isFree = (entry[1 + s / 8] >> (s % 8) & 1) != 0;
      if (s >= SectorsOnTrack(track)) {
        if (isFree) {
          error = "the BAM frees sector " + std::to_string(s) + " of track " +
                  std::to_string(track) + ", which has no such sector";
          return false;
        }
        continue;
      }
      free += isFree ? 1 : 0;
      // Equal means a contradiction: free but in use, or marked used though no chain reached it.
      if (isFree == used[BlockOffset(track, s) / kDiskBlockSize]) {
        error = "the BAM marks block " + BlockName({track, s}) + (isFree ? " free" : " used") +
                ", but it is " + (isFree ? "in use" : "not in use");
        return false;
      }
    }
    if (free != entry[0]) {
      error = "the BAM counts " + std::to_string(entry[0]) + " free blocks on track " +
              std::to_string(track) + ", its bits " + std::to_string(free);
      return false;
    }
  }
  contents = std::move(read);
  return true;
}

}  // namespace duoframe
