// The choices that leave both video frames alone, made for the packer.
//
// Which bytes the viewer draws from, and with what (see display.h and
// c64_frames.cpp): on rows 3-192 every group right of the three FLI-bug
// columns is drawn from its own screen byte and bitmap byte and its cell's
// colour-RAM nibble, and from nothing else; those groups may be written in
// any way that shows each of their four pixels in the same colour. The bug
// columns draw $FF and a colour nibble from the bus instead of their screen
// bytes and colour RAM. Everything else is kept but for the bytes that are
// never drawn.
#include "duoframe/packable_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace duoframe {
namespace {

constexpr int kFliBugColumns = 3;
constexpr int kFirstFreeRow = 3, kLastFreeRow = 192;  // rows with FLI on both sides
constexpr int kLastFliRow = 193;
constexpr int kRowTwoFirstFetch = 23;  // row 2 fetches its screen from this column on
constexpr int kOtherFrame = kIfliFrameSize;  // from a byte of frame A to its place in B

int CellRow(int cell) { return cell / kCellColumns; }
int CellColumn(int cell) { return cell % kCellColumns; }
int Row(int cell, int line) { return CellRow(cell) * kCellLines + line; }

// A group drawn from its own bytes only.
bool FreeGroup(int cell, int line) {
  const int row = Row(cell, line);
  return CellColumn(cell) >= kFliBugColumns && row >= kFirstFreeRow && row <= kLastFreeRow;
}

bool ScreenNeverDrawn(int cell, int line) {
  const int cellRow = CellRow(cell), column = CellColumn(cell), row = Row(cell, line);
  if (cellRow == kCellRows - 1 && line >= 2) return true;  // rows 194-196 draw row 193's
  if (cellRow == 0 && line == 1) return true;              // row 1 draws screen 0
  if (cellRow == 0 && line == 2 && column < kRowTwoFirstFetch) return true;
  return column < kFliBugColumns && row >= kFirstFreeRow && row <= kLastFliRow;
}

bool BitmapNeverDrawn(int cell, int line) {
  return CellRow(cell) == kCellRows - 1 && line >= 5;  // rows 197-199: the border
}

int PairAt(std::uint8_t bits, int pixel) { return bits >> (6 - 2 * pixel) & 3; }

int ColorOf(int pair, std::uint8_t screen, int colorRam) {
  switch (pair) {
    case 1: return screen >> 4;
    case 2: return screen & 0x0F;
    case 3: return colorRam;
    default: return 0;
  }
}

// The choices made so far, and the bytes each choice would like to repeat.
class Chooser {
 public:
  explicit Chooser(const IfliImageBytes& image) : in_(image), out_(image) {}

  IfliImageBytes Run() {
    for (int cell = kCellCount - 1; cell >= 0; --cell) ChooseColorRam(cell);
    for (const int frame : {1, 0}) {
      for (int cell = kCellCount - 1; cell >= 0; --cell) {
        for (int line = kCellLines - 1; line >= 0; --line) {
          if (FreeGroup(cell, line)) {
            ChooseGroup(frame, cell, line);
            continue;
          }
          if (ScreenNeverDrawn(cell, line)) ChooseFree(ScreenOffset(frame, line, cell), ScreenReferences(frame, cell, line));
          if (BitmapNeverDrawn(cell, line)) ChooseFree(BitmapOffset(frame, cell, line), BitmapReferences(frame, cell, line));
        }
      }
    }
    return out_;
  }

 private:
  // The bytes a byte may repeat, and what repeating each is worth.
  struct References {
    std::array<int, 12> offsets{};
    std::array<std::uint8_t, 12> values{};
    std::array<int, 12> worth{};
    int count = 0;
    void Add(int offset) { offsets[count++] = offset; }
  };

