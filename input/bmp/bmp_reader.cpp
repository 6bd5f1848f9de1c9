// The BMP picture reader.
//
// Files read: the 14-byte file header ("BM"), then the 12-byte OS/2 core
// header (3-byte colour entries) or a Windows info header of 40 bytes or more
// (4-byte entries); 1, 4, 8, 16, 24 and 32 bits per pixel; uncompressed, RLE8,
// RLE4, or 16/32-bit pixels described by three colour masks (after a 40-byte
// header or inside a larger one); rows bottom-up or top-down. An empty
// (zero-byte) file is an empty picture, which loads as all white.
//
// Decisions about what the format leaves open:
// - White fills every pixel the file does not supply, palette pictures
//   included: the area a picture smaller than 320x200 does not reach, the
//   pixels of uncompressed data that ends early (a row cut short keeps its
//   whole pixels), the pixels a run-length stream skips with a move or an end
//   of row or picture, and the rest of a run-length stream that ends early
//   (what was decoded up to there is kept). The picture reader
//   (bmp_picture.h) passes on a warning with the number of rows the data
//   lacks ("120 of 480 rows missing from the file, left white").
// - 16- and 32-bit channels of any mask width are widened rounding to nearest,
//   (v * 255 + max / 2) / max, so 0 stays 0 and a channel's largest value maps
//   to 255 (a 5-bit 16 becomes 132, a 6-bit 32 becomes 130).
// - A colour table holds the number of entries the header gives (all 2, 16 or
//   256 when it gives 0 or more than that); an index past the table is black.
// - The pixel data starts where the file header says, also inside a colour
//   table shorter than the header implies, unless that points back into the
//   headers or the colour masks; then it follows the table.
// - Width 0 or height 0 is an empty picture (all white). A negative width is
//   not valid. Run-length data stored top-down (negative height) is decoded
//   top-down; runs past the end of a row are cut off there.
// - Errors: a path that is not a readable regular file gives "Cannot open file
//   <path>"; a file that ends inside the headers, the colour masks or the colour
//   table, or any I/O error while reading, gives "Stream read error"; anything
//   else the reader cannot decode gives "Bitmap image is not valid". There is no
//   message carrying a system error number: on this system a failed read is a
//   read error like any other.
//
// Bounds: only the stored rows that cover the top-left 320x200 of an
// uncompressed picture are read, each only as far as the window's columns; a
// run-length stream is read once, front to back. Memory is the 320x200 result
// and fixed buffers, whatever the header claims. The picture reader
// (bmp_picture.h) uses the same decoders with the picture itself as the
// window, after checking its size against a pixel limit, and reduces the
// pixels as they arrive.

#include "duoframe/bmp_reader.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "bmp_header.h"
#include "duoframe/bmp_picture.h"
#include "box_reducer.h"
#include "duoframe/byte_source.h"
#include "duoframe/picture_signatures.h"
#include "load_policy.h"
#include "rle_pixels.h"
#include "uncompressed_pixels.h"

