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

#include "dither.h"
#include "engine_steps.h"
#include "nearest_color.h"

namespace duoframe {

namespace {

inline int Clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

#if defined(__SSE2__)

// While rows are dithered they are held as wide rows: red, green and blue in
// the 16-bit lanes 0, 1 and 2 of eight bytes a pixel, so that one load or
// store moves a pixel's three channels.
void Widen(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
           std::uint64_t* wide) {
  const __m128i zero = _mm_setzero_si128();
  for (int x = 0; x < kPictureWidth; x += 16) {
    const __m128i red = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + x));
    const __m128i green = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
    const __m128i blue = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    for (int half = 0; half < 2; ++half) {
      const __m128i r16 = half == 0 ? _mm_unpacklo_epi8(red, zero) : _mm_unpackhi_epi8(red, zero);
      const __m128i g16 =
          half == 0 ? _mm_unpacklo_epi8(green, zero) : _mm_unpackhi_epi8(green, zero);
      const __m128i b16 = half == 0 ? _mm_unpacklo_epi8(blue, zero) : _mm_unpackhi_epi8(blue, zero);
      const __m128i rgLow = _mm_unpacklo_epi16(r16, g16);  // r0 g0 r1 g1 r2 g2 r3 g3
      const __m128i rgHigh = _mm_unpackhi_epi16(r16, g16);
      const __m128i bLow = _mm_unpacklo_epi16(b16, zero);  // b0 0 b1 0 b2 0 b3 0
      const __m128i bHigh = _mm_unpackhi_epi16(b16, zero);
      auto* out = reinterpret_cast<__m128i*>(wide + x + 8 * half);
      _mm_storeu_si128(out + 0, _mm_unpacklo_epi32(rgLow, bLow));  // r0 g0 b0 0 r1 g1 b1 0
      _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(rgLow, bLow));
      _mm_storeu_si128(out + 2, _mm_unpacklo_epi32(rgHigh, bHigh));
      _mm_storeu_si128(out + 3, _mm_unpackhi_epi32(rgHigh, bHigh));
    }
  }
}

void Narrow(const std::uint64_t* wide, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) {
  for (int x = 0; x < kPictureWidth; x += 16) {
    __m128i red[2], green[2], blue[2];
    for (int half = 0; half < 2; ++half) {
      const auto* in = reinterpret_cast<const __m128i*>(wide + x + 8 * half);
      const __m128i p01 = _mm_loadu_si128(in + 0), p23 = _mm_loadu_si128(in + 1);
      const __m128i p45 = _mm_loadu_si128(in + 2), p67 = _mm_loadu_si128(in + 3);
      const __m128i a = _mm_unpacklo_epi16(p01, p23);  // r0 r2 g0 g2 b0 b2 0 0
      const __m128i c = _mm_unpackhi_epi16(p01, p23);  // r1 r3 g1 g3 b1 b3 0 0
      const __m128i d = _mm_unpacklo_epi16(p45, p67);
      const __m128i e = _mm_unpackhi_epi16(p45, p67);
      const __m128i rg0 = _mm_unpacklo_epi16(a, c);  // r0 r1 r2 r3 g0 g1 g2 g3
      const __m128i b0 = _mm_unpackhi_epi16(a, c);   // b0 b1 b2 b3 0 0 0 0
      const __m128i rg4 = _mm_unpacklo_epi16(d, e);
      const __m128i b4 = _mm_unpackhi_epi16(d, e);
      red[half] = _mm_unpacklo_epi64(rg0, rg4);
      green[half] = _mm_unpackhi_epi64(rg0, rg4);
      blue[half] = _mm_unpacklo_epi64(b0, b4);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r + x), _mm_packus_epi16(red[0], red[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g + x), _mm_packus_epi16(green[0], green[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b + x), _mm_packus_epi16(blue[0], blue[1]));
  }
}

// The palette's colours as wide pixels, beside its nearest-colour tables.
struct PaletteVectors {
  const detail::NearestTables& nearest;
  __m128i color[16];
  explicit PaletteVectors(const detail::NearestTables& tables) : nearest(tables) {
    for (int i = 0; i < 16; ++i) {
      const PixelWord c = tables.colors[i];
      color[i] = _mm_setr_epi16(RedOf(c), GreenOf(c), BlueOf(c), 0, 0, 0, 0, 0);
    }
  }
};

inline __m128i Clamp(__m128i v) {
  return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

inline __m128i LoadPixel(const std::uint64_t* row, int x) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x));
}

