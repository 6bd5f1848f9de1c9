/*
 * Encodes a picture completely in memory as PNG or BMP, then hands the finished bytes to
 * SaveFileAtomically. WritePictureFile chooses the encoder from the path's ending; the PNG side
 * calls libpng through pointers looked up at run time, while the BMP side writes its headers and
 * rows itself. An empty vector is the encoders' only failure signal, so a library that cannot be
 * loaded and a failed encoding are reported alike.
 */
#include "picture_files.h"

#include <dlfcn.h>
#include <png.h>

#include <mutex>

#include "duoframe/atomic_save.h"
#include "output_plan.h"

namespace duoframe::cli {
namespace {

// Two steps are needed because # does not expand its operand: with one, the library name would
// contain the macro's name instead of its number. With both numbers 16 the result is
// "libpng16.so.16".
#define DUOFRAME_TEXT(x) DUOFRAME_TEXT_OF(x)
#define DUOFRAME_TEXT_OF(x) #x

// libpng (and zlib with it) is opened when the first PNG file is written, not
// at every start: most conversions write none, and loading the two costs
// about as much as reading the BMP they convert.
struct PngLibrary {
  // Taking the types from the header keeps the signatures exact, and decltype does not evaluate
  // its operand, so no link to libpng arises. Both pointers are set or both are null.
  decltype(&png_image_write_to_memory) writeToMemory = nullptr;
  decltype(&png_image_free) free = nullptr;
};

const PngLibrary& OpenPngLibrary() {
  static PngLibrary library;
  static std::once_flag opened;
  // Runs once even when it fails, so a missing library is not searched for again. The handle stays
  // open because the pointers are used until the process ends.
  std::call_once(opened, [] {
    void* handle = ::dlopen("libpng" DUOFRAME_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." DUOFRAME_TEXT(
                                PNG_LIBPNG_VER_SONUM),
                            RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    auto* writeToMemory = reinterpret_cast<decltype(&png_image_write_to_memory)>(
        ::dlsym(handle, "png_image_write_to_memory"));
    auto* free = reinterpret_cast<decltype(&png_image_free)>(::dlsym(handle, "png_image_free"));
    if (writeToMemory == nullptr || free == nullptr) return;
    library.writeToMemory = writeToMemory;
    library.free = free;
  });
  return library;
}

// Shifts instead of copying memory, so the result does not depend on the host's byte order: 54 in
// four bytes is 36 00 00 00 in hex.
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(kPixelCount) * 3);
  for (PixelWord w : picture) {
    rgb.push_back(RedOf(w));
    rgb.push_back(GreenOf(w));
    rgb.push_back(BlueOf(w));
  }

  const PngLibrary& library = OpenPngLibrary();
  if (library.writeToMemory == nullptr) return {};
  // libpng requires the fields not set below, the opaque pointer among them, to be zero.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kPictureWidth;
  image.height = kPictureHeight;
  image.format = PNG_FORMAT_RGB;
  // The macro gives an upper bound for the encoded size, so one call is enough; `size` enters as
  // the capacity and returns as the length used.
  std::vector<std::uint8_t> png(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = png.size();
  const bool ok = library.writeToMemory(&image, png.data(), &size, 0, rgb.data(),
                                        kPictureWidth * 3, nullptr) != 0;
  library.free(&image);
  if (!ok) return {};
  png.resize(size);
  return png;
}

std::vector<std::uint8_t> EncodeBmp(const Picture& picture) {
  constexpr std::uint32_t kHeaderSize = 14 + 40;
  // BMP rows are padded to four bytes and the loop below writes no padding, so a width that is not
  // a multiple of 4 would need some.
  constexpr std::uint32_t kRowSize = kPictureWidth * 3;  // already a multiple of 4
  constexpr std::uint32_t kDataSize = kRowSize * kPictureHeight;
  std::vector<std::uint8_t> bmp;
  bmp.reserve(kHeaderSize + kDataSize);
  bmp.push_back('B');
  bmp.push_back('M');
  PutLittleEndian(bmp, kHeaderSize + kDataSize, 4);
  PutLittleEndian(bmp, 0, 4);  // reserved
  PutLittleEndian(bmp, kHeaderSize, 4);
  PutLittleEndian(bmp, 40, 4);
  PutLittleEndian(bmp, kPictureWidth, 4);
  PutLittleEndian(bmp, kPictureHeight, 4);  // positive: bottom-up
  PutLittleEndian(bmp, 1, 2);               // planes
  PutLittleEndian(bmp, 24, 2);              // bits per pixel
  PutLittleEndian(bmp, 0, 4);               // uncompressed
  PutLittleEndian(bmp, kDataSize, 4);
  PutLittleEndian(bmp, 2835, 4);  // 72 dpi
  PutLittleEndian(bmp, 2835, 4);
  PutLittleEndian(bmp, 0, 4);  // colours used
  PutLittleEndian(bmp, 0, 4);  // important colours
  for (int y = kPictureHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const PixelWord w = picture[static_cast<std::size_t>(y) * kPictureWidth + x];
      bmp.push_back(BlueOf(w));
      bmp.push_back(GreenOf(w));
      bmp.push_back(RedOf(w));
    }
  }
  return bmp;
}

bool WritePictureFile(const std::string& path, const Picture& picture, std::string& error) {
  const std::vector<std::uint8_t> bytes =
      HasBmpExtension(path) ? EncodeBmp(picture) : EncodePng(picture);
  // EncodeBmp always returns at least its headers, so only PNG gets here.
  if (bytes.empty()) {
    error = "Cannot create file " + path + ": PNG encoding failed";
    return false;
  }
  return SaveFileAtomically(path, {ByteSpan(bytes)}, error);
}

}  // namespace duoframe::cli
