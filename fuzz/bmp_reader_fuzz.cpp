// libFuzzer target: any bytes through the BMP reader. A load must either
// succeed or fail with one of its messages, leaving the picture untouched.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "duoframe/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static duoframe::Picture picture;
  picture.fill(0x00ABCDEF);
  std::string error;
  if (!duoframe::LoadBmpBytes(std::span(data, size), picture, error)) {
    if (error != "Stream read error" && error != "Bitmap image is not valid") std::abort();
    for (duoframe::PixelWord p : picture) {
      if (p != 0x00ABCDEF) std::abort();
    }
  }
  return 0;
}
