#pragma once
// Any picture file in: BMP through our own reader, every other format the
// system's libvips reads (PNG, JPEG, GIF, TIFF, WebP, HEIF/AVIF where
// present), told apart by content, never by name.
//
// A load keeps what the framings (framing.h) need: the top-left 320x200 at
// the picture's own pixels, and the whole picture, reduced while it is read
// where it is large but never below the size any scaled framing draws it at,
// and never above a bounded number of samples, whatever its shape. The
// picture is upright (EXIF orientation applied), in sRGB (an ICC profile
// converted), with any alpha flattened onto black and only its first page or
// frame. A file is opened once and every reader works from that one open
// file; an input that is not a regular file (a pipe, a device, standard
// input) is read whole into memory first, up to kMaxStreamBytes.
//
// Errors are one line without a full stop: a BMP file fails with the BMP
// reader's messages ("Cannot open file <path>", "Stream read error", "Bitmap
// image is not valid"); a file that no reader recognises with words that say
// what it looks like and which formats are read ("This looks like a PDF
// document, not a picture format Duoframe reads; it reads BMP, ...",
// picture_signatures.h); a
// recognised picture that cannot be decoded (corrupt, truncated, damaged so
// that the decoder only warned, over the pixel limit) fails with "Cannot read
// picture: <reason>"; a stream over the size limit with "Cannot read <name>:
// more than the limit of 256 MB". The same file gives the same result with
// every request. On failure the output is untouched (unless the request says
// it need not be). libvips starts with the
// first file that needs it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "duoframe/source_picture.h"

namespace duoframe {

// Inputs that are not regular files are read into memory up to this size.
inline constexpr std::size_t kMaxStreamBytes = std::size_t{256} << 20;

bool LoadSourcePicture(const std::string& path, const LoadRequest& request, SourcePicture& picture,
                       std::string& error);

// The same over an open stream that cannot be read twice (standard input);
// `name` is what messages call it.
bool LoadSourcePictureStream(int fd, const std::string& name, const LoadRequest& request,
                             SourcePicture& picture, std::string& error);

// The same over bytes in memory (tests, fuzzing).
bool LoadSourcePictureBytes(std::span<const std::uint8_t> bytes, const LoadRequest& request,
                            SourcePicture& picture, std::string& error);

}  // namespace duoframe
