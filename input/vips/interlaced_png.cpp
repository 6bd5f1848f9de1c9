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

// The libpng work, apart from any object with a destructor, as its errors
// jump out of it.
bool Decode(png_structp png, png_infop info, bool firstPass, Rectangle keep,
            InterlacedPng& picture, std::vector<std::uint8_t>& buffer) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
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
  for (int pass = 0; pass < 7; ++pass) {
    const png_uint_32 columns = PNG_PASS_COLS(width, pass);
    const png_uint_32 rows = PNG_PASS_ROWS(height, pass);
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
  png_read_end(png, nullptr);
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
  if (!read) error = reading.error.empty() ? "the PNG decoder failed" : reading.error;
  return read;
}

}  // namespace duoframe
