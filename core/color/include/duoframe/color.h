#pragma once
// Colour maths shared by the engine and the display model: sRGB and linear
// light, CIELAB, the CIEDE2000 colour difference, luminance and the Gaussian
// blur that stands for the eye's. No state besides a few tables built on
// first use; every function may be called from any thread.
//
//   const float r = SrgbDecodeTable()[red];           // 8-bit sRGB -> linear
//   const Lab lab = LinearToLab(r, g, b);             // D65 white
//   const float dE = Ciede2000(lab, otherLab);        // 0 for equal colours
//   const float y = Luminance(r, g, b);               // 0..100
//   GaussianBlur(plane, 320, 200, window, scratch, out);
//
// The functions over planes handle many colours at once and are written for
// the compiler to vectorise; those on single colours in double precision
// (LinearToLabPrecise, Ciede2000Gradient) serve tables built once.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace duoframe {

// Linear light 0..1 of an sRGB value 0..1, and its inverse.
double SrgbDecode(double v);
double SrgbEncode(double v);
// Linear light of each 8-bit sRGB value.
const std::array<float, 256>& SrgbDecodeTable();
// The 8-bit sRGB value nearest to linear light `v` (clamped to 0..1).
std::uint8_t SrgbEncode8(double v);

// The Rec. 709 weights of red, green and blue in relative luminance.
inline constexpr float kLuminanceRed = 0.2126f;
inline constexpr float kLuminanceGreen = 0.7152f;
inline constexpr float kLuminanceBlue = 0.0722f;

// Relative luminance Y, 0..100, of a linear-light colour.
inline float Luminance(float red, float green, float blue) {
  return 100.0f * (kLuminanceRed * red + kLuminanceGreen * green + kLuminanceBlue * blue);
}

// sRGB's primaries: linear RGB to CIE XYZ (rows X, Y, Z), and the D65 white.
inline constexpr double kLinearToXyz[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                                              {0.2126729, 0.7151522, 0.0721750},
                                              {0.0193339, 0.1191920, 0.9503041}};
inline constexpr double kWhiteXyz[3] = {0.95047, 1.0, 1.08883};

struct Lab {
  float l, a, b;
};

// CIELAB's f: the cube root above (6/29)^3, a line below; and its slope at
// t, given f = LabF(t).
double LabF(double t);
double LabFSlope(double t, double f);
// CIELAB (D65 white) of a linear-light colour, in double precision: L, a, b.
std::array<double, 3> LinearToLabPrecise(double red, double green, double blue);

// CIELAB (D65 white) of a linear-light sRGB colour.
Lab LinearToLab(float red, float green, float blue);
// The same for `count` colours: planes of red, green and blue in, of L, a
// and b out (the output planes overlap no other plane).
void LinearToLabPlanes(const float* red, const float* green, const float* blue, float* l, float* a,
                       float* b, int count);

// OKLab of a linear-light sRGB colour: L 0..1, a and b within about +-0.4;
// distances in it follow seen differences closely and cost little.
std::array<float, 3> LinearToOklab(float red, float green, float blue);

// The CIEDE2000 colour difference (kL = kC = kH = 1); the trigonometry is
// polynomial, within 1e-5 of the exact formula.
float Ciede2000(const Lab& x, const Lab& y);
// The same for `count` pairs of colours given as planes (the output overlaps
// no input).
void Ciede2000Planes(const float* l1, const float* a1, const float* b1, const float* l2,
                     const float* a2, const float* b2, float* difference, int count);

// CIEDE2000 (kL = kC = kH = 1) linearised at a linear-light colour: rows
// R (lightness, chroma and hue, divided by the formula's SL, SC and SH) with
// dE00^2 ~ |R d|^2 for a small linear-RGB difference d. The rotation term for
// blues is left out.
std::array<std::array<double, 3>, 3> Ciede2000Gradient(double red, double green, double blue);

// The taps -radius..radius of a Gaussian of `sigma` pixels, normalised to
// sum 1, into taps[0..2 radius].
void GaussianKernel(double sigma, int radius, float* taps);

// The taps of a Gaussian of sigma 1 pixel, cut off `radius` pixels either
// side and normalised to sum 1.
template <int Radius>
const std::array<float, 2 * Radius + 1>& GaussianTaps() {
  static const std::array<float, 2 * Radius + 1> taps = [] {
    std::array<float, 2 * Radius + 1> t{};
    GaussianKernel(1.0, Radius, t.data());
    return t;
  }();
  return taps;
}

// The part of a plane that a blur writes.
struct BlurWindow {
  int firstColumn, firstRow, width, height;
};

// Gaussian blur, sigma 1 pixel (taps to 4 pixels either side), of a
// row-major `width` x `height` plane, edges repeating the outermost pixel:
// writes the blurred values of `window` to `out`, row-major. `scratch`
// holds the horizontal pass.
void GaussianBlur(const float* plane, int width, int height, const BlurWindow& window,
                  std::vector<float>& scratch, float* out);
// The same with a Gaussian of `sigma` pixels, taps to `radius` (at most 16)
// pixels either side.
void GaussianBlur(const float* plane, int width, int height, const BlurWindow& window, double sigma,
                  int radius, std::vector<float>& scratch, float* out);

// A separable blur with `taps` (-radius..radius, `taps` pointing at the
// middle one) of a row-major plane `stride` floats wide and `rows` high whose
// outer `radius` columns and rows are a margin: writes every inner pixel of
// `out`, leaves the margin alone. `pass` (the plane's size) holds the
// horizontal pass. For planes that carry their own margin, with no edge
// handling.
void BlurInside(const float* plane, int stride, int rows, const float* taps, int radius,
                float* pass, float* out);

}  // namespace duoframe
