#pragma once
// An IFLI image whose frames compress well but use every bit pair, screen
// nibble and colour-RAM nibble in every region of the picture: the input of
// the emulator screenshots in fixtures/.

#include <cstdint>

#include "duoframe/c64.h"

namespace duoframe {

inline void MakePatternImage(IfliImageBytes& image) {
  image.fill(0);
  for (int frame = 0; frame < 2; ++frame) {
    for (int k = 0; k < kCellLines; ++k) {
      for (int cell = 0; cell < kCellCount; ++cell) {
        image[ScreenOffset(frame, k, cell)] =
            static_cast<std::uint8_t>((k * 5 + frame * 3 + cell / 40) * 16 + (k + cell / 40 * 3));
      }
    }
    for (int i = 0; i < kIfliBitmapBytes; ++i) {
      static constexpr std::uint8_t kGroups[] = {0x1B, 0xE4, 0x6C, 0xB1, 0x39, 0xC6};
      image[BitmapOffset(frame, i / kCellLines, i % kCellLines)] =
          kGroups[(i / 8 + i % 8 + frame) % 6];
    }
  }
  for (int cell = 0; cell < kCellCount; ++cell) {
    image[ColorRamOffset(cell)] = static_cast<std::uint8_t>((cell % 40 / 4 + cell / 40 * 7) % 16);
  }
}

}  // namespace duoframe
