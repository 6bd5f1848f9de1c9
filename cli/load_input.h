#pragma once
// Reading one input for the converter: a file, or standard input ("-"), with
// the system's reason added when a file cannot be opened.

#include <string>

#include "duoframe/picture.h"

namespace duoframe::cli {

// Loads `input` as the desktop program's reader does; on failure `error` is
// the reader's message, and where the file cannot be opened it goes on with
// the reason ("Cannot open file pic.bmp: No such file or directory").
bool LoadInput(const std::string& input, Picture& picture, std::string& error);

}  // namespace duoframe::cli
