#pragma once
// Where the blocks sit in an IfliImageBytes (the engine builds it so).
#include <cstddef>

namespace duoframe {

inline constexpr std::size_t kIfliScreenCount = 8;
inline constexpr std::size_t kIfliScreenStride = 0x400;
inline constexpr std::size_t kIfliScreenBytes = 1000;
inline constexpr std::size_t kIfliBitmapBytes = 8000;
inline constexpr std::size_t kIfliColorRamBytes = 1000;
inline constexpr std::size_t kIfliColorRamOffset = 0x8000;

// frame 0 is A, 1 is B.
constexpr std::size_t IfliScreenOffset(std::size_t frame, std::size_t screen) {
  return 0x4000 * frame + kIfliScreenStride * screen;
}
constexpr std::size_t IfliBitmapOffset(std::size_t frame) {
  return 0x4000 * frame + 0x2000;
}

}  // namespace duoframe