  // Written before the screen byte: the same one in frame B, in the lines
  // above (the screens above it in memory), of the next cell and of the cell
  // below.
  References ScreenReferences(int frame, int cell, int line) const {
    References r;
    const int at = ScreenOffset(frame, line, cell);
    if (frame == 0) r.Add(at + kOtherFrame);
    for (int above = line + 1; above < kCellLines; ++above) r.Add(ScreenOffset(frame, above, cell));
    r.Add(at + 1);
    if (cell + kCellColumns < kCellCount) r.Add(at + kCellColumns);
    return Weighed(at, r);
  }
  // Written before the bitmap byte: the same one in frame B, the next line's
  // and the next cell's.
  References BitmapReferences(int frame, int cell, int line) const {
    References r;
    const int at = BitmapOffset(frame, cell, line);
    if (frame == 0) r.Add(at + kOtherFrame);
    r.Add(at + 1);
    r.Add(at + kCellLines);
    return Weighed(at, r);
  }

  // Repeating a reference at `at` is worth 1, and 2 more for each byte
  // written just before that repeats the byte at the same distance (up to
  // 64): a byte that carries a match on is worth more than one that would
  // start a new one.
  References Weighed(int at, References r) const {
    constexpr int kLookBack = 64;
    for (int i = 0; i < r.count; ++i) {
      r.values[i] = out_[r.offsets[i]];
      const int distance = r.offsets[i] - at;
      const int end = std::min(kLookBack, static_cast<int>(kIfliImageSize) - 1 - at - distance);
      r.worth[i] = 1 + 2 * RepeatedBefore(at, distance, end);
    }
    return r;
  }

  // How many of the `most` bytes after `at` equal those `distance` further
  // on, up to the first that does not: eight bytes a compare.
  int RepeatedBefore(int at, int distance, int most) const {
    int k = 0;
    while (k < most) {
      std::uint64_t a = 0, b = 0;
      const int n = std::min(8, most - k);
      std::memcpy(&a, out_.data() + at + 1 + k, static_cast<std::size_t>(n));
      std::memcpy(&b, out_.data() + at + 1 + k + distance, static_cast<std::size_t>(n));
      if (a != b) {
        const std::uint64_t x = a ^ b;  // the first byte is the lowest on a little-endian machine
        return k + (std::endian::native == std::endian::little ? std::countr_zero(x) : std::countl_zero(x)) / 8;
      }
      k += n;
    }
    return k;
  }

  static int Agreement(std::uint8_t value, const References& r) {
    int score = 0;
    for (int i = 0; i < r.count; ++i) score += r.values[i] == value ? r.worth[i] : 0;
    return score;
  }

  // A byte nobody sees: the reference it repeats best, or as it is.
  void ChooseFree(int offset, const References& r) {
    std::uint8_t best = out_[offset];
    int bestScore = Agreement(best, r);
    for (int i = 0; i < r.count; ++i) {
      const std::uint8_t v = r.values[i];
      const int score = Agreement(v, r);
      if (score > bestScore) {
        best = v;
        bestScore = score;
      }
    }
    out_[offset] = best;
  }

  // Colour RAM keeps four bits; a cell none of whose pixels shows its
  // nibble takes the next cell's byte.
  void ChooseColorRam(int cell) {
    const int at = ColorRamOffset(cell);
    const int cellRow = CellRow(cell);
    bool shown = cellRow == 0 || cellRow == kCellRows - 1;
    for (int frame = 0; frame < 2 && !shown && CellColumn(cell) >= kFliBugColumns; ++frame) {
      for (int line = 0; line < kCellLines; ++line) {
        const std::uint8_t bits = in_[BitmapOffset(frame, cell, line)];
        for (int pixel = 0; pixel < 4; ++pixel) shown = shown || PairAt(bits, pixel) == 3;
      }
    }
    if (!shown && cell + 1 < kCellCount) out_[at] = out_[at + 1];
  }

