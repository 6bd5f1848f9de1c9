#include "picture_files.h"

#include <png.h>

#include "duoframe/atomic_save.h"
#include "output_plan.h"

namespace duoframe::cli {
namespace {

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

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kPictureWidth;
  image.height = kPictureHeight;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> png(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = png.size();
  const bool ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(),
                                            kPictureWidth * 3, nullptr) != 0;
  png_image_free(&image);
  if (!ok) return {};
  png.resize(size);
  return png;
}

std::vector<std::uint8_t> EncodeBmp(const Picture& picture) {
  constexpr std::uint32_t kHeaderSize = 14 + 40;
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
  if (bytes.empty()) {
    error = "Cannot create file " + path + ": PNG encoding failed";
    return false;
  }
  return SaveFileAtomically(path, {ByteSpan(bytes)}, error);
}

}  // namespace duoframe::cli
