#pragma once
// A slideshow disk: a D64 whose programs show every picture in turn. Each
// picture is a packed program (packed_executable.h) that also holds the
// slideshow's part (slideshow_viewer.asm); the first is the first file, so
// LOAD"*",8,1 and RUN start the show. After a key, either joystick's fire
// button or `showSeconds` (0: only on a key), the shown program blanks the
// screen, loads the next one from the same device and starts it; after the
// last comes the first again. It loads with its fast loader for the 1541
// (fast_loader_drive.asm, about 2.4 KB a second: a block each time the
// disk has turned 10 sectors, the files' usual spacing), and with the
// KERNAL's LOAD where the device does not run it. Any of the programs
// loaded and run by itself starts the show from its own picture.
//
//   std::vector<std::uint8_t> disk;
//   if (!BuildSlideshowDisk("HOLIDAY", names, images, 10, disk, error)) ...

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "duoframe/c64.h"

namespace duoframe {

inline constexpr int kSlideshowMaxPictures = 16;
inline constexpr int kSlideshowMaxSeconds = 1000;

// `names` as DiskName/UniqueDiskNames give them, one for each image, in the
// order shown. Fails, writing nothing, when there are no pictures or more
// than kSlideshowMaxPictures, when showSeconds is outside
// 0..kSlideshowMaxSeconds, or when the programs do not fit on the disk.
bool BuildSlideshowDisk(std::string_view diskName, const std::vector<std::string>& names,
                        const std::vector<IfliImageBytes>& images, int showSeconds, std::vector<std::uint8_t>& disk,
                        std::string& error);

}  // namespace duoframe
