#pragma once
// The pictures the benchmarks convert.

#include <algorithm>
#include <memory>

#include "duoframe/picture.h"

namespace bench {

// A photo-like 320x200 picture: a sky gradient, a sun disc and a hilly
// horizon, with grain.
inline std::unique_ptr<duoframe::Picture> PhotoLike() {
  using duoframe::MakePixel;
  auto picture = std::make_unique<duoframe::Picture>();
  unsigned seed = 12345;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>((seed >> 16) % 24) - 12;
      const auto channel = [noise](int v) {
        return static_cast<unsigned>(std::clamp(v + noise, 0, 255));
      };
      const int dx = x - 220, dy = y - 60;
      int r = 60 + y / 2, g = 110 + y / 3, b = 230 - y / 2;
      if (dx * dx + dy * dy < 900) r = 250, g = 210, b = 90;
      if (y > 130 + (x % 70 < 35 ? x % 35 : 35 - x % 35)) r = 40 + x / 8, g = 120 - y / 4, b = 40;
      (*picture)[y * 320 + x] = MakePixel(channel(r), channel(g), channel(b));
    }
  }
  return picture;
}

}  // namespace bench