namespace duoframe {
namespace {

constexpr PixelWord kWhite = 0x00FFFFFF;
constexpr const char* kStreamReadError = "Stream read error";
constexpr const char* kNotValid = "Bitmap image is not valid";

// What a decode found beside the pixels.
struct DecodeNotes {
  std::int64_t missingRows = 0;  // rows the file's pixel data does not hold
  std::int64_t clippedRows = 0;  // rows whose run-length data goes past the row's end
  std::string oddities;          // header claims read past (bmp::Layout)
  std::string invalid;           // with kNotValid: why, where the header says
};

// Reads the headers and decodes the pixels into the window that `makeWindow`
// provides once it knows the picture's size (it may refuse).
template <typename MakeWindow>
bool Decode(const ByteSource& source, MakeWindow makeWindow, std::string& error,
            DecodeNotes& notes) {
  notes = {};
  bmp::Layout layout;
  if (source.size > 0) {
    switch (bmp::ReadLayout(source, layout, notes.invalid)) {
      case bmp::Status::kOk:
        break;
      case bmp::Status::kReadError:
        error = kStreamReadError;
        return false;
      case bmp::Status::kInvalid:
        error = kNotValid;
        return false;
    }
  }
  notes.oddities = layout.oddities;
  bmp::Window window;
  if (!makeWindow(layout.width, layout.height, window, error)) return false;
  if (source.size == 0) return true;
  const bool runLength =
      layout.encoding == bmp::Encoding::kRle8 || layout.encoding == bmp::Encoding::kRle4;
  const bool read =
      runLength ? bmp::ReadRlePixels(source, layout, window, notes.missingRows, notes.clippedRows)
                : bmp::ReadUncompressedPixels(source, layout, window);
  if (!runLength) notes.missingRows = bmp::MissingUncompressedRows(layout, source.size);
  if (!read) error = kStreamReadError;
  return read;
}

bool Load(const ByteSource& source, Picture& picture, std::string& error) {
  auto result = std::make_unique<Picture>();
  result->fill(kWhite);
  const auto cornerWindow = [&](std::int64_t, std::int64_t, bmp::Window& window, std::string&) {
    window = {kPictureWidth, kPictureHeight, [&](int x, int y, const PixelWord* pixels, int count) {
                std::copy_n(pixels, count,
                            result->data() + static_cast<std::size_t>(y) * kPictureWidth + x);
              }};
    return true;
  };
  DecodeNotes notes;
  if (!Decode(source, cornerWindow, error, notes)) return false;
  picture = *result;
  return true;
}

}  // namespace

bool LoadBmpBytes(std::span<const std::uint8_t> bytes, Picture& picture, std::string& error) {
  return Load(MemorySource(bytes), picture, error);
}

bool LoadBmpFile(const std::string& path, Picture& picture, std::string& error) {
  OpenFile file;
  ByteSource source;
  if (!OpenFileSource(path, file, source)) {
    error = "Cannot open file " + path;
    return false;
  }
  return Load(source, picture, error);
}

bool LoadBmpPicture(const ByteSource& source, const LoadRequest& request,
                    SourcePicture& picture, std::string& error) {
  // A file that does not claim to be a bitmap is told what it looks like.
  char head[kLooksLikeBytes];
  std::size_t count = 0;
  if (!ReadAt(source, 0, {reinterpret_cast<std::uint8_t*>(head), sizeof head}, count)) {
    error = kStreamReadError;
    return false;
  }
  if (count >= 2 && !std::string_view(head, count).starts_with("BM")) {
    error = NotAPictureMessage({head, count});
    return false;
  }
  // The corner takes the decoded pixel words as they are; the reducer gets
  // only the whole picture. Nothing reaches `picture` before the end, but
  // its corner where the request allows.
  std::unique_ptr<Picture> ownCorner;
  Picture* corner = nullptr;
  std::unique_ptr<BoxReducer> reducer;
  int width = 0, height = 0;
  const auto window = [&](std::int64_t fullWidth, std::int64_t fullHeight, bmp::Window& into,
                          std::string& reason) {
    // An empty file is an empty picture; a header of no pixels, no picture.
    if (source.size > 0 && (fullWidth == 0 || fullHeight == 0)) {
      reason = std::string(kNotValid) + ": it is " + std::to_string(fullWidth) + "x" +
               std::to_string(fullHeight) + " pixels, no picture";
      return false;
    }
    if (fullWidth * fullHeight > request.maxPixels) {
      reason = PixelLimitMessage(fullWidth, fullHeight, request.maxPixels);
      return false;
    }
    width = static_cast<int>(fullWidth);
    height = static_cast<int>(fullHeight);
    if (request.corner) {
      if (request.keepOnFailure) {
        ownCorner = std::make_unique_for_overwrite<Picture>();
        corner = ownCorner.get();
      } else {
        corner = &picture.corner;
      }
      corner->fill(kWhite);
    }
    if (request.whole) {
      const LoadPlan plan = PlanLoad(width, height, PictureKind::kBmp);
      reducer = std::make_unique<BoxReducer>(width, height, plan.boxAcross, plan.boxDown,
                                             Rectangle{}, true);
    }
    const int cornerWidth = std::min(width, kPictureWidth);
    const int cornerHeight = std::min(height, kPictureHeight);
    // Only the corner's pixels are read when the whole picture is not asked for.
    into = {request.whole ? width : kPictureWidth, request.whole ? height : kPictureHeight,
            [&, cornerWidth, cornerHeight](int x, int y, const PixelWord* pixels, int count) {
              if (corner && y < cornerHeight && x < cornerWidth) {
                std::copy_n(pixels, std::min(count, cornerWidth - x),
                            corner->data() + static_cast<std::size_t>(y) * kPictureWidth + x);
              }
              if (reducer) reducer->Put(x, y, pixels, count);
            }};
    return true;
  };
  DecodeNotes notes;
  if (!Decode(source, window, error, notes)) {
    if (!notes.invalid.empty()) error += ": " + notes.invalid;
    return false;
  }
  picture.width = width;
  picture.height = height;
  if (ownCorner) picture.corner = *ownCorner;
  picture.sampleWidth = 0;
  picture.sampleHeight = 0;
  picture.samples.clear();
  if (reducer) {
    reducer->Finish();
    picture.sampleWidth = reducer->ReducedWidth();
    picture.sampleHeight = reducer->ReducedHeight();
    picture.samples = std::move(reducer->Reduced());
  }
  picture.emptyFile = false;
  // Read leniently, a damaged file still says what it lacks, and a header
  // what it claims that cannot be.
  std::string& warning = picture.warning;
  warning = notes.oddities;
  const auto note = [&](const std::string& text) { warning += warning.empty() ? text : "; " + text; };
  if (notes.clippedRows > 0)
    note("the run-length data of " + std::to_string(notes.clippedRows) + " of " +
         std::to_string(height) + " rows runs past the row's end, cut off there");
  if (notes.missingRows > 0)
    note(std::to_string(notes.missingRows) + " of " + std::to_string(height) +
         " rows missing from the file, left white");
  return true;
}

}  // namespace duoframe
