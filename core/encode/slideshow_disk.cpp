#include "duoframe/slideshow_disk.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>

#include "duoframe/disk_image.h"
#include "duoframe/packed_executable.h"
#include "duoframe/packed_music.h"

namespace duoframe {
namespace {

constexpr std::uint8_t kSlideshowBytes[] = {
#include "slideshow_viewer_bytes.inc"
};

// The assembled part: its address (a word), then the code for there, which
// starts with JMP init, JMP frame, and the numbers the writer sets: the
// picture's number, the number of pictures, whether they are timed, the
// frames each is shown, a JMP to the programs' start, the names' lengths;
// the names follow at the next page, 16 bytes each.
constexpr std::size_t kFrameEntry = 3, kThisPicture = 6, kPictures = 7, kTimed = 8, kShowFrames = 9,
                      kStart = 12, kLengths = 14, kTracks = 30, kSectors = 46, kNameSize = 16;

// Where each file starts on the disk: its directory entry's track and
// sector, in the order of the directory.
std::vector<std::pair<std::uint8_t, std::uint8_t>> FirstBlocks(const std::vector<std::uint8_t>& disk) {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> first;
  int track = kDirectoryTrack, sector = 1;
  for (int blocks = 0; track != 0 && blocks < SectorsOnTrack(kDirectoryTrack); ++blocks) {
    const std::uint8_t* block = disk.data() + BlockOffset(track, sector);
    for (std::size_t entry = 0; entry < kDiskBlockSize; entry += 32) {
      if (block[entry + 2] != 0) first.emplace_back(block[entry + 3], block[entry + 4]);
    }
    track = block[0];
    sector = block[1];
  }
  return first;
}

std::uint16_t PartAddress() {
  return static_cast<std::uint16_t>(kSlideshowBytes[0] | kSlideshowBytes[1] << 8);
}

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned word) {
  bytes[at] = static_cast<std::uint8_t>(word & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(word >> 8 & 0xFF);
}

// The address the packed program's BASIC line starts (10 SYS2063).
unsigned ProgramStart() {
  const std::span<const std::uint8_t> code = PackedProgramCode();
  unsigned start = 0;
  for (std::size_t i = 5; i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i) start = start * 10 + (code[i] - '0');
  return start;
}

}  // namespace

bool BuildSlideshowDisk(std::string_view diskName, const std::vector<std::string>& names,
                        const std::vector<IfliImageBytes>& images, int showSeconds, std::vector<std::uint8_t>& disk,
                        std::string& error) {
  if (images.empty() || images.size() != names.size()) {
    error = "a slideshow needs at least one picture";
    return false;
  }
  if (images.size() > kSlideshowMaxPictures) {
    error = "a slideshow holds at most " + std::to_string(kSlideshowMaxPictures) + " pictures, not " +
            std::to_string(images.size());
    return false;
  }
  if (showSeconds < 0 || showSeconds > kSlideshowMaxSeconds) {
    error = "a picture is shown for 0 to " + std::to_string(kSlideshowMaxSeconds) + " seconds, not " +
            std::to_string(showSeconds);
    return false;
  }
  const std::uint16_t address = PartAddress();
  const std::span<const std::uint8_t> code = std::span(kSlideshowBytes).subspan(2);
  for (const MemoryRange& r : PackedProgramMemory()) {
    if (address <= r.last && address + code.size() - 1 >= r.first) {
      throw std::logic_error("the slideshow's part lies in memory the packed program needs");
    }
  }
  // The frame entry is called about 50 times a second on every C64.
  PackedTune part;
  part.address = address;
  part.init = address;
  part.play = static_cast<std::uint16_t>(address + kFrameEntry);
  if (!PlaySteps(PalFramesPerSecond(), part.steps)) throw std::logic_error("no steps for 50 calls a second");
  std::vector<std::uint8_t> bytes(code.begin(), code.end());
  bytes[kPictures] = static_cast<std::uint8_t>(images.size());
  bytes[kTimed] = showSeconds > 0 ? 1 : 0;
  PutWord(bytes, kShowFrames, static_cast<unsigned>(std::lround(showSeconds * PalFramesPerSecond())));
  PutWord(bytes, kStart, ProgramStart());
  const std::size_t namesAt = ((address + kLengths + kSlideshowMaxPictures + 0xFF) & ~std::size_t{0xFF}) - address;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t length = std::min(names[i].size(), kNameSize);
    bytes[kLengths + i] = static_cast<std::uint8_t>(length);
    std::copy_n(names[i].begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(namesAt + i * kNameSize));
  }
  // The programs name each other's first blocks, which move when a program
  // grows by a block: laid out again until they stay (at once, mostly).
  std::vector<std::uint8_t> image;
  for (int round = 0; round < 8; ++round) {
    std::vector<DiskFile> files;
    for (std::size_t i = 0; i < images.size(); ++i) {
      bytes[kThisPicture] = static_cast<std::uint8_t>(i);
      part.bytes = bytes;
      files.push_back({names[i], EncodePackedExecutable(images[i], &part)});
    }
    if (!BuildDiskImage(diskName, files, image, error)) return false;
    const auto first = FirstBlocks(image);
    bool same = true;
    for (std::size_t i = 0; i < first.size() && i < images.size(); ++i) {
      same = same && bytes[kTracks + i] == first[i].first && bytes[kSectors + i] == first[i].second;
      bytes[kTracks + i] = first[i].first;
      bytes[kSectors + i] = first[i].second;
    }
    if (same) {
      disk = std::move(image);
      return true;
    }
  }
  throw std::logic_error("the slideshow's programs do not settle on the disk");
}

}  // namespace duoframe
