// OKLab of linear-light sRGB: a cone response (LMS), its cube root, and a
// mixing to lightness and two opponent axes.

#include "duoframe/color.h"
#include "float_bits.h"

namespace duoframe {

namespace {

float Root(float v) {
  return v > 0 ? CubeRoot(v) : 0.0f;
}

}  // namespace

std::array<float, 3> LinearToOklab(float red, float green, float blue) {
  const float l = Root(0.4122214708f * red + 0.5363325363f * green + 0.0514459929f * blue);
  const float m = Root(0.2119034982f * red + 0.6806995451f * green + 0.1073969566f * blue);
  const float s = Root(0.0883024619f * red + 0.2817188376f * green + 0.6299787005f * blue);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

}  // namespace duoframe
