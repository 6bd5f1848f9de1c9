#pragma once
// Reading a D64 disk image (the layout: disk_image.h): its name, its
// directory, the bytes of its files, and which files are IFLI pictures.
//
//   DiskDirectory directory;
//   if (!ReadDiskDirectory(disk, directory, error)) ...
//   std::vector<DiskPicture> pictures = DiskPictures(disk, directory);
//   if (!ReadDiskFile(disk, directory, "SUNSET", bytes, error)) ...
//
// The disk is never trusted: chains that leave the disk, loop or run
// longer than the disk are refused with a clear message.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "duoframe/disk_image.h"
#include "duoframe/output_formats.h"

namespace duoframe {

struct DiskDirectoryEntry {
  std::string name;       // as the directory shows it, padding removed
  std::uint8_t type = 0;  // 0x82: a closed program file
  int blocks = 0;         // as the directory says
  int track = 0, sector = 0;  // the file's first block
};

struct DiskDirectory {
  std::string name;
  std::vector<DiskDirectoryEntry> files;  // in directory order, deleted ones left out
};

// Reads the disk name and the directory. A D64 image is 174,848 bytes, or
// 175,531 with the error bytes after the blocks.
bool ReadDiskDirectory(std::span<const std::uint8_t> disk, DiskDirectory& directory,
                       std::string& error);

// The bytes of the file named `name` (exactly as the directory shows it).
bool ReadDiskFile(std::span<const std::uint8_t> disk, const DiskDirectory& directory,
                  std::string_view name, std::vector<std::uint8_t>& bytes, std::string& error);

// The files on the disk that are IFLI pictures Duoframe reads, with their form.
struct DiskPicture {
  std::string name;
  OutputFormat form = OutputFormat::kExecutable;
};
std::vector<DiskPicture> DiskPictures(std::span<const std::uint8_t> disk,
                                      const DiskDirectory& directory);

// A path that names a file on a disk, "DISK.d64:NAME" (the extension in any
// letter case): the disk's path and the file's name. False for any other path.
bool SplitDiskPath(std::string_view path, std::string& diskPath, std::string& name);

}  // namespace duoframe
