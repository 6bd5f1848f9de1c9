// The single-frame dithers: one table of error-diffusion kernels, the Bayer
// threshold patterns, strength, serpentine rows and the perceptual match.
//
// Error diffusion follows Floyd-Steinberg's rule: every pixel is matched as
// it stands (the errors it received included); per channel, error =
// clamp(value + offset) - match, scaled by the strength (truncated toward
// zero), is shared among the kernel's neighbours (truncated toward zero), each
// sum clamped to 0..255 as it is added; neighbours outside the picture
// receive nothing. Ordered dithering adds the offsets and the pattern's
// threshold for the pixel's place, clamped, then matches; nothing is passed
// on.

#include "dither.h"

#include <algorithm>

#include "duoframe/color.h"
#include "nearest_color.h"

namespace duoframe {

namespace {

constexpr DiffusionKernel kKernels[] = {
    {DitherKind::kFloydSteinberg, 16, true, 4, {{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}}},
    {DitherKind::kAtkinson,
     8,
     false,
     6,
     {{{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}}},
    {DitherKind::kSierraLite, 4, false, 3, {{{1, 0, 2}, {-1, 1, 1}, {0, 1, 1}}}},
    {DitherKind::kJarvis,
     48,
     false,
     12,
     {{{1, 0, 7},
       {2, 0, 5},
       {-2, 1, 3},
       {-1, 1, 5},
       {0, 1, 7},
       {1, 1, 5},
       {2, 1, 3},
       {-2, 2, 1},
       {-1, 2, 3},
       {0, 2, 5},
       {1, 2, 3},
       {2, 2, 1}}}},
    {DitherKind::kStucki,
     42,
     false,
     12,
     {{{1, 0, 8},
       {2, 0, 4},
       {-2, 1, 2},
       {-1, 1, 4},
       {0, 1, 8},
       {1, 1, 4},
       {2, 1, 2},
       {-2, 2, 1},
       {-1, 2, 2},
       {0, 2, 4},
       {1, 2, 2},
       {2, 2, 1}}}},
    {DitherKind::kBurkes,
     32,
     false,
     7,
     {{{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}}},
};

// The depth of the ordered patterns at full strength, in 8-bit levels: the
// thresholds spread evenly over -kBayerDepth/2 .. +kBayerDepth/2 (48 and 96
// came out less close on the photos, before and after the blur).
constexpr int kBayerDepth = 64;

// Entry (x, y) of the n x n Bayer matrix (0 .. n*n - 1): M(2n) is 4 M(n)
// plus 0, 2, 3, 1 in its top-left, top-right, bottom-left and bottom-right
// quadrants, so the lowest bits of x and y give the most significant digit.
int BayerIndex(int n, int x, int y) {
  int value = 0;
  for (int bit = 1; bit < n; bit *= 2) {
    const int qx = (x & bit) != 0, qy = (y & bit) != 0;
    value = value * 4 + (qy ? (qx ? 1 : 3) : (qx ? 2 : 0));
  }
  return value;
}

inline int Clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Division by a kernel's divisor, truncated toward zero, as a multiplication
// and a shift: exact while |n| * divisor stays below 2^20 (errors are at most
// 255 times a weight of at most 8, divisors at most 48).
struct Divider {
  static constexpr int kShift = 20;
  int reciprocal;  // 2^20 / divisor, rounded up
  explicit Divider(int divisor) : reciprocal(((1 << kShift) + divisor - 1) / divisor) {}
  int operator()(int n) const {
    return n >= 0 ? (n * reciprocal) >> kShift : -((-n * reciprocal) >> kShift);
  }
};

// The palette colour a pixel takes, by the settings' distance.
struct ColorMatcher {
  const detail::NearestTables& rgb;
  bool perceptual = false;
  std::array<std::array<float, 3>, 16> oklab{};

  ColorMatcher(const detail::NearestTables& tables, ColorMatch match)
      : rgb(tables), perceptual(match == ColorMatch::kPerceptual) {
    if (!perceptual) return;
    const auto& decode = SrgbDecodeTable();
    for (int i = 0; i < 16; ++i) {
      const PixelWord c = tables.colors[i];
      oklab[i] = LinearToOklab(decode[RedOf(c)], decode[GreenOf(c)], decode[BlueOf(c)]);
    }
  }

  // Ties go to the lowest index, as in the RGB distance.
  std::uint8_t Match(int r, int g, int b) const {
    if (!perceptual) return detail::NearestIndex(rgb, r, g, b);
    const auto& decode = SrgbDecodeTable();
    const auto p = LinearToOklab(decode[r], decode[g], decode[b]);
    std::uint8_t best = 0;
    float bestDistance = 0;
    for (int i = 0; i < 16; ++i) {
      const float dl = p[0] - oklab[i][0], da = p[1] - oklab[i][1], db = p[2] - oklab[i][2];
      const float d = dl * dl + da * da + db * db;
      if (i == 0 || d < bestDistance) bestDistance = d, best = static_cast<std::uint8_t>(i);
    }
    return best;
  }
};

}  // namespace

const DiffusionKernel* FindDiffusionKernel(DitherKind kind) {
  for (const DiffusionKernel& k : kKernels) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

int BayerSize(DitherKind kind) {
  switch (kind) {
    case DitherKind::kBayer2:
      return 2;
    case DitherKind::kBayer4:
      return 4;
    case DitherKind::kBayer8:
      return 8;
    default:
      return 0;
  }
}

bool UsesGeneralDither(const ConvertSettings& settings) {
  const DitherSettings& d = settings.dither;
  if (d.colorMatch != ColorMatch::kRgb) return true;
  if (settings.mode != ConversionMode::kFloydSteinberg) return false;
  return d.kind != DitherKind::kFloydSteinberg || d.strength != kMaxDitherStrength || d.serpentine;
}

void Engine::DitherRow(const ConvertSettings& settings, int row) {
  const ColorMatcher matcher(NearestTablesFor(settings.palette), settings.dither.colorMatch);
  const int offsets[3] = {settings.offsetRed, settings.offsetGreen, settings.offsetBlue};
  const bool nearest = settings.mode != ConversionMode::kFloydSteinberg;
  const int strength = std::clamp(settings.dither.strength, 0, kMaxDitherStrength);
  const DiffusionKernel* kernel = nearest ? nullptr : FindDiffusionKernel(settings.dither.kind);
  const int bayer = nearest ? 0 : BayerSize(settings.dither.kind);
  const Divider divide(kernel != nullptr ? kernel->divisor : 1);
  const bool backwards = kernel != nullptr && settings.dither.serpentine && row % 2 == 1;
  const int step = backwards ? -1 : 1;
  auto& planes = SourcePlanes;
  for (int n = 0; n < kPictureWidth; ++n) {
    const int x = backwards ? kPictureWidth - 1 - n : n;
    const int i = row * kPictureWidth + x;
    int value[3];
    for (int c = 0; c < 3; ++c) value[c] = planes[c][i];
    std::uint8_t index;
    if (kernel == nullptr) {
      // Nearest colour and ordered dithering shift the pixel before matching.
      int shift = 0;
      if (bayer > 0) {
        const int cells = bayer * bayer;
        const int level =
            2 * BayerIndex(bayer, x % bayer, row % bayer) + 1 - cells;  // odd, +-cells
        shift = level * kBayerDepth * strength / (2 * cells * kMaxDitherStrength);
      }
      index = matcher.Match(Clamp255(value[0] + offsets[0] + shift),
                            Clamp255(value[1] + offsets[1] + shift),
                            Clamp255(value[2] + offsets[2] + shift));
    } else {
      index = matcher.Match(value[0], value[1], value[2]);
    }
    IndexMap[i] = index;
    const PixelWord m = matcher.rgb.colors[index];
    const int match[3] = {static_cast<int>(RedOf(m)), static_cast<int>(GreenOf(m)),
                          static_cast<int>(BlueOf(m))};
    for (int c = 0; c < 3; ++c) {
      planes[c][i] = static_cast<std::uint8_t>(match[c]);
      if (kernel == nullptr) continue;
      const int error =
          (Clamp255(value[c] + offsets[c]) - match[c]) * strength / kMaxDitherStrength;
      const int q = divide(error);
      for (int t = 0; t < kernel->tapCount; ++t) {
        const DiffusionTap& tap = kernel->taps[t];
        const int nx = x + step * tap.dx, ny = row + tap.dy;
        if (nx < 0 || nx >= kPictureWidth || ny >= kPictureHeight) continue;
        const int share = kernel->divideFirst ? tap.weight * q : divide(error * tap.weight);
        auto& target = planes[c][ny * kPictureWidth + nx];
        target = static_cast<std::uint8_t>(Clamp255(target + share));
      }
    }
  }
}

}  // namespace duoframe
