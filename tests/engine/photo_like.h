#pragma once
// A 320x200 test picture with smooth gradients in every channel and a little
// grain, like a photo.

#include <memory>

#include "duoframe/picture.h"

namespace duoframe {

inline std::unique_ptr<Picture> PhotoLike() {
  auto picture = std::make_unique<Picture>();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const unsigned noise = (x * 73 + y * 151) % 29;
      (*picture)[y * 320 + x] = MakePixel((x * 255 / 319 + noise) & 0xFF, (y * 255 / 199) & 0xFF,
                                          ((x + y) * 255 / 518 + noise) & 0xFF);
    }
  }
  return picture;
}

}  // namespace duoframe
