#pragma once
// The text of a .vpl palette file, and the built-in palettes' names; reading
// either from the file system is palette_reader.h's.
//
//   if (!ParsePaletteText(text, "pal.vpl", palette, error)) ...
//
// A .vpl file is text. "#" starts a comment, to the end of the line; every
// other non-blank line is one colour, in colour-number order, as three
// hexadecimal values "RR GG BB" separated by blanks, optionally followed by
// a fourth (a dither value, ignored). Exactly 16 colours. Anything else is
// refused with a message naming the file and the line
// ("pal.vpl:7: expected three hexadecimal values"), and the palette given
// is left as it was.

#include <string>
#include <string_view>

#include "duoframe/palette.h"

namespace duoframe {

// The largest .vpl file read; a palette is a few hundred bytes.
inline constexpr std::size_t kMaxPaletteFileSize = 1 << 20;

// Reads the text of a .vpl file; `fileName` is what messages call it.
bool ParsePaletteText(std::string_view text, std::string_view fileName, Palette& palette,
                      std::string& error);

// The built-in names, "standard, colodore, pepto, palette", for messages and help.
std::string BuiltInPaletteNames();

}  // namespace duoframe
