#pragma once
// The converter's picture files: the preview and the loaded picture, as PNG
// (through libpng) or as a 24-bit bottom-up BMP.

#include <cstdint>
#include <string>
#include <vector>

#include "duoframe/picture.h"

namespace duoframe::cli {

// The picture as an 8-bit RGB PNG; empty when libpng fails.
std::vector<std::uint8_t> EncodePng(const Picture& picture);
// The picture as a 24-bit BMP, rows bottom-up, 40-byte info header.
std::vector<std::uint8_t> EncodeBmp(const Picture& picture);

// Saves the picture all-or-nothing, as BMP when `path` ends in ".bmp" (any
// case), else as PNG. On failure `error` names the file and the reason.
bool WritePictureFile(const std::string& path, const Picture& picture, std::string& error);

}  // namespace duoframe::cli