inline void StorePixel(std::uint64_t* row, int x, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), v);
}

// One row's diffusion, a pixel at a time. Between steps it keeps the term
// for the pixel to its right and the partly summed values of the two pixels
// below the current one, which are stored once their last term is in. The
// picture's last row diffuses into a scratch row that is never read back.
struct RowDiffusion {
  std::uint64_t* row = nullptr;
  std::uint64_t* below = nullptr;
  std::uint8_t* indices = nullptr;
  __m128i offsets = _mm_setzero_si128();
  __m128i toRight = _mm_setzero_si128();    // 7q of the pixel to the left
  __m128i belowLeft = _mm_setzero_si128();  // below the previous pixel
  __m128i belowHere = _mm_setzero_si128();  // below this pixel

  void Start() { belowHere = LoadPixel(below, 0); }

  // kInside: 0 < x < kPictureWidth - 1, so both lower neighbours exist.
  template <bool kInside>
  void Step(int x, const PaletteVectors& palette) {
    const __m128i p = Clamp(_mm_add_epi16(LoadPixel(row, x), toRight));
    const std::uint8_t index = detail::NearestIndex(
        palette.nearest, _mm_extract_epi16(p, 0), _mm_extract_epi16(p, 1), _mm_extract_epi16(p, 2));
    indices[x] = index;
    const __m128i m = palette.color[index];
    StorePixel(row, x, m);

    const __m128i error = _mm_sub_epi16(Clamp(_mm_add_epi16(p, offsets)), m);
    // Truncating division by 16: round negative values toward zero first.
    const __m128i q = _mm_srai_epi16(
        _mm_add_epi16(error, _mm_and_si128(_mm_srai_epi16(error, 15), _mm_set1_epi16(15))), 4);
    const __m128i q2 = _mm_add_epi16(q, q);
    toRight = _mm_sub_epi16(_mm_slli_epi16(q, 3), q);  // 7q
    if (kInside || x > 0) {
      StorePixel(below, x - 1, Clamp(_mm_add_epi16(belowLeft, _mm_add_epi16(q2, q))));
    }
    belowLeft = Clamp(_mm_add_epi16(belowHere, _mm_add_epi16(_mm_add_epi16(q2, q2), q)));  // 5q
    if (kInside || x + 1 < kPictureWidth) {
      belowHere = Clamp(_mm_add_epi16(LoadPixel(below, x + 1), q));
    }
  }

  void Finish() { StorePixel(below, kPictureWidth - 1, belowLeft); }
};

// The rows' steps at time t where some row starts, ends or has not begun.
void StepAtEdges(RowDiffusion* rows, int count, int t, const PaletteVectors& palette) {
  for (int k = 0; k < count; ++k) {
    const int x = t - 2 * k;
    if (x < 0 || x >= kPictureWidth) continue;
    if (x == 0) rows[k].Start();
    if (x > 0 && x + 1 < kPictureWidth) {
      rows[k].Step<true>(x, palette);
    } else {
      rows[k].Step<false>(x, palette);
    }
    if (x == kPictureWidth - 1) rows[k].Finish();
  }
}

// The rows' steps while every row is inside its row (no start or end).
template <int kCount>
void StepInside(RowDiffusion* rows, int fromT, int toT, const PaletteVectors& palette) {
  for (int t = fromT; t < toT; ++t) {
    for (int k = 0; k < kCount; ++k) rows[k].Step<true>(t - 2 * k, palette);
  }
}

// Dithers rows firstRow .. firstRow + count - 1 (count 1..kMaxRowsInFlight).
// Pixel (x, y + 1) is complete once row y has passed x + 1, so each row runs
// two pixels behind the one above it. The rows' chains of dependent steps are
// independent of each other and overlap in the processor; every pixel still
// receives its terms in the same order as row after row.
}  // namespace

