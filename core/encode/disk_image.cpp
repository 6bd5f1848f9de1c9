// D64 disk images: laying files out as the 1541 drive does.
//
// Block 18/0 (the BAM):
//   0-1    18, 1: the first directory block
//   2      'A', the DOS version
//   4-143  per track 1..35: free blocks, then three bytes of bits, one a
//          sector (bit set: free), sector 0 in bit 0 of the first byte
//   144    disk name, 16 bytes padded with $A0; $A0 $A0; ID; $A0; "2A";
//          $A0 up to byte 170
// Directory blocks (18/1, then every third sector): eight entries of 32
// bytes; bytes 0-1 of the block link to the next (0, $FF in the last).
// Entry: 2 type ($82 closed PRG), 3-4 first block, 5-20 name padded with
// $A0, 30-31 size in blocks. File blocks: bytes 0-1 the next block, or 0 and
// the index of the last byte used in the last block.
#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <utility>

#include "duoframe/disk_image.h"

namespace duoframe {
namespace {

constexpr std::uint8_t kPadding = 0xA0;
constexpr std::uint8_t kProgramType = 0x82;
constexpr std::size_t kDataPerBlock = 254;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kEntriesPerBlock = 8;
constexpr std::size_t kBamEntries = 4;
constexpr std::size_t kDiskNameOffset = 0x90;
constexpr int kFileInterleave = 10;
constexpr int kDirectoryInterleave = 3;

struct Block {
  int track = 0;
  int sector = 0;
};

// Which blocks are taken while a disk is laid out.
class Allocation {
 public:
  Allocation() { Take({kDirectoryTrack, 0}); }
  bool Taken(Block b) const { return used_[Index(b)]; }
  void Take(Block b) { used_[Index(b)] = true; }
  int FreeOn(int track) const {
    int free = 0;
    for (int s = 0; s < SectorsOnTrack(track); ++s) free += Taken({track, s}) ? 0 : 1;
    return free;
  }
  // The first free block on `track` from sector `from` on, wrapping round.
  bool FreeFrom(int track, int from, Block& block) const {
    const int n = SectorsOnTrack(track);
    for (int i = 0; i < n; ++i) {
      const Block candidate{track, (from + i) % n};
      if (!Taken(candidate)) {
        block = candidate;
        return true;
      }
    }
    return false;
  }

 private:
  static std::size_t Index(Block b) { return BlockOffset(b.track, b.sector) / kDiskBlockSize; }
  std::array<bool, kDiskBlocks> used_{};
};

// Like the 1541: a file starts on the free track nearest the directory, goes
// on ten sectors further on its track, and then away from the directory; at
// the edge of the disk it turns to the other half.
bool FirstFileBlock(const Allocation& allocation, Block& block) {
  for (int distance = 1; distance < kDiskTracks; ++distance) {
    for (const int track : {kDirectoryTrack - distance, kDirectoryTrack + distance}) {
      if (track >= 1 && track <= kDiskTracks && allocation.FreeFrom(track, 0, block)) return true;
    }
  }
  return false;
}

bool NextFileBlock(const Allocation& allocation, Block previous, Block& block) {
  const int n = SectorsOnTrack(previous.track);
  if (allocation.FreeFrom(previous.track, (previous.sector + kFileInterleave) % n, block))
    return true;
  const int step = previous.track < kDirectoryTrack ? -1 : 1;
  for (int track = previous.track + step; track >= 1 && track <= kDiskTracks; track += step)
    if (track != kDirectoryTrack && allocation.FreeFrom(track, 0, block)) return true;
  return FirstFileBlock(allocation, block);
}

void PutName(std::uint8_t* out, std::string_view name) {
  std::fill_n(out, kDiskNameLength, kPadding);
  std::copy_n(name.begin(), std::min(name.size(), kDiskNameLength), out);
}

// The code point at `at` of UTF-8 text, moving `at` past it; a byte that
// does not start a well-formed sequence is taken alone, as Latin-1.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const int length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
  if (length > 1 && lead < 0xF5 && at + static_cast<std::size_t>(length) <= text.size()) {
    char32_t c = lead & (0x7F >> length);
    bool valid = true;
    for (int i = 1; i < length; ++i) {
      valid = valid && (byte(at + static_cast<std::size_t>(i)) & 0xC0) == 0x80;
      c = c << 6 | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && c >= smallest[length] && c < 0x110000) {
      at += static_cast<std::size_t>(length);
      return c;
    }
  }
  ++at;
  return lead;
}

// Directory blocks for `files` entries.
std::size_t DirectoryBlocks(std::size_t files) {
  return std::max<std::size_t>(1, (files + kEntriesPerBlock - 1) / kEntriesPerBlock);
}

constexpr char32_t kCombiningMarks = 0x300, kCombiningMarksEnd = 0x370;

// The letters of the Latin-1 and Latin Extended-A blocks (U+00C0-U+017F)
// without their accents, upper case; digits stand for the letters written
// with two: 1 AE, 2 TH, 3 SS, 4 IJ, 5 OE. `-` for the two signs among them.
constexpr std::string_view kBaseLetters =
    "AAAAAA1CEEEEIIIIDNOOOOO-OUUUUY23"
    "AAAAAA1CEEEEIIIIDNOOOOO-OUUUUY2Y"
    "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIII44JJKKKLLLLLLLLLL"
    "NNNNNNNNNOOOOOO55RRRRRRSSSSSSSSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";

// A character beyond ASCII as the letters a C64 name can hold: a Latin
// letter as its base letter(s), anything else as one `-`.
std::string_view BaseLetters(char32_t c) {
  constexpr char32_t kFirst = 0xC0;
  if (c < kFirst || c >= kFirst + kBaseLetters.size()) return "-";
  constexpr std::string_view kPairs[] = {"AE", "TH", "SS", "IJ", "OE"};
  const std::string_view letter = kBaseLetters.substr(c - kFirst, 1);
  return letter[0] >= '1' && letter[0] <= '5' ? kPairs[letter[0] - '1'] : letter;
}

}  // namespace

