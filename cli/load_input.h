#pragma once
// Reading one input for the converter: a file, or standard input ("-"), in
// any picture format, framed to 320x200, with the system's reason added when
// a file cannot be opened.

#include <string>

#include "duoframe/framing.h"
#include "duoframe/picture.h"
#include "duoframe/source_picture.h"

namespace duoframe::cli {

// Loads `input` as the desktop program's reader does into `original` (only
// what `framing` needs) and returns it framed (FramedPicture: the corner of
// `original` itself, or `scratch`); on failure null, and `error` is the
// reader's message, and where the file cannot be opened it goes on with the
// reason ("Cannot open file pic.bmp: No such file or directory"). An input
// without any bytes fails with "file is empty".
const Picture* LoadInput(const std::string& input, const FramingSettings& framing,
                         SourcePicture& original, Picture& scratch, std::string& error);

}  // namespace duoframe::cli