void Engine::DiffuseRows(const detail::NearestTables& nearest, int firstRow, int count,
                         int offsetRed, int offsetGreen, int offsetBlue) {
  auto& planes = SourcePlanes;
  auto& wide = DiffusionRows;
  // The rows themselves and the one below them, where it exists.
  const int held = std::min(count + 1, kPictureHeight - firstRow);
  for (int k = 0; k < held; ++k) {
    const int at = (firstRow + k) * kPictureWidth;
    Widen(&planes[0][at], &planes[1][at], &planes[2][at], &wide[k * kPictureWidth]);
  }
  // Offsets beyond +-255 act like +-255 once clamped; keep them in 16 bits.
  const auto lane = [](int v) { return static_cast<short>(std::clamp(v, -512, 512)); };
  const __m128i offsets =
      _mm_setr_epi16(lane(offsetRed), lane(offsetGreen), lane(offsetBlue), 0, 0, 0, 0, 0);
  // Below the picture's last row: the scratch row after those held.
  std::uint64_t* const scratch = wide.data() + held * kPictureWidth;
  if (held == count) std::fill_n(scratch, kPictureWidth, 0);
  RowDiffusion rows[Engine::kMaxRowsInFlight];
  for (int k = 0; k < count; ++k) {
    rows[k].row = &wide[k * kPictureWidth];
    rows[k].below = k + 1 < held ? &wide[(k + 1) * kPictureWidth] : scratch;
    rows[k].indices = &IndexMap[(firstRow + k) * kPictureWidth];
    rows[k].offsets = offsets;
  }
  const PaletteVectors palette(nearest);
  // Every row is inside its row from t = 2 * (count - 1) + 1 (the last row's
  // second pixel) up to t = kPictureWidth - 2 (the first row's last but one).
  const int insideFrom = 2 * (count - 1) + 1;
  const int insideTo = kPictureWidth - 1;
  int t = 0;
  for (; t < insideFrom; ++t) StepAtEdges(rows, count, t, palette);
  if (count == Engine::kMaxRowsInFlight) {
    StepInside<Engine::kMaxRowsInFlight>(rows, t, insideTo, palette);
    t = insideTo;
  }
  for (; t < kPictureWidth + 2 * (count - 1); ++t) StepAtEdges(rows, count, t, palette);
  for (int k = 0; k < held; ++k) {
    const int at = (firstRow + k) * kPictureWidth;
    Narrow(&wide[k * kPictureWidth], &planes[0][at], &planes[1][at], &planes[2][at]);
  }
}

namespace {

#else

void AddClamped(std::uint8_t& target, int delta) {
  target = static_cast<std::uint8_t>(Clamp255(target + delta));
}

#endif

}  // namespace

void Engine::QuantizeRows(const ConvertSettings& settings, int firstRow, int count) {
  const int end = std::min(firstRow + count, kPictureHeight);
  if (UsesGeneralDither(settings)) {
    for (int y = firstRow; y < end; ++y) DitherRow(settings, y);
    return;
  }
#if defined(__SSE2__)
  if (settings.mode == ConversionMode::kFloydSteinberg) {
    for (int y = firstRow; y < end; y += kMaxRowsInFlight) {
      DiffuseRows(NearestTablesFor(settings.palette), y, std::min(kMaxRowsInFlight, end - y),
                  settings.offsetRed, settings.offsetGreen, settings.offsetBlue);
    }
    return;
  }
#endif
  for (int y = firstRow; y < end; ++y) QuantizeRow(settings, y);
}

void Engine::QuantizeRow(const ConvertSettings& settings, int row) {
  if (UsesGeneralDither(settings)) {
    DitherRow(settings, row);
    return;
  }
  const int offsetRed = settings.offsetRed;
  const int offsetGreen = settings.offsetGreen;
  const int offsetBlue = settings.offsetBlue;
  const int rowOffset = row * kPictureWidth;
  const detail::NearestTables& nearest = NearestTablesFor(settings.palette);

  if (settings.mode == ConversionMode::kFloydSteinberg) {
#if defined(__SSE2__)
    DiffuseRows(nearest, row, 1, offsetRed, offsetGreen, offsetBlue);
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
    const std::uint8_t index = detail::NearestIndex(nearest, adjusted);
    IndexMap[i] = index;
    const PixelWord c = nearest.colors[index];
    SourcePlanes[0][i] = RedOf(c);
    SourcePlanes[1][i] = GreenOf(c);
    SourcePlanes[2][i] = BlueOf(c);
  }
}

}  // namespace duoframe
