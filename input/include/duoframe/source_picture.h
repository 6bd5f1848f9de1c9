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
// image is not valid"), as does a file that no reader recognises; a
// recognised picture that cannot be decoded (corrupt, truncated, damaged so
// that the decoder only warned, over the pixel limit) fails with "Cannot read
// picture: <reason>"; a stream over the size limit with "Cannot read <name>:
// more than the limit of 256 MB". The same file gives the same result with
// every request. On failure the output is untouched (unless the request says
// it need not be). libvips starts with the
// first file that needs it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "duoframe/picture.h"

namespace duoframe {

// Pictures with more pixels are refused before their pixels are decoded.
inline constexpr std::int64_t kMaxSourcePixels = 200'000'000;

// Inputs that are not regular files are read into memory up to this size.
inline constexpr std::size_t kMaxStreamBytes = std::size_t{256} << 20;

struct SourcePicture {
  int width = 0;  // the picture's own size, upright
  int height = 0;
  // The top-left 320x200, white where the picture does not reach; for a BMP
  // file exactly what LoadBmpFile gives. Filled when the load asks for it,
  // and not cleared before: a SourcePicture declared without an initializer
  // costs no work for a corner that is never asked for.
  Picture corner;
  // The whole picture, sampleWidth x sampleHeight (its own size or reduced by
  // a whole factor), 16-bit sRGB, red, green, blue per pixel, row 0 at the
  // top. Filled when the load asks for it.
  int sampleWidth = 0;
  int sampleHeight = 0;
  std::vector<std::uint16_t> samples;
  // The input had no bytes at all (it loads as an empty, white picture).
  bool emptyFile = false;
  // A decoder warning about something that does not reach the pixels (such
  // as stray bytes between two JPEG segments), or about a BMP file whose
  // pixel data ends early ("120 of 480 rows missing from the file, left
  // white"); one line, empty when there was none. The programs show it
  // beside the file's name.
  std::string warning;
};

struct LoadRequest {
  bool corner = true;  // for the top-left framing
  bool whole = true;   // for the scaled framings
  std::int64_t maxPixels = kMaxSourcePixels;
  // False when the output is scratch whose content need not survive a failed
  // load: a BMP's corner is then read straight into it rather than into a
  // buffer of its own and copied.
  bool keepOnFailure = true;
};

bool LoadSourcePicture(const std::string& path, const LoadRequest& request, SourcePicture& picture,
                       std::string& error);

// The same over an open stream that cannot be read twice (standard input);
// `name` is what messages call it.
bool LoadSourcePictureStream(int fd, const std::string& name, const LoadRequest& request,
                             SourcePicture& picture, std::string& error);

// The same over bytes in memory (tests, fuzzing).
bool LoadSourcePictureBytes(std::span<const std::uint8_t> bytes, const LoadRequest& request,
                            SourcePicture& picture, std::string& error);

// "Cannot read picture: <width>x<height> pixels, more than the limit of <N> megapixels"
std::string PixelLimitMessage(std::int64_t width, std::int64_t height, std::int64_t maxPixels);

// The reduction a load may apply to the whole picture of this upright size:
// the largest factor that still leaves at least the size any scaled framing,
// at any pixel proportion, draws it at (1 when it is drawn enlarged).
double LargestReduction(int width, int height);

}  // namespace duoframe
