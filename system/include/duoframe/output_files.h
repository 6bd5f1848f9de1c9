#pragma once
// The output files on the file system: an IFLI picture file or a D64 disk
// image written all-or-nothing (atomic_save.h), an IFLI picture file read
// back. The bytes are the encoders' (ifli_file_formats.h, disk_image.h).
//
//   if (!WriteIfliFile("pic.gun", IfliFileFormat::kGunpaint, image, error)) ...
//   if (!ReadIfliFile("pic.gun", image, error)) ...   // the form told by the name

#include <string>
#include <string_view>
#include <vector>

#include "duoframe/c64.h"
#include "duoframe/disk_image.h"
#include "duoframe/ifli_file_formats.h"
#include "duoframe/output_formats.h"
#include "duoframe/sid_file.h"

namespace duoframe {

// Writes the file all-or-nothing.
bool WriteIfliFile(const std::string& path, IfliFileFormat format, const IfliImageBytes& image,
                   std::string& error);

// Writes the file of `format` (an IFLI picture file or the packed C64
// program, with `tune` if given; not a disk image) all-or-nothing.
bool WriteOutputFile(const std::string& path, OutputFormat format, const IfliImageBytes& image,
                     std::string& error, const PackedTune* tune = nullptr);

// Reads the file at `path` in the form its extension names (a .prg: the
// plain or the packed program), or the picture NAME on the disk image of
// "DISK.d64:NAME". `error`: "Cannot open file x.gun: No such file or
// directory", or what the reader found ("not a Gunpaint file: ...").
// `form`, if given, receives the form read (ifli_file_reading.h).
bool ReadIfliFile(const std::string& path, IfliImageBytes& image, std::string& error,
                  OutputFormat* form = nullptr);
// The same in the form `format`, whatever the name (kExecutable: the plain
// or the packed program).
bool ReadIfliFile(const std::string& path, IfliFileFormat format, IfliImageBytes& image,
                  std::string& error, OutputFormat* form = nullptr);
// Whether `path` names an IFLI picture file or a picture on a disk image.
bool IsIfliPicturePath(const std::string& path);

// Reads the SID music file at `path` (sid_file.h): "path: " and the reason
// when it cannot be read or is not one.
bool ReadSidTune(const std::string& path, SidTune& tune, std::string& error);

// Writes the disk image that BuildDiskImage makes of `files`, all-or-nothing.
bool WriteDiskImage(const std::string& path, std::string_view diskName,
                    const std::vector<DiskFile>& files, std::string& error);

}  // namespace duoframe