  // Every way of writing the group that shows its four colours: its two
  // screen colours from those of its pixels, of the bytes it may repeat, and
  // black; its bit pairs as the original's where they may stay, else as a
  // byte it may repeat. The most bytes repeated wins; the original on a tie.
  void ChooseGroup(int frame, int cell, int line) {
    const int screenAt = ScreenOffset(frame, line, cell);
    const int bitmapAt = BitmapOffset(frame, cell, line);
    const std::uint8_t screen = in_[screenAt], bits = in_[bitmapAt];
    const int colorRam = in_[ColorRamOffset(cell)] & 0x0F;
    const int newColorRam = out_[ColorRamOffset(cell)] & 0x0F;
    std::array<int, 4> colors{};
    for (int pixel = 0; pixel < 4; ++pixel) colors[pixel] = ColorOf(PairAt(bits, pixel), screen, colorRam);

    const References screenRefs = ScreenReferences(frame, cell, line);
    const References bitmapRefs = BitmapReferences(frame, cell, line);
    unsigned candidates = 1;  // colour numbers as bits
    for (const int c : colors) candidates |= 1u << c;
    for (int i = 0; i < screenRefs.count; ++i) {
      candidates |= 1u << (screenRefs.values[i] >> 4);
      candidates |= 1u << (screenRefs.values[i] & 0x0F);
    }

    std::uint8_t bestScreen = screen, bestBits = bits;
    int best = -1;
    const auto consider = [&](std::uint8_t s, int screenScore, std::uint8_t b) {
      const int score = screenScore + Agreement(b, bitmapRefs);
      if (score > best) {
        best = score;
        bestScreen = s;
        bestBits = b;
      }
    };
    // The original first, if the colour-RAM nibble it may use is still there.
    const auto shows = [&](std::uint8_t s, std::uint8_t b) {
      for (int pixel = 0; pixel < 4; ++pixel)
        if (ColorOf(PairAt(b, pixel), s, newColorRam) != colors[pixel]) return false;
      return true;
    };
    if (shows(screen, bits)) consider(screen, Agreement(screen, screenRefs), bits);
    // The colours only a screen nibble can show: the pair of nibbles must
    // hold them all.
    unsigned needed = 0;
    std::array<int, 4> fixedPairs{};  // 00 and 11, as bits 0 and 3
    for (int pixel = 0; pixel < 4; ++pixel) {
      const int c = colors[pixel];
      fixedPairs[pixel] = (c == 0 ? 1 : 0) | (c == newColorRam ? 8 : 0);
      if (fixedPairs[pixel] == 0) needed |= 1u << c;
    }
    for (unsigned highs = candidates; highs != 0; highs &= highs - 1) {
      const int high = std::countr_zero(highs);
      const unsigned left = needed & ~(1u << high);  // for the low nibble
      if (std::popcount(left) > 1) continue;
      for (unsigned lows = left != 0 ? left : candidates; lows != 0; lows &= lows - 1) {
        const int low = std::countr_zero(lows);
        const auto s = static_cast<std::uint8_t>(high << 4 | low);
        // The pairs each pixel may take, as a mask of four bits; every pixel
        // has one, as the nibbles hold the colours needed.
        std::array<int, 4> allowed{};
        std::uint8_t fallback = 0;
        for (int pixel = 0; pixel < 4; ++pixel) {
          const int c = colors[pixel];
          allowed[pixel] = fixedPairs[pixel] | (c == high ? 2 : 0) | (c == low ? 4 : 0);
          const int own = PairAt(bits, pixel);
          const int pair = allowed[pixel] >> own & 1 ? own : std::countr_zero(static_cast<unsigned>(allowed[pixel]));
          fallback = static_cast<std::uint8_t>(fallback | pair << (6 - 2 * pixel));
        }
        const int screenScore = Agreement(s, screenRefs);
        consider(s, screenScore, fallback);
        for (int i = 0; i < bitmapRefs.count; ++i) {
          const std::uint8_t b = bitmapRefs.values[i];
          bool fits = true;
          for (int pixel = 0; pixel < 4; ++pixel) fits = fits && (allowed[pixel] >> PairAt(b, pixel) & 1);
          if (fits) consider(s, screenScore, b);
        }
      }
    }
    out_[screenAt] = bestScreen;
    out_[bitmapAt] = bestBits;
  }

  const IfliImageBytes& in_;
  IfliImageBytes out_;
};

}  // namespace

IfliImageBytes PackableImage(const IfliImageBytes& image) { return Chooser(image).Run(); }

}  // namespace duoframe
