// Channel offsets and row quantisation, with optional Floyd-Steinberg error
// diffusion.
//
// Floyd-Steinberg: every pixel is matched unadjusted; the offsets act only
// through the error it passes on. Per channel, error = clamp(value + offset) -
// match, q = error / 16 truncated toward zero, and the neighbours receive 7q
// (right), 3q (lower-left), 5q (below) and q (lower-right), each sum clamped
// to 0..255 as it is added, in pixel order. Neighbours outside the picture
// receive nothing.
//
// Once a pixel has been read nothing in its row writes to it again, so the
// match made while diffusing is final: it is recorded and written back in the
// same step rather than in a second pass that would find the same colour.

#include <algorithm>

#include "duoframe/engine.h"
#include "nearest_colour.h"

namespace duoframe {

namespace {

inline int Clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

#if defined(__SSE2__)

// Red, green and blue travel together in 16-bit lanes 0, 1 and 2.
struct Planes {
  std::uint8_t* r = nullptr;
  std::uint8_t* g = nullptr;
  std::uint8_t* b = nullptr;

  __m128i Load(int i) const { return _mm_setr_epi16(r[i], g[i], b[i], 0, 0, 0, 0, 0); }
  void Store(int i, __m128i v) const {
    r[i] = static_cast<std::uint8_t>(_mm_extract_epi16(v, 0));
    g[i] = static_cast<std::uint8_t>(_mm_extract_epi16(v, 1));
    b[i] = static_cast<std::uint8_t>(_mm_extract_epi16(v, 2));
  }
};

struct PaletteVectors {
  __m128i colour[16];
  PaletteVectors() {
    for (int i = 0; i < 16; ++i) {
      const PaletteEntry& e = C64Palette[i];
      colour[i] = _mm_setr_epi16(e.red, e.green, e.blue, 0, 0, 0, 0, 0);
    }
  }
};

const PaletteVectors& Palette() {
  static const PaletteVectors vectors;
  return vectors;
}

inline __m128i Clamp(__m128i v) {
  return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// One row's diffusion, a pixel at a time. Between steps it keeps the term
// for the pixel to its right and the partly summed values of the two pixels
// below the current one, which are stored once their last term is in.
struct RowDiffusion {
  Planes row, below;
  bool hasBelow = false;
  std::uint8_t* indices = nullptr;
  __m128i offsets = _mm_setzero_si128();
  __m128i toRight = _mm_setzero_si128();    // 7q of the pixel to the left
  __m128i belowLeft = _mm_setzero_si128();  // below the previous pixel
  __m128i belowHere = _mm_setzero_si128();  // below this pixel

  void Start() {
    if (hasBelow) belowHere = below.Load(0);
  }

  void Step(int x, const PaletteVectors& palette) {
    const __m128i p = Clamp(_mm_add_epi16(row.Load(x), toRight));
    const std::uint8_t index = detail::NearestIndex(
        _mm_extract_epi16(p, 0), _mm_extract_epi16(p, 1), _mm_extract_epi16(p, 2));
    indices[x] = index;
    const __m128i m = palette.colour[index];
    row.Store(x, m);

    const __m128i error = _mm_sub_epi16(Clamp(_mm_add_epi16(p, offsets)), m);
    // Truncating division by 16: round negative values toward zero first.
    const __m128i q = _mm_srai_epi16(
        _mm_add_epi16(error, _mm_and_si128(_mm_srai_epi16(error, 15), _mm_set1_epi16(15))), 4);
    const __m128i q2 = _mm_add_epi16(q, q);
    toRight = _mm_sub_epi16(_mm_slli_epi16(q, 3), q);  // 7q
    if (!hasBelow) return;
    if (x > 0) below.Store(x - 1, Clamp(_mm_add_epi16(belowLeft, _mm_add_epi16(q2, q))));  // 3q
    belowLeft = Clamp(_mm_add_epi16(belowHere, _mm_add_epi16(_mm_add_epi16(q2, q2), q)));  // 5q
    if (x + 1 < kPictureWidth) belowHere = Clamp(_mm_add_epi16(below.Load(x + 1), q));
  }

  void Finish() {
    if (hasBelow) below.Store(kPictureWidth - 1, belowLeft);
  }
};

#endif

}  // namespace

#if defined(__SSE2__)

namespace {

RowDiffusion MakeRowDiffusion(Engine& engine, int row, int offsetRed, int offsetGreen,
                              int offsetBlue) {
  auto& planes = engine.SourcePlanes;
  const int at = row * kPictureWidth;
  const bool hasBelow = row + 1 < kPictureHeight;
  const int below = hasBelow ? at + kPictureWidth : at;
  // Offsets beyond +-255 act like +-255 once clamped; keep them in 16 bits.
  const auto lane = [](int v) { return static_cast<short>(v < -512 ? -512 : (v > 512 ? 512 : v)); };
  return RowDiffusion{
      {&planes[0][at], &planes[1][at], &planes[2][at]},
      {&planes[0][below], &planes[1][below], &planes[2][below]},
      hasBelow,
      &engine.IndexMap[at],
      _mm_setr_epi16(lane(offsetRed), lane(offsetGreen), lane(offsetBlue), 0, 0, 0, 0, 0)};
}

}  // namespace

#endif

void Engine::QuantizeRows(int mode, int offsetRed, int offsetGreen, int offsetBlue, int firstRow,
                          int count) {
  const int end = std::min(firstRow + count, kPictureHeight);
#if defined(__SSE2__)
  if (mode == kModeFloydSteinberg && end - firstRow <= kMaxRowsInFlight) {
    // Pixel (x, y + 1) is complete once row y has passed x + 1, so each row
    // can run two pixels behind the one above it. The rows' chains of
    // dependent steps are independent of each other and overlap in the
    // processor; every pixel still receives its terms in the same order.
    const PaletteVectors& palette = Palette();
    RowDiffusion rows[kMaxRowsInFlight];
    const int n = end - firstRow;
    for (int k = 0; k < n; ++k) {
      rows[k] = MakeRowDiffusion(*this, firstRow + k, offsetRed, offsetGreen, offsetBlue);
    }
    for (int t = 0; t < kPictureWidth + 2 * (n - 1); ++t) {
      for (int k = 0; k < n; ++k) {
        const int x = t - 2 * k;
        if (x < 0 || x >= kPictureWidth) continue;
        if (x == 0) rows[k].Start();
        rows[k].Step(x, palette);
        if (x == kPictureWidth - 1) rows[k].Finish();
      }
    }
    return;
  }
#endif
  for (int y = firstRow; y < end; ++y) QuantizeRow(mode, offsetRed, offsetGreen, offsetBlue, y);
}

void Engine::QuantizeRow(int mode, int offsetRed, int offsetGreen, int offsetBlue, int row) {
  const int rowOffset = row * kPictureWidth;

  if (mode == kModeFloydSteinberg) {
#if defined(__SSE2__)
    RowDiffusion diffusion = MakeRowDiffusion(*this, row, offsetRed, offsetGreen, offsetBlue);
    const PaletteVectors& palette = Palette();
    diffusion.Start();
    for (int x = 0; x < kPictureWidth; ++x) diffusion.Step(x, palette);
    diffusion.Finish();
#else
    const int offsets[3] = {offsetRed, offsetGreen, offsetBlue};
    const bool hasBelow = row + 1 < kPictureHeight;
    for (int x = 0; x < kPictureWidth; ++x) {
      const int i = rowOffset + x;
      const PixelWord p = ReadSourcePixel(x, rowOffset);
      const PixelWord m = NearestPaletteColor(p, x, rowOffset);
      const int pc[3] = {RedOf(p), GreenOf(p), BlueOf(p)};
      const int mc[3] = {RedOf(m), GreenOf(m), BlueOf(m)};
      for (int c = 0; c < 3; ++c) {
        const int q = (Clamp255(pc[c] + offsets[c]) - mc[c]) / 16;
        auto& plane = SourcePlanes[c];
        plane[i] = static_cast<std::uint8_t>(mc[c]);
        if (x + 1 < kPictureWidth) AddClamped(plane[i + 1], 7 * q);
        if (hasBelow) {
          const int below = i + kPictureWidth;
          if (x > 0) AddClamped(plane[below - 1], 3 * q);
          AddClamped(plane[below], 5 * q);
          if (x + 1 < kPictureWidth) AddClamped(plane[below + 1], q);
        }
      }
    }
#endif
    return;
  }

  // Nearest colour: the offsets shift every pixel before it is matched.
  for (int x = 0; x < kPictureWidth; ++x) {
    const int i = rowOffset + x;
    const PixelWord adjusted =
        MakePixel(static_cast<unsigned>(Clamp255(SourcePlanes[0][i] + offsetRed)),
                  static_cast<unsigned>(Clamp255(SourcePlanes[1][i] + offsetGreen)),
                  static_cast<unsigned>(Clamp255(SourcePlanes[2][i] + offsetBlue)));
    const std::uint8_t index = detail::NearestIndex(adjusted);
    IndexMap[i] = index;
    const PaletteEntry& e = C64Palette[index];
    SourcePlanes[0][i] = e.red;
    SourcePlanes[1][i] = e.green;
    SourcePlanes[2][i] = e.blue;
  }
}

}  // namespace duoframe
