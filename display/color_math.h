#pragma once
// Colour arithmetic of the quality figures: sRGB decoding, CIELAB and
// CIEDE2000, in float. The functions over planes handle many colours at
// once and are written for the compiler to vectorise.

#include <array>
#include <cstdint>

namespace duoframe::detail {

// Linear light 0..1 of an sRGB value 0..1, and its inverse.
double SrgbDecode(double v);
double SrgbEncode(double v);
// Linear light of each 8-bit sRGB value.
const std::array<float, 256>& SrgbDecodeTable();
// The 8-bit sRGB value nearest to linear light `v` (clamped to 0..1).
std::uint8_t SrgbEncode8(double v);

struct Lab {
  float l, a, b;
};

// CIELAB (D65 white) of a linear-light sRGB colour.
Lab LinearToLab(float r, float g, float b);
// The same for `count` colours: planes of red, green and blue in, of L, a
// and b out (the output planes overlap no other plane).
void LinearToLabPlanes(const float* red, const float* green, const float* blue, float* l, float* a,
                       float* b, int count);

// The CIEDE2000 colour difference (kL = kC = kH = 1); the trigonometry is
// polynomial, within 1e-5 of the exact formula.
float Ciede2000(const Lab& x, const Lab& y);
// The same for `count` pairs of colours given as planes (the output overlaps
// no input).
void Ciede2000Planes(const float* l1, const float* a1, const float* b1, const float* l2,
                     const float* a2, const float* b2, float* difference, int count);

// Relative luminance 0..100 of a linear-light colour, Rec. 709 weights.
inline float Luminance(float r, float g, float b) {
  return 100.0f * (0.2126f * r + 0.7152f * g + 0.0722f * b);
}

}  // namespace duoframe::detail
