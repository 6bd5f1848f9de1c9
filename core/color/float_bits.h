#pragma once
// A float's bits and back, for the colour maths' fast approximations (by
// memcpy, which the compilers turn into a plain move, and which every
// standard library has), and the cube root made from them.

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

// Cube root of a positive float: a first guess from the exponent bits, then
// two Halley steps (relative error below 1e-7).
[[gnu::always_inline]] inline float CubeRoot(float x) {
  float y = FloatOf(BitsOf(x) / 3 + 709921077u);
  float y3 = y * y * y;
  y *= (y3 + 2.0f * x) / (2.0f * y3 + x);
  y3 = y * y * y;
  return y * (y3 + 2.0f * x) / (2.0f * y3 + x);
}

}  // namespace duoframe
