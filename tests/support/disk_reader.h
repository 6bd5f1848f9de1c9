#pragma once
// Reads a D64 disk image and checks it whole: the directory chain and every
// file chain stay on the disk and never meet or loop, each file's block
// count matches its chain, and the BAM marks exactly the blocks in use (and
// its per-track counts match its bits). Fails with `error` saying what is
// wrong.
//
//   DiskContents contents;
//   ASSERT_TRUE(ReadDiskImage(disk, contents, error)) << error;

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "duoframe/disk_image.h"

namespace duoframe {

struct DiskEntry {
  std::string name;       // padding removed
  std::uint8_t type = 0;  // 0x82: a closed program file
  int blocks = 0;         // as the directory says
  std::vector<std::uint8_t> bytes;
};

struct DiskContents {
  std::string name;
  std::vector<DiskEntry> files;
};

bool ReadDiskImage(std::span<const std::uint8_t> image, DiskContents& contents, std::string& error);

}  // namespace duoframe
