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
  std::uint8_t* r;
  std::uint8_t* g;
  std::uint8_t* b;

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

void DiffuseRow(const Planes& row, const Planes& below, bool hasBelow, std::uint8_t* indices,
                __m128i offsets) {
  const PaletteVectors& palette = Palette();
  __m128i toRight = _mm_setzero_si128();  // 7q of the pixel to the left
  // Below the previous pixel and below this one: values with the terms they
  // have received so far.
  __m128i belowLeft = _mm_setzero_si128();
  __m128i belowHere = hasBelow ? below.Load(0) : _mm_setzero_si128();
  for (int x = 0; x < kPictureWidth; ++x) {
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
    if (!hasBelow) continue;
    if (x > 0) below.Store(x - 1, Clamp(_mm_add_epi16(belowLeft, _mm_add_epi16(q2, q))));  // 3q
    belowLeft = Clamp(_mm_add_epi16(belowHere, _mm_add_epi16(_mm_add_epi16(q2, q2), q)));  // 5q
    if (x + 1 < kPictureWidth) belowHere = Clamp(_mm_add_epi16(below.Load(x + 1), q));
  }
  if (hasBelow) below.Store(kPictureWidth - 1, belowLeft);
}

#else

void AddClamped(std::uint8_t& target, int delta) {
  target = static_cast<std::uint8_t>(Clamp255(target + delta));
}

#endif

}  // namespace

void Engine::QuantizeRow(int mode, int offsetRed, int offsetGreen, int offsetBlue, int row) {
  const int rowOffset = row * kPictureWidth;

  if (mode == kModeFloydSteinberg) {
#if defined(__SSE2__)
    const bool hasBelow = row + 1 < kPictureHeight;
    const int belowOffset = hasBelow ? rowOffset + kPictureWidth : rowOffset;
    const Planes here{&SourcePlanes[0][rowOffset], &SourcePlanes[1][rowOffset],
                      &SourcePlanes[2][rowOffset]};
    const Planes below{&SourcePlanes[0][belowOffset], &SourcePlanes[1][belowOffset],
                       &SourcePlanes[2][belowOffset]};
    // Offsets beyond +-255 act like +-255 once clamped; keep them in 16 bits.
    const auto lane = [](int v) {
      return static_cast<short>(v < -512 ? -512 : (v > 512 ? 512 : v));
    };
    DiffuseRow(here, below, hasBelow, &IndexMap[rowOffset],
               _mm_setr_epi16(lane(offsetRed), lane(offsetGreen), lane(offsetBlue), 0, 0, 0, 0, 0));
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