int SectorsOnTrack(int track) {
  if (track <= 17) return 21;
  if (track <= 24) return 19;
  if (track <= 30) return 18;
  return 17;
}

std::size_t BlockOffset(int track, int sector) {
  std::size_t blocks = 0;
  for (int t = 1; t < track; ++t) blocks += static_cast<std::size_t>(SectorsOnTrack(t));
  return (blocks + static_cast<std::size_t>(sector)) * kDiskBlockSize;
}

int BlocksForFile(std::size_t size) {
  return static_cast<int>(std::max<std::size_t>(1, (size + kDataPerBlock - 1) / kDataPerBlock));
}

std::string DiskSpaceError(std::span<const std::size_t> fileSizes) {
  int needed = 0;
  std::size_t fitting = 0;
  for (std::size_t i = 0; i < fileSizes.size(); ++i) {
    needed += BlocksForFile(fileSizes[i]);
    const auto directorySectors = static_cast<std::size_t>(SectorsOnTrack(kDirectoryTrack) - 1);
    if (fitting == i && needed <= kDiskFreeBlocks && DirectoryBlocks(i + 1) <= directorySectors) fitting = i + 1;
  }
  if (fitting == fileSizes.size()) return {};
  return std::to_string(fileSizes.size()) + " pictures need " + std::to_string(needed) +
         " blocks, a D64 disk holds " + std::to_string(kDiskFreeBlocks) + " (" + std::to_string(fitting) +
         " pictures)";
}

std::string DiskName(std::string_view text, std::string_view fallback) {
  std::string name;
  for (std::size_t at = 0; at < text.size() && name.size() < kDiskNameLength;) {
    const char32_t c = NextCodePoint(text, at);
    if (c >= kCombiningMarks && c < kCombiningMarksEnd) continue;  // accents of a letter before
    if (c < 0x80) {
      const auto u = static_cast<unsigned char>(c);
      if (std::isalnum(u)) {
        name += static_cast<char>(std::toupper(u));
      } else if (c == ' ' || c == '-' || c == '.' || c == '+') {
        name += static_cast<char>(c);
      } else {
        name += '-';
      }
    } else {
      name += BaseLetters(c);
    }
  }
  name.resize(std::min(name.size(), kDiskNameLength));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? std::string(fallback) : name;
}

std::vector<std::string> UniqueDiskNames(const std::vector<std::string>& names) {
  std::vector<std::string> unique;
  std::set<std::string> seen;
  for (const std::string& name : names) {
    std::string candidate = name.substr(0, kDiskNameLength);
    for (int n = 2; seen.count(candidate) != 0; ++n) {
      std::string suffix = std::to_string(n);
      suffix.insert(suffix.begin(), ' ');
      candidate = name.substr(0, kDiskNameLength - suffix.size());
      candidate += suffix;
    }
    seen.insert(candidate);
    unique.push_back(candidate);
  }
  return unique;
}

