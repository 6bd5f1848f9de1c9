#pragma once
// The six forms a converted picture is saved in, for both front ends: the
// five IFLI picture files (ifli_file_formats.h) and a D64 disk holding the C64
// program (disk_image.h); with the word the command line names each by and
// the file name extension each is saved with (an IFLI file's is its layout's).

#include <string_view>

#include "duoframe/ifli_file_formats.h"

namespace duoframe {

enum class OutputFormat {
  kRaw,           // the IFLI image's 33,792 bytes
  kExecutable,    // load address, viewer and IFLI image: a C64 program
  kGunpaint,      // the files of the C64 IFLI editors
  kFunpaint,
  kPixelPerfect,
  kDiskImage,     // a D64 disk holding the C64 program
};

// The words the command line names the forms by.
struct OutputFormatWord {
  OutputFormat format;
  std::string_view word;  // "gun"
};
inline constexpr OutputFormatWord kOutputFormatWords[] = {
    {OutputFormat::kExecutable, "prg"}, {OutputFormat::kRaw, "raw"},
    {OutputFormat::kGunpaint, "gun"},   {OutputFormat::kFunpaint, "fp2"},
    {OutputFormat::kPixelPerfect, "pp"}, {OutputFormat::kDiskImage, "d64"}};

// The file name extension of `format` (".gun").
std::string_view ExtensionOf(OutputFormat format);

// The IFLI picture file of `format`; for the disk image, the C64 program it holds.
IfliFileFormat IfliFileFormatFor(OutputFormat format);

}  // namespace duoframe
