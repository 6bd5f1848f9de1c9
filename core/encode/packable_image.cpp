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
      int k = 1;
      while (k <= end && out_[at + k] == out_[at + k + distance]) ++k;
      r.worth[i] = 1 + 2 * (k - 1);
    }
    return r;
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
    std::array<bool, 16> candidate{};
    candidate[0] = true;
    for (const int c : colors) candidate[c] = true;
    for (int i = 0; i < screenRefs.count; ++i) {
      candidate[screenRefs.values[i] >> 4] = true;
      candidate[screenRefs.values[i] & 0x0F] = true;
    }

    std::uint8_t bestScreen = screen, bestBits = bits;
    int best = -1;
    const auto consider = [&](std::uint8_t s, std::uint8_t b) {
      const int score = Agreement(s, screenRefs) + Agreement(b, bitmapRefs);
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
    if (shows(screen, bits)) consider(screen, bits);
    for (int high = 0; high < 16; ++high) {
      if (!candidate[high]) continue;
      for (int low = 0; low < 16; ++low) {
        if (!candidate[low]) continue;
        const auto s = static_cast<std::uint8_t>(high << 4 | low);
        // The pairs each pixel may take, as a mask of four bits.
        std::array<int, 4> allowed{};
        bool possible = true;
        std::uint8_t fallback = 0;
        for (int pixel = 0; pixel < 4; ++pixel) {
          for (int pair = 0; pair < 4; ++pair)
            if (ColorOf(pair, s, newColorRam) == colors[pixel]) allowed[pixel] |= 1 << pair;
          if (allowed[pixel] == 0) {
            possible = false;
            break;
          }
          const int own = PairAt(bits, pixel);
          const int pair = allowed[pixel] >> own & 1 ? own : std::countr_zero(static_cast<unsigned>(allowed[pixel]));
          fallback = static_cast<std::uint8_t>(fallback | pair << (6 - 2 * pixel));
        }
        if (!possible) continue;
        consider(s, fallback);
        for (int i = 0; i < bitmapRefs.count; ++i) {
          const std::uint8_t b = bitmapRefs.values[i];
          bool fits = true;
          for (int pixel = 0; pixel < 4; ++pixel) fits = fits && (allowed[pixel] >> PairAt(b, pixel) & 1);
          if (fits) consider(s, b);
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
