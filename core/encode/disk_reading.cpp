// Reading a D64 disk image's directory and files (the layout is described
// in disk_image.cpp).
#include <algorithm>
#include <cctype>
#include <memory>

#include "duoframe/disk_reading.h"
#include "duoframe/ifli_file_reading.h"

namespace duoframe {
namespace {

constexpr std::uint8_t kPadding = 0xA0;
constexpr std::size_t kDiskNameOffset = 0x90;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kDataPerBlock = 254;
// One error byte per block follows the blocks, so block offsets are the same in both sizes.
constexpr std::size_t kWithErrorBytes = kDiskImageSize + kDiskBlocks;  // 175,531

// The track is tested first, so SectorsOnTrack is asked only about tracks 1 to 35. Link bytes come
// straight from the disk and can hold any value from 0 to 255.
bool ValidBlock(int track, int sector) {
  return track >= 1 && track <= kDiskTracks && sector >= 0 && sector < SectorsOnTrack(track);
}

// Gives a valid block its index, 0 to 682, in FollowChain's table of visited blocks.
int BlockNumber(int track, int sector) {
  return static_cast<int>(BlockOffset(track, sector) / kDiskBlockSize);
}

// A name as the directory holds it: up to 16 bytes, padded with $A0.
std::string NameAt(std::span<const std::uint8_t> bytes) {
  std::string name;
  // Needs at least 16 bytes. Bytes outside printable ASCII become '?', and ReadDiskFile compares
  // names in this converted form.
  for (const std::uint8_t b : bytes.first(kDiskNameLength)) {
    if (b == kPadding) break;
    name += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?';
  }
  return name;
}

// Follows the chain from (track, sector), calling `block` with each block's
// bytes; refuses a chain that leaves the disk or loops.
template <typename Visit>
bool FollowChain(std::span<const std::uint8_t> disk, int track, int sector, const char* what,
                 std::string& error, Visit block) {
  // One flag per block bounds the walk: after at most 683 blocks the chain has ended or met a
  // block again.
  std::vector<std::uint8_t> seen(kDiskBlocks, 0);
  // Track 0 ends a chain. A chain that starts with track 0 visits nothing and still succeeds.
  while (track != 0) {
    if (!ValidBlock(track, sector)) {
      error = std::string(what) + " leaves the disk at track " + std::to_string(track) + " sector " +
              std::to_string(sector);
      return false;
    }
    const int number = BlockNumber(track, sector);
    if (seen[number] != 0) {
      error = std::string(what) + " runs in a loop at track " + std::to_string(track) + " sector " +
              std::to_string(sector);
      return false;
    }
    seen[number] = 1;
    const std::span<const std::uint8_t> bytes = disk.subspan(BlockOffset(track, sector), kDiskBlockSize);
    // The visitor runs before the rest of the chain is checked, so callers collect into a local
    // and hand it over only when the whole chain succeeds.
    block(bytes);
    track = bytes[0];
    sector = bytes[1];
  }
  return true;
}

}  // namespace

bool ReadDiskDirectory(std::span<const std::uint8_t> disk, DiskDirectory& directory,
                       std::string& error) {
  // The size check comes before any block is read, as it keeps the offsets of valid blocks inside
  // `disk`. ReadDiskFile does not repeat it and relies on an image that passed here.
  if (disk.size() != kDiskImageSize && disk.size() != kWithErrorBytes) {
    error = "not a D64 disk image: " + std::to_string(disk.size()) + " bytes, not " +
            std::to_string(kDiskImageSize);
    return false;
  }
  const std::span<const std::uint8_t> bam = disk.subspan(BlockOffset(kDirectoryTrack, 0), kDiskBlockSize);
  DiskDirectory read;
  read.name = NameAt(bam.subspan(kDiskNameOffset));
  const bool chained = FollowChain(disk, bam[0], bam[1], "the directory", error, [&](auto block) {
    // Eight entries of 32 bytes fill a block. Bytes 0 and 1 of the first one are the block's own
    // link, so the fields used start at byte 2.
    for (std::size_t at = 0; at + kEntrySize <= kDiskBlockSize; at += kEntrySize) {
      const auto entry = block.subspan(at, kEntrySize);
      // Only the low three bits decide: $82 gives 2 and is kept, $80 gives 0 and is skipped.
      if ((entry[2] & 0x07) == 0) continue;  // deleted or never used
      // The block count is stored low byte first: $85 $02 is 133 + 512 = 645.
      read.files.push_back({NameAt(entry.subspan(5)), entry[2], entry[30] | entry[31] << 8, entry[3],
                            entry[4]});
    }
  });
  if (!chained) return false;
  directory = std::move(read);
  return true;
}

bool ReadDiskFile(std::span<const std::uint8_t> disk, const DiskDirectory& directory,
                  std::string_view name, std::vector<std::uint8_t>& bytes, std::string& error) {
  // With repeated names, the first in directory order is taken.
  const auto entry = std::find_if(directory.files.begin(), directory.files.end(),
                                  [&](const DiskDirectoryEntry& e) { return e.name == name; });
  if (entry == directory.files.end()) {
    error = "no file \"" + std::string(name) + "\" on the disk";
    return false;
  }
  std::vector<std::uint8_t> read;
  const bool chained = FollowChain(disk, entry->track, entry->sector, "the file's chain", error, [&](auto block) {
    // The last block says how far it is used: bytes 2..block[1].
    const std::size_t used = block[0] != 0 ? kDataPerBlock : (block[1] >= 2 ? block[1] - 1u : 0u);
    read.insert(read.end(), block.begin() + 2, block.begin() + 2 + static_cast<std::ptrdiff_t>(used));
  });
  if (!chained) {
    error = "\"" + entry->name + "\": " + error;
    return false;
  }
  bytes = std::move(read);
  return true;
}

std::vector<DiskPicture> DiskPictures(std::span<const std::uint8_t> disk, const DiskDirectory& directory) {
  std::vector<DiskPicture> pictures;
  auto image = std::make_unique<IfliImageBytes>();
  for (const DiskDirectoryEntry& entry : directory.files) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    OutputFormat form{};
    // The empty name has no extension, so the content decides the form. A file that fails to read
    // or decode is left out and its error dropped.
    if (ReadDiskFile(disk, directory, entry.name, bytes, error) &&
        DecodeIfliPicture(bytes, "", *image, form, error)) {
      pictures.push_back({entry.name, form});
    }
  }
  return pictures;
}

bool SplitDiskPath(std::string_view path, std::string& diskPath, std::string& name) {
  // Tries each colon in turn, so a drive letter does no harm: in "C:\A.d64:SUNSET" the colon at 1
  // is passed over and the one at 8 splits. Later colons stay in the file's name.
  for (std::size_t at = path.find(':'); at != std::string_view::npos; at = path.find(':', at + 1)) {
    // With fewer than four characters before the colon, `at - 4` would wrap around.
    if (at < 4) continue;
    std::string extension(path.substr(at - 4, 4));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".d64") continue;
    diskPath = std::string(path.substr(0, at));
    name = std::string(path.substr(at + 1));
    return true;
  }
  return false;
}

}  // namespace duoframe
