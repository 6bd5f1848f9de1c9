// The two video frames that the VIC-II draws under our viewer.
//
// The viewer runs one raster pass per video frame, frame A and frame B in
// turn. A pass waits for raster line 56, selects the bank and horizontal
// scroll of its frame, and then, once per raster line, stores the screen
// select into $D018 (cycle 6) and a vertical scroll equal to the line's low
// three bits into $D011 (second half of cycle 14). That forces a bad line
// whose fetches start in cycle 15 with the screen just selected; the row
// counter is not reset, so picture row y is drawn on raster line 54 + y.
//
// What the chip draws, row by row (P = the frame of the previous pass):
//   rows 0-1     raster lines 54-55, before the pass: P's bank and scroll,
//                P's screen 0 fetched by the ordinary bad line 54.
//   row 2        raster line 56, the pass starts during it: the new bank and
//                scroll; the screen data fetched on line 54 until the forced
//                bad line begins, then three columns of $FF, then the new
//                frame's screen 2.
//   rows 3-193   full FLI. In each forced bad line the VIC-II fetches for
//                three cycles while the processor still owns the bus: those
//                character columns (0-2) read $FF as screen byte and, as
//                colour-RAM nibble, whatever the bus carries then.
//   rows 194-196 raster lines 248-250, past the last line where a bad line
//                can be forced: the screen data of row 193 is drawn again.
//   rows 197-199 raster lines 251-253, under the lower border: black.
//
// Horizontal scroll s delays the graphics by s hires pixels; the pixels the
// delay uncovers at the left show the background colour, black.

#include <algorithm>
#include <cstdint>

#include "duoframe/display.h"

namespace duoframe {

namespace {

constexpr int kColumns = kCellColumns;  // character columns
constexpr int kFliBugColumns = 3;
// The low nibble of the opcode the processor fetches while the VIC-II already
// fetches: NOP ($1A) after the $D011 store.
constexpr std::uint8_t kFliBugColorNibble = 0x0A;
// How raster line 56 (row 2) goes in each pass: the character column where
// the forced bad line starts fetching, and the character column from which
// the graphics are drawn with the new horizontal scroll. Pass B stores into
// $D016 four cycles later than pass A: character columns 0-3 keep scroll
// 0, and the hires pixel that the larger scroll inserts before column 4 shows
// the background.
struct PassStart {
  int badLineColumn;
  int scrollColumn;
};
constexpr std::array<PassStart, 2> kPassStart = {{{20, 0}, {24, 4}}};
constexpr int kLastFliRow = 193;
constexpr int kLastDisplayRow = 196;

// The data one raster line draws from: the bitmap bank and scroll, and the
// screen bytes and colour-RAM nibbles of the 40 character columns.
struct LineData {
  int bank = 0;  // 0 frame A, 1 frame B
  int scroll = 0;
  std::array<std::uint8_t, kColumns> screen{};
  std::array<std::uint8_t, kColumns> color{};
};

void FetchScreen(const IfliImageBytes& image, int bank, int screenIndex, int cellRow,
                 int firstColumn, LineData& line) {
  for (int c = firstColumn; c < kColumns; ++c) {
    const int cell = cellRow * kColumns + c;
    line.screen[c] = image[ScreenOffset(bank, screenIndex, cell)];
    line.color[c] = image[ColorRamOffset(cell)] & 0x0F;
  }
}

void FliBug(int firstColumn, LineData& line) {
  for (int c = firstColumn; c < std::min(firstColumn + kFliBugColumns, kColumns); ++c) {
    line.screen[c] = 0xFF;
    line.color[c] = kFliBugColorNibble;
  }
}

// Draws hires columns [firstColumn, lastColumn) of picture row `row`.
void DrawLine(const IfliImageBytes& image, const Palette& palette, int row, const LineData& line,
              int firstColumn, int lastColumn, PixelWord* out) {
  const int firstCell = row / kCellLines * kColumns;
  for (int x = firstColumn; x < lastColumn; ++x) {
    const int g = x - line.scroll;
    if (g < 0) {
      out[x] = palette[0];
      continue;
    }
    const int column = g / 8;
    const std::uint8_t bits = image[BitmapOffset(line.bank, firstCell + column, row % kCellLines)];
    const int pair = (bits >> (6 - (g % 8) / 2 * 2)) & 3;
    int color = 0;
    if (pair == 1) color = line.screen[column] >> 4;
    if (pair == 2) color = line.screen[column] & 0x0F;
    if (pair == 3) color = line.color[column];
    out[x] = palette[color];
  }
}

void RenderFrame(const IfliImageBytes& image, const Palette& palette, int bank, Picture& frame) {
  const int previous = 1 - bank;
  PixelWord* const pixels = frame.data();

  // Rows 0-1: the previous pass's bank and scroll, its screen 0.
  LineData early;
  early.bank = previous;
  early.scroll = previous;
  FetchScreen(image, previous, 0, 0, 0, early);
  for (int row = 0; row < 2; ++row)
    DrawLine(image, palette, row, early, 0, 320, pixels + row * 320);

  // Row 2: the pass switches bank and scroll, then forces the bad line late.
  const PassStart& pass = kPassStart[bank];
  LineData start = early;
  start.bank = bank;
  FliBug(pass.badLineColumn, start);
  FetchScreen(image, bank, 2, 0, pass.badLineColumn + kFliBugColumns, start);
  // Hires columns drawn with the old scroll, then background, then the new.
  const int switchColumn = pass.scrollColumn == 0 ? 0 : 8 * pass.scrollColumn + start.scroll;
  DrawLine(image, palette, 2, start, 0, switchColumn, pixels + 2 * 320);
  const int drawColumn = std::max(switchColumn, 8 * pass.scrollColumn + bank);
  std::fill(pixels + 2 * 320 + switchColumn, pixels + 2 * 320 + drawColumn, palette[0]);
  start.scroll = bank;
  DrawLine(image, palette, 2, start, drawColumn, 320, pixels + 2 * 320);

  // Rows 3-193: FLI.
  LineData line;
  line.bank = bank;
  line.scroll = bank;
  for (int row = 3; row <= kLastFliRow; ++row) {
    FetchScreen(image, bank, row % 8, row / 8, 0, line);
    FliBug(0, line);
    DrawLine(image, palette, row, line, 0, 320, pixels + row * 320);
  }
  // Rows 194-196: no bad line, the last fetched screen data again.
  for (int row = kLastFliRow + 1; row <= kLastDisplayRow; ++row) {
    DrawLine(image, palette, row, line, 0, 320, pixels + row * 320);
  }
  // Rows 197-199: border.
  std::fill(pixels + (kLastDisplayRow + 1) * 320, pixels + kPixelCount, palette[0]);
}

}  // namespace

void RenderC64Frames(const IfliImageBytes& image, const Palette& palette, Picture& frameA,
                     Picture& frameB) {
  RenderFrame(image, palette, 0, frameA);
  RenderFrame(image, palette, 1, frameB);
}

}  // namespace duoframe
