/*
 * Converts a picture to a 32-bit Qt image, row by row.
 */
#include "picture_image.h"

namespace duoframe {

QImage PictureImage(const Picture& picture) {
  QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  for (int y = 0; y < kPictureHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const PixelWord* source = picture.data() + y * kPictureWidth;
    // The top byte is replaced by 0xFF: 0x12345678 becomes 0xFF345678.
    for (int x = 0; x < kPictureWidth; ++x) row[x] = 0xFF000000u | (source[x] & 0x00FFFFFFu);
  }
  return image;
}

}  // namespace duoframe
