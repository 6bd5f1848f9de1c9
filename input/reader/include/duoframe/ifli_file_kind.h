#pragma once
// Which IFLI picture file a file is: by its extension (.ifli, .prg, .gun,
// .fp2, .pp), or, for a name without one of those, by its content, so that
// a file saved under a bare name opens again. By content (regular files
// only: a stream is left to be read once, as a picture), a file must start
// as no picture format (picture_signatures.h) and decode whole as one of the
// forms: a C64 program, Gunpaint, Funpaint II or Pixel Perfect by their
// signatures, raw IFLI data by its exact size.
//
//   if (auto format = IfliFileFormatOfFile(path)) ReadIfliFile(path, *format, image, error);

#include <optional>
#include <string>

#include "duoframe/ifli_file_formats.h"

namespace duoframe {

std::optional<IfliFileFormat> IfliFileFormatOfFile(const std::string& path);

}  // namespace duoframe