bool BuildDiskImage(std::string_view diskName, const std::vector<DiskFile>& files,
                    std::vector<std::uint8_t>& image, std::string& error) {
  std::vector<std::size_t> sizes;
  for (const DiskFile& file : files) sizes.push_back(file.bytes.size());
  if (std::string refusal = DiskSpaceError(sizes); !refusal.empty()) {
    error = std::move(refusal);
    return false;
  }
  const std::size_t directoryBlocks = DirectoryBlocks(files.size());

  std::vector<std::uint8_t> disk(kDiskImageSize, 0);
  auto at = [&](Block b) { return disk.data() + BlockOffset(b.track, b.sector); };
  Allocation allocation;

  // The directory blocks, linked.
  std::vector<Block> directory;
  for (Block b{kDirectoryTrack, 1}; directory.size() < directoryBlocks;) {
    allocation.FreeFrom(kDirectoryTrack, b.sector, b);
    allocation.Take(b);
    directory.push_back(b);
    b.sector = (b.sector + kDirectoryInterleave) % SectorsOnTrack(kDirectoryTrack);
  }
  for (std::size_t i = 0; i < directory.size(); ++i) {
    std::uint8_t* block = at(directory[i]);
    block[0] = i + 1 < directory.size() ? static_cast<std::uint8_t>(directory[i + 1].track) : 0;
    block[1] = i + 1 < directory.size() ? static_cast<std::uint8_t>(directory[i + 1].sector)
                                        : 0xFF;
  }

  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::vector<std::uint8_t>& bytes = files[f].bytes;
    const int count = BlocksForFile(bytes.size());
    std::vector<Block> chain;
    Block b;
    FirstFileBlock(allocation, b);
    for (int i = 0; i < count; ++i) {
      if (i > 0) NextFileBlock(allocation, chain.back(), b);
      allocation.Take(b);
      chain.push_back(b);
    }
    for (int i = 0; i < count; ++i) {
      std::uint8_t* block = at(chain[i]);
      const std::size_t start = static_cast<std::size_t>(i) * kDataPerBlock;
      const std::size_t length = std::min(kDataPerBlock, bytes.size() - std::min(start, bytes.size()));
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), length, block + 2);
      if (i + 1 < count) {
        block[0] = static_cast<std::uint8_t>(chain[i + 1].track);
        block[1] = static_cast<std::uint8_t>(chain[i + 1].sector);
      } else {
        block[0] = 0;
        block[1] = static_cast<std::uint8_t>(length + 1);
      }
    }
    std::uint8_t* entry = at(directory[f / kEntriesPerBlock]) + kEntrySize * (f % kEntriesPerBlock);
    entry[2] = kProgramType;
    entry[3] = static_cast<std::uint8_t>(chain.front().track);
    entry[4] = static_cast<std::uint8_t>(chain.front().sector);
    PutName(entry + 5, files[f].name);
    entry[30] = static_cast<std::uint8_t>(count & 0xFF);
    entry[31] = static_cast<std::uint8_t>(count >> 8);
  }

  std::uint8_t* bam = at({kDirectoryTrack, 0});
  bam[0] = kDirectoryTrack;
  bam[1] = 1;
  bam[2] = 'A';
  for (int track = 1; track <= kDiskTracks; ++track) {
    std::uint8_t* entry = bam + kBamEntries * static_cast<std::size_t>(track);
    entry[0] = static_cast<std::uint8_t>(allocation.FreeOn(track));
    for (int s = 0; s < SectorsOnTrack(track); ++s)
      if (!allocation.Taken({track, s})) entry[1 + s / 8] |= static_cast<std::uint8_t>(1 << (s % 8));
  }
  PutName(bam + kDiskNameOffset, diskName);
  const std::uint8_t tail[] = {kPadding, kPadding, 'D', 'F', kPadding, '2', 'A',
                               kPadding, kPadding, kPadding, kPadding};
  std::copy(std::begin(tail), std::end(tail), bam + kDiskNameOffset + kDiskNameLength);
  image = std::move(disk);
  return true;
}

}  // namespace duoframe
