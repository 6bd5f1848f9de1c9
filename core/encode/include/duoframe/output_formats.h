#pragma once
// The forms a converted picture is saved in, for both front ends: the five
// IFLI picture files (ifli_file_formats.h), the packed C64 program for every
// C64 (packed_executable.h) and a D64 disk holding the C64 program, plain or
// packed (disk_image.h); with the word the command line names each by and
// the file name extension each is saved with (an IFLI file's is its layout's).

#include <cstdint>
#include <string_view>
#include <vector>

#include "duoframe/ifli_file_formats.h"
#include "duoframe/packed_executable.h"

namespace duoframe {

enum class OutputFormat {
  kRaw,           // the IFLI image's 33,792 bytes
  kExecutable,    // load address, viewer and IFLI image: a C64 program (PAL)
  kGunpaint,      // the files of the C64 IFLI editors
  kFunpaint,
  kPixelPerfect,
  kDiskImage,     // a D64 disk holding the C64 program
  kPackedExecutable,  // the packed C64 program, for every C64
  kPackedDiskImage,   // a D64 disk holding the packed program
};

// The words the command line names the forms by (the packed forms are
// prg and d64 with --pack).
struct OutputFormatWord {
  OutputFormat format;
  std::string_view word;  // "gun"
};
inline constexpr OutputFormatWord kOutputFormatWords[] = {
    {OutputFormat::kExecutable, "prg"}, {OutputFormat::kRaw, "raw"},
    {OutputFormat::kGunpaint, "gun"},   {OutputFormat::kFunpaint, "fp2"},
    {OutputFormat::kPixelPerfect, "pp"}, {OutputFormat::kDiskImage, "d64"}};

// The packed form of `format` (prg and d64 have one), if any.
bool HasPackedForm(OutputFormat format);
OutputFormat PackedFormOf(OutputFormat format);

bool IsDiskImage(OutputFormat format);

// The file name extension of `format` (".gun").
std::string_view ExtensionOf(OutputFormat format);

// The IFLI picture file of `format`; for a disk image or a packed program,
// the (unpacked) C64 program.
IfliFileFormat IfliFileFormatFor(OutputFormat format);

// The C64 program file that `format` is or that its disk holds, plain or
// packed; a packed program plays `tune` if one is given (packed_music.h).
std::vector<std::uint8_t> ProgramFileFor(OutputFormat format, const IfliImageBytes& image,
                                         const PackedTune* tune = nullptr);

}  // namespace duoframe
