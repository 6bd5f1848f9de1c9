// One cell of an IFLI image as plain data, and the choice of its colours.
#include "cell_solver.h"

namespace duoframe::edit {
namespace {

int Upper(std::uint8_t screen) { return screen >> 4; }
int Lower(std::uint8_t screen) { return screen & 0x0F; }
// Position 0 is the leftmost pair, bits 7-6: 0x1B gives 0, 1, 2, 3 for positions 0 to 3.
int BitsAt(std::uint8_t bitmap, int position) { return bitmap >> (6 - 2 * position) & 3; }

// Per pixel of a group, the cost of showing each colour.
using PixelCosts = std::array<std::array<std::int64_t, kC64ColorCount>, 4>;

// The magnitudes rank the goals. All 64 distances of a cell together stay below one kMiss, so
// fewer wrong pixels come before closer colours; 64 soft misses stay far below one kInfeasible, so
// a hard pixel outweighs them all.
PixelCosts CostsOf(const CellWish& wish, const EditPalette& palette, int group) {
  PixelCosts costs{};
  for (int position = 0; position < 4; ++position) {
    const int pixel = group * 4 + position;
    const int want = wish.want[pixel];
    for (int color = 0; color < kC64ColorCount; ++color) {
      costs[position][color] = color == want        ? 0
                               : wish.hard[pixel] ? kInfeasible
                                                  : kMiss + palette.distance[want][color];
    }
  }
  return costs;
}

// Colour 0 is always on offer as bit pair 00, so a pixel that wants black costs nothing whatever
// the other three colours are.
std::int64_t PairCost(const PixelCosts& costs, int upper, int lower, int cellColor) {
  std::int64_t total = 0;
  for (const auto& c : costs) total += std::min(std::min(c[0], c[upper]), std::min(c[lower], c[cellColor]));
  return total;
}

// The best screen colours of a group for `cellColor`, the current ones kept
// unless others cost less, a change of one before a change of both.
std::int64_t BestPair(const PixelCosts& costs, int cellColor, int& upper, int& lower) {
  // consider() overwrites upper and lower, so the single changes below need the starting colours
  // kept apart.
  const int u0 = upper, l0 = lower;
  std::int64_t best = PairCost(costs, u0, l0, cellColor);
  if (best == 0) return 0;
  auto consider = [&](int u, int l) {
    const std::int64_t cost = PairCost(costs, u, l, cellColor);
    // Strictly less, so on a tie the earlier candidate, the smaller change, stays.
    if (cost < best) {
      best = cost;
      upper = u;
      lower = l;
    }
  };
  for (int c = 0; c < kC64ColorCount; ++c) {
    consider(c, l0);
    consider(u0, c);
  }
  // A wrong pixel costs at least kMiss, so a smaller total means that each pixel already shows its
  // wish. Otherwise both colours may have to move: wishes 2, 2, 5, 5 with screen 7, 7 and cell
  // colour 1 still miss two pixels after one change, and the pair 2, 5 misses none.
  if (best < kMiss) return best;
  for (int u = 0; u < kC64ColorCount; ++u) {
    for (int l = 0; l < kC64ColorCount; ++l) consider(u, l);
  }
  return best;
}

// Sets the group's screen colours and gives each pixel its cheapest bit
// pair, its current one where that is as cheap.
void SetGroup(CellState& state, const PixelCosts& costs, int group, int upper, int lower) {
  // The cell colour is read from the state, so a caller that changes it must store it before this
  // call.
  const int colors[4] = {0, upper, lower, state.colorRam & 0x0F};
  std::uint8_t bitmap = 0;
  for (int position = 0; position < 4; ++position) {
    // The old bit pair is priced with the new colours and gives way only to a cheaper one, so
    // equal colours in two slots don't disturb the bitmap.
    int bits = BitsAt(state.bitmap[group], position);
    for (int b = 0; b < 4; ++b) {
      if (costs[position][colors[b]] < costs[position][colors[bits]]) bits = b;
    }
    bitmap = static_cast<std::uint8_t>(bitmap | bits << (6 - 2 * position));
  }
  state.screen[group] = static_cast<std::uint8_t>(upper << 4 | lower);
  state.bitmap[group] = bitmap;
}

}  // namespace

CellState ReadCell(const IfliImageBytes& image, int cell) {
  CellState state{};
  for (int frame = 0; frame < 2; ++frame) {
    for (int line = 0; line < kCellLines; ++line) {
      state.screen[frame * kCellLines + line] = image[ScreenOffset(frame, line, cell)];
      state.bitmap[frame * kCellLines + line] = image[BitmapOffset(frame, cell, line)];
    }
  }
  state.colorRam = image[ColorRamOffset(cell)];
  return state;
}

void WriteCell(IfliImageBytes& image, int cell, const CellState& state) {
  for (int frame = 0; frame < 2; ++frame) {
    for (int line = 0; line < kCellLines; ++line) {
      image[ScreenOffset(frame, line, cell)] = state.screen[frame * kCellLines + line];
      image[BitmapOffset(frame, cell, line)] = state.bitmap[frame * kCellLines + line];
    }
  }
  image[ColorRamOffset(cell)] = state.colorRam;
}

std::array<std::uint8_t, kCellPixels> ShownColors(const CellState& state) {
  std::array<std::uint8_t, kCellPixels> colors{};
  for (int group = 0; group < kCellGroups; ++group) {
    const int available[4] = {0, Upper(state.screen[group]), Lower(state.screen[group]),
                              state.colorRam & 0x0F};
    for (int position = 0; position < 4; ++position) {
      colors[group * 4 + position] =
          static_cast<std::uint8_t>(available[BitsAt(state.bitmap[group], position)]);
    }
  }
  return colors;
}

// Leaves the colour RAM alone because the cell's other 15 groups draw from it too. A hard pixel
// that can't be met this way shows as a cost of kInfeasible or more.
std::int64_t SolveGroup(CellState& state, const CellWish& wish, const EditPalette& palette, int group) {
  const PixelCosts costs = CostsOf(wish, palette, group);
  int upper = Upper(state.screen[group]), lower = Lower(state.screen[group]);
  const std::int64_t cost = BestPair(costs, state.colorRam & 0x0F, upper, lower);
  SetGroup(state, costs, group, upper, lower);
  return cost;
}

std::int64_t SolveCell(CellState& state, const CellWish& wish, const EditPalette& palette) {
  std::array<PixelCosts, kCellGroups> costs;
  // The costs don't depend on the cell colour, so one table per group serves all 16 trials.
  for (int group = 0; group < kCellGroups; ++group) costs[group] = CostsOf(wish, palette, group);
  const int current = state.colorRam & 0x0F;
  std::int64_t best = 0;
  int bestColor = current;
  std::array<std::uint8_t, kCellGroups> bestScreens{};
  for (int i = 0; i < kC64ColorCount; ++i) {
    // Tries the current colour first and then the others in ascending order, so that ties keep it.
    // With current 3 the order is 3, 0, 1, 2, 4, 5 and so on.
    const int cellColor = i == 0 ? current : (i <= current ? i - 1 : i);
    std::int64_t total = 0;
    std::array<std::uint8_t, kCellGroups> screens{};
    // Costs only add up, so a trial that has reached the best total is dropped. The first trial
    // must run to its end, as best holds no real total yet.
    for (int group = 0; group < kCellGroups && (i == 0 || total < best); ++group) {
      int upper = Upper(state.screen[group]), lower = Lower(state.screen[group]);
      total += BestPair(costs[group], cellColor, upper, lower);
      screens[group] = static_cast<std::uint8_t>(upper << 4 | lower);
    }
    // A dropped trial has a total of at least best and fails this test, so its half-filled screens
    // are not taken over.
    if (i == 0 || total < best) {
      best = total;
      bestColor = cellColor;
      bestScreens = screens;
    }
  }
  // Must come before the SetGroup calls, which read the cell colour from here. The high nibble
  // stays as it was.
  state.colorRam = static_cast<std::uint8_t>((state.colorRam & 0xF0) | bestColor);
  for (int group = 0; group < kCellGroups; ++group) {
    SetGroup(state, costs[group], group, Upper(bestScreens[group]), Lower(bestScreens[group]));
  }
  return best;
}

}  // namespace duoframe::edit
