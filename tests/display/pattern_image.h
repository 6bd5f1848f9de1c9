#pragma once
// An IFLI image whose frames compress well but use every bit pair, screen
// nibble and colour-RAM nibble in every region of the picture: the input of
// the emulator screenshots in fixtures/.

#include <cstdint>

#include "duoframe/picture.h"

namespace duoframe {

inline void MakePatternImage(IfliImageBytes& image) {
  image.fill(0);
  for (int frame = 0; frame < 2; ++frame) {
    const int bank = 0x4000 * frame;
    for (int k = 0; k < 8; ++k) {
      for (int cell = 0; cell < 1000; ++cell) {
        image[bank + 0x400 * k + cell] =
            static_cast<std::uint8_t>((k * 5 + frame * 3 + cell / 40) * 16 + (k + cell / 40 * 3));
      }
    }
    for (int i = 0; i < 8000; ++i) {
      static constexpr std::uint8_t kGroups[] = {0x1B, 0xE4, 0x6C, 0xB1, 0x39, 0xC6};
      image[bank + 0x2000 + i] = kGroups[(i / 8 + i % 8 + frame) % 6];
    }
  }
  for (int cell = 0; cell < 1000; ++cell) {
    image[0x8000 + cell] = static_cast<std::uint8_t>((cell % 40 / 4 + cell / 40 * 7) % 16);
  }
}

}  // namespace duoframe
