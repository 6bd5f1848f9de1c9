#pragma once
// D64 disk images of the 1541 floppy drive: 35 tracks, 683 blocks of 256
// bytes, 174,848 bytes without error bytes. The block availability map (BAM)
// and the disk name sit at track 18 sector 0, the directory from 18/1 on;
// each file is a chain of blocks whose first two bytes link to the next
// (254 data bytes a block).
//
//   std::vector<DiskFile> files = {{"SUNSET", programBytes}, ...};
//   std::vector<std::uint8_t> disk;
//   if (!BuildDiskImage("HOLIDAY", files, disk, error)) ...   // "do not fit"
//
// DiskName() turns a text into a name a C64 user can type (upper case, at
// most 16 characters).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace duoframe {

inline constexpr int kDiskTracks = 35;
inline constexpr int kDiskBlocks = 683;
inline constexpr std::size_t kDiskBlockSize = 256;
inline constexpr std::size_t kDiskImageSize = kDiskBlocks * kDiskBlockSize;  // 174,848
inline constexpr int kDirectoryTrack = 18;
// Blocks outside the directory track, which files may use.
inline constexpr int kDiskFreeBlocks = 664;
inline constexpr std::size_t kDiskNameLength = 16;

// Sectors on a track (1..35).
int SectorsOnTrack(int track);
// Offset of a block in the image.
std::size_t BlockOffset(int track, int sector);
// Blocks a file of `size` bytes takes (at least one).
int BlocksForFile(std::size_t size);

// The name as a C64 directory shows it and LOAD"NAME",8 finds it, from
// UTF-8 text (a byte that is not UTF-8 counts as Latin-1): letters upper
// case, accented Latin letters as their base letter (`Mé photo ü` -> `ME
// PHOTO U`, `ß` -> `SS`, accents written as combining marks dropped),
// digits, space and - . + kept, any other character (also the pattern
// characters * ? , : = and quotes) one -, cut to 16 characters; an empty
// result becomes `fallback`. Disks and their programs are named with it.
std::string DiskName(std::string_view text, std::string_view fallback = "PICTURE");
// The names made unique in order: a repeated name ends in " 2", " 3", ...,
// cut further to stay within 16 characters.
std::vector<std::string> UniqueDiskNames(const std::vector<std::string>& names);

// Empty when program files of these sizes fit on one disk; else the refusal,
// worded the same wherever a disk is refused: "5 pictures need 685 blocks,
// a D64 disk holds 664 (4 pictures)", the count in brackets being how many
// of them, from the first, fit.
std::string DiskSpaceError(std::span<const std::size_t> fileSizes);

struct DiskFile {
  std::string name;                 // as DiskName gives it
  std::vector<std::uint8_t> bytes;  // the program file: load address first
};

// Lays the files out as program files (type PRG) in the order given, with
// the disk name (the ID is "DF", DOS type "2A"). Fails, writing nothing to
// `image`, when they do not fit; `error` is then DiskSpaceError's.
bool BuildDiskImage(std::string_view diskName, const std::vector<DiskFile>& files,
                    std::vector<std::uint8_t>& image, std::string& error);

}  // namespace duoframe
