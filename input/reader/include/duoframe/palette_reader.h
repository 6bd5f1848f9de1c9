#pragma once
// Reading a palette the user names: a built-in one by name, or a .vpl file
// (palette_file.h says what one holds and the messages it is refused with).
//
//   if (!LoadPalette(nameOrPath, palette, error)) ...   // "pepto", or "my.vpl"

#include <string>

#include "duoframe/palette_file.h"

namespace duoframe {

// Reads a .vpl file.
bool ReadPaletteFile(const std::string& path, Palette& palette, std::string& error);

// A built-in palette's name (standard, colodore, pepto, palette), or else the
// path of a .vpl file.
bool LoadPalette(const std::string& nameOrPath, Palette& palette, std::string& error);

}  // namespace duoframe
