#pragma once
// A picture as loaded, before it is framed (framing.h): its top-left 320x200
// at its own pixels, and the whole picture in 16-bit samples, reduced where
// it is large (load_policy.h says by how much). The readers of picture files
// (picture_reader.h) fill one; so does SourcePictureFromRgba, from the pixels
// a front end has decoded itself.
//
//   SourcePicture source;
//   if (!SourcePictureFromRgba(rgba, width, height, RequestFor(settings), source, error)) ...
//   FramePicture(source, settings, picture);

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "duoframe/picture.h"

namespace duoframe {

// Pictures with more pixels are refused before their pixels are decoded.
inline constexpr std::int64_t kMaxSourcePixels = 200'000'000;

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
  // as stray bytes between two JPEG segments); empty when there was none.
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

// A picture of width x height pixels, 8-bit red, green, blue and alpha in
// that order, row 0 at the top, as `source` keeps it for `request`: alpha
// flattened onto black, the whole picture reduced as a file's would be.
// Fails with "Cannot read picture: ..." when the size is not positive, the
// pixels are fewer than it needs or more than request.maxPixels; `source` is
// then left as it was.
bool SourcePictureFromRgba(std::span<const std::uint8_t> rgba, int width, int height,
                           const LoadRequest& request, SourcePicture& source, std::string& error);

// "Cannot read picture: <width>x<height> pixels, more than the limit of <N> megapixels"
std::string PixelLimitMessage(std::int64_t width, std::int64_t height, std::int64_t maxPixels);

// "Cannot read picture: <width>x<height> <what> needs <N> MB to decode, more
// than the limit of <L> MB": a picture whose decoder would need `bytes` of
// memory, over `limit`.
std::string DecodeBudgetMessage(std::int64_t width, std::int64_t height, std::string_view what,
                                std::uint64_t bytes, std::uint64_t limit);

// The reduction a load may apply to the whole picture of this upright size:
// the largest factor that still leaves at least the size any scaled framing,
// at any pixel proportion, draws it at (1 when it is drawn enlarged).
double LargestReduction(int width, int height);

}  // namespace duoframe
