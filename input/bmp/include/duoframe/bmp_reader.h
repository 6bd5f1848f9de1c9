#pragma once
// The BMP picture reader: the program's only door to outside data.
//
//   Picture picture;
//   if (!LoadBmpFile("picture.bmp", picture, error)) ...
//
// A successful load yields the 320x200 picture anchored at the top-left of
// the file's picture: cropped where the file is larger, white where it does
// not reach, rows counted from the top whatever the file's row order.
// On failure the output picture is left untouched and `error` receives one of
// the bare messages (no full stop): "Cannot open file <path>",
// "Stream read error", "Bitmap image is not valid".

#include <cstdint>
#include <span>
#include <string>

#include "duoframe/picture.h"

namespace duoframe {

bool LoadBmpFile(const std::string& path, Picture& picture, std::string& error);

// The same reader over bytes already in memory (tests, fuzzing).
bool LoadBmpBytes(std::span<const std::uint8_t> bytes, Picture& picture, std::string& error);

}  // namespace duoframe
