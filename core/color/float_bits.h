#pragma once
// A float's bits and back, for the colour maths' fast approximations (by
// memcpy, which the compilers turn into a plain move, and which every
// standard library has).

#include <cstdint>
#include <cstring>

namespace duoframe {

[[gnu::always_inline]] inline std::uint32_t BitsOf(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

[[gnu::always_inline]] inline float FloatOf(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace duoframe
