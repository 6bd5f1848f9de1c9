#pragma once
// The libvips side of the picture reader: every format but BMP.

#include <cstdint>
#include <span>
#include <string>

#include "duoframe/source_picture.h"

namespace duoframe {

enum class VipsLoad { kNotRecognised, kLoaded, kFailed };

// Decodes the file at `path`, or `bytes` when `path` is empty. kNotRecognised
// when no libvips loader we allow claims the content (nothing else is done);
// kFailed with "Cannot read picture: <reason>" in `error`.
VipsLoad LoadWithVips(const std::string& path, std::span<const std::uint8_t> bytes,
                      const LoadRequest& request, SourcePicture& picture, std::string& error);

// The first meaningful line of a libvips error text, without the "domain: "
// that heads it; empty when there is none.
std::string FirstErrorLine(const std::string& text);

}  // namespace duoframe
