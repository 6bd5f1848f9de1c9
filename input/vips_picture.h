#pragma once
// The libvips side of the picture reader: every format but BMP.
//
// libvips and the hundred libraries behind it are loaded only when a file
// needs them: the decoder lives in a module of its own (libduoframe-vips.so),
// opened on first use, so that a BMP conversion never pays for loading them.

#include <cstdint>
#include <span>
#include <string>

#include "byte_source.h"
#include "duoframe/source_picture.h"

namespace duoframe {

enum class VipsLoad { kNotRecognised, kLoaded, kFailed };

// Decodes `source` through the module (opened on first use; when it cannot be, the load fails with
// "Cannot read picture: " and the reason). kNotRecognised when no libvips loader we allow claims
// the content (nothing else is done); kFailed with "Cannot read picture: <reason>" in `error`.
// `checked`: the data has been read through and found undamaged already (CheckJpegData), so that
// the corner alone is decoded only as far as it goes.
VipsLoad LoadWithVips(const ByteSource& source, const LoadRequest& request, bool checked,
                      SourcePicture& picture, std::string& error);

// The decoder itself, inside the module.
VipsLoad DecodeWithVips(const ByteSource& source, const LoadRequest& request, bool checked,
                        SourcePicture& picture, std::string& error);

// The module's entry point, found by name.
using DecodeWithVipsFunction = VipsLoad (*)(const ByteSource&, const LoadRequest&, bool,
                                            SourcePicture&, std::string&);
inline constexpr const char* kDecodeWithVipsSymbol = "duoframe_decode_with_vips";

// The first meaningful line of a libvips error text, without the "domain: "
// that heads it; empty when there is none.
std::string FirstErrorLine(const std::string& text);

}  // namespace duoframe
