#include "interlaced_png.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace duoframe {
namespace {

struct Reading {
  const ByteSource* source;
  std::uint64_t offset = 0;
  std::string error;
};

void ReadBytes(png_structp png, png_bytep into, png_size_t count) {
  auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
  std::size_t got = 0;
  if (!ReadAt(*reading->source, reading->offset, {into, count}, got) || got < count)
    png_error(png, "Premature end of PNG file");  // read as damage
  reading->offset += got;
}

void OnError(png_structp png, png_const_charp message) {
  auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
  reading->error = message != nullptr ? message : "the PNG decoder failed";
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The last row that a read must reach: the row index within `pass` (-1
// when the pass holds nothing of what is asked). The first pass is asked
// for whole with `firstPass`, and every pass for its pixels inside `keep`.
std::int64_t LastRowNeeded(int pass, png_uint_32 width, png_uint_32 height, bool firstPass,
                           Rectangle keep) {
  const png_uint_32 columns = PNG_PASS_COLS(width, pass);
  const png_uint_32 rows = PNG_PASS_ROWS(height, pass);
  if (columns == 0 || rows == 0) return -1;
  std::int64_t last = pass == 0 && firstPass ? std::int64_t{rows} - 1 : -1;
  if (keep.width <= 0 || keep.height <= 0) return last;
  // The pass's pixels lie on a grid: column startColumn + i * columnStep, row
  // startRow + r * rowStep.
  const auto lastOnGrid = [](std::int64_t start, std::int64_t step, std::int64_t count,
                             std::int64_t from, std::int64_t to) -> std::int64_t {
    const std::int64_t first = from <= start ? 0 : (from - start + step - 1) / step;
    const std::int64_t last = std::min(count - 1, (to - 1 - start) / step);
    return to <= start || first > last ? -1 : last;
  };
  const std::int64_t columnStep = std::int64_t{1} << PNG_PASS_COL_SHIFT(pass);
  const std::int64_t rowStep = std::int64_t{1} << PNG_PASS_ROW_SHIFT(pass);
  if (lastOnGrid(PNG_PASS_START_COL(pass), columnStep, columns, keep.left,
                 std::int64_t{keep.left} + keep.width) < 0)
    return last;
  return std::max(last, lastOnGrid(PNG_PASS_START_ROW(pass), rowStep, rows, keep.top,
                                   std::int64_t{keep.top} + keep.height));
}

// The libpng work, apart from any object with a destructor, as its errors
// jump out of it. The rows are read only up to the last one asked for when
// the whole data is too much to decode: the data behind it is then not
// decoded (nor judged).
bool Decode(png_structp png, png_infop info, bool firstPass, Rectangle keep,
            InterlacedPng& picture, std::vector<std::uint8_t>& buffer) {
  if (setjmp(png_jmpbuf(png))) return false;
  picture.cornerBehind = 0;
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // What the read decodes, as stored (a filter byte and the samples of each
  // row), pass by pass up to the last row needed: inflating it is most of
  // the time, so a corner far into the data is refused rather than read.
  const std::uint64_t bitsPerPixel =
      std::uint64_t{png_get_channels(png, info)} * png_get_bit_depth(png, info);
  int lastPass = -1;
  std::int64_t lastRow = -1;
  std::uint64_t decoded = 0, decodedBefore = 0;
  for (int pass = 0; pass < 7; ++pass) {
    const std::uint64_t rowBytes = 1 + (PNG_PASS_COLS(width, pass) * bitsPerPixel + 7) / 8;
    const std::int64_t last = LastRowNeeded(pass, width, height, firstPass, keep);
    if (last >= 0) {
      lastPass = pass;
      lastRow = last;
      decoded = decodedBefore + static_cast<std::uint64_t>(last + 1) * rowBytes;
    }
    decodedBefore += PNG_PASS_ROWS(height, pass) * rowBytes;
  }
  const bool readAll = decodedBefore <= kMaxInterlacedPngDecodedBytes;
  if (readAll) {
    // Affordable: all of it, so that damage anywhere fails the load as in a
    // full decode.
    for (int pass = 0; pass < 7; ++pass) {
      if (PNG_PASS_COLS(width, pass) == 0 || PNG_PASS_ROWS(height, pass) == 0) continue;
      lastPass = pass;
      lastRow = std::int64_t{PNG_PASS_ROWS(height, pass)} - 1;
    }
  } else if (decoded > kMaxInterlacedPngDecodedBytes) {
    picture.cornerBehind = decoded;
    if (!firstPass) return false;
    // The reduced picture alone.
    keep = {};
    lastPass = 0;
    lastRow = std::int64_t{PNG_PASS_ROWS(height, 0)} - 1;
  }
  png_set_expand(png);
  png_set_scale_16(png);
  png_read_update_info(png, info);
  const int bands = png_get_channels(png, info);
  picture.bands = bands;
  picture.firstPass.resize(0);
  if (firstPass) {
    picture.passWidth = static_cast<int>(PNG_PASS_COLS(width, 0));
    picture.passHeight = static_cast<int>(PNG_PASS_ROWS(height, 0));
    picture.firstPass.resize(static_cast<std::size_t>(picture.passWidth) * picture.passHeight * bands);
  }
  picture.kept.assign(static_cast<std::size_t>(keep.width) * keep.height * bands, 0);
  buffer.resize(png_get_rowbytes(png, info));
  for (int pass = 0; pass <= lastPass; ++pass) {
    const png_uint_32 columns = PNG_PASS_COLS(width, pass);
    const png_uint_32 rows = pass == lastPass ? static_cast<png_uint_32>(lastRow + 1)
                                              : PNG_PASS_ROWS(height, pass);
    if (columns == 0 || rows == 0) continue;
    const int rowShift = PNG_PASS_ROW_SHIFT(pass), columnShift = PNG_PASS_COL_SHIFT(pass);
    const png_uint_32 firstRow = PNG_PASS_START_ROW(pass), firstColumn = PNG_PASS_START_COL(pass);
    for (png_uint_32 r = 0; r < rows; ++r) {
      png_read_row(png, buffer.data(), nullptr);
      if (pass == 0 && firstPass)
        std::memcpy(picture.firstPass.data() + static_cast<std::size_t>(r) * columns * bands,
                    buffer.data(), static_cast<std::size_t>(columns) * bands);
      const std::int64_t y = firstRow + (static_cast<std::int64_t>(r) << rowShift);
      if (y < keep.top || y >= keep.top + keep.height) continue;
      for (png_uint_32 i = 0; i < columns; ++i) {
        const std::int64_t x = firstColumn + (static_cast<std::int64_t>(i) << columnShift);
        if (x < keep.left) continue;
        if (x >= keep.left + keep.width) break;
        std::memcpy(picture.kept.data() +
                        ((y - keep.top) * keep.width + (x - keep.left)) * bands,
                    buffer.data() + static_cast<std::size_t>(i) * bands,
                    static_cast<std::size_t>(bands));
      }
    }
  }
  if (readAll) png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool ReadInterlacedPng(const ByteSource& source, bool firstPass, Rectangle keep,
                       InterlacedPng& picture, std::string& error) {
  Reading reading{&source, 0, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, OnError, OnWarning);
  if (png == nullptr) {
    error = "not enough memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &reading, ReadBytes);
  // The picture's size is checked before; libpng's own limit on it goes.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_chunk_malloc_max(png, 16 << 20);
  std::vector<std::uint8_t> buffer;  // one row, outside the jumps
  const bool read = info != nullptr && Decode(png, info, firstPass, keep, picture, buffer);
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  if (!read && picture.cornerBehind == 0)
    error = reading.error.empty() ? "the PNG decoder failed" : reading.error;
  return read;
}

}  // namespace duoframe
