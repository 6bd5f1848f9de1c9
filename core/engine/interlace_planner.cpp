// The interlace planner's pipeline: the target, the first picture, the search
// and the IFLI image.

#include "interlace_planner.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "duoframe/working_memory.h"

namespace duoframe {

namespace {

// The planes in working memory, zero and not written here: an engine that
// never converts in interlace mode (every run of the converter in the other
// modes) never faults its 6 MB in. The planes are an aggregate of number
// arrays, so zero bytes are their value-initialised state.
InterlacePlanes& NewPlanes() {
  static_assert(std::is_aggregate_v<InterlacePlanes> &&
                std::is_trivially_destructible_v<InterlacePlanes>);
  void* memory = AllocateWorkingMemory(sizeof(InterlacePlanes));
  return *std::launder(static_cast<InterlacePlanes*>(memory));
}

void FreePlanes(InterlacePlanes* memory) {
  FreeWorkingMemory(memory, sizeof(InterlacePlanes));
}

}  // namespace

InterlacePlanner::InterlacePlanner(int threads) : planes(NewPlanes()), team(threads) {}

InterlacePlanner::~InterlacePlanner() {
  FreePlanes(&planes);
}

namespace interlace {

namespace {

// Sets up the target in linear light and in the error channels, and the
// measured area.
void PrepareTarget(const std::array<std::array<std::uint8_t, kPixelCount>, 3>& sourcePlanes,
                   InterlacePlanes& p, const ConvertSettings& settings, WorkerTeam& team) {
  const Tables& t = GetTables();
  const int offsets[3] = {settings.offsetRed, settings.offsetGreen, settings.offsetBlue};
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const int i = PlaneIndex(x, y);
      const bool border = x < kBlankColumns || y < kTop || y >= kBottom;
      for (int ch = 0; ch < 3; ++ch) {
        const int v = std::clamp(sourcePlanes[ch][y * kPictureWidth + x] + offsets[ch], 0, 255);
        p.target[ch][i] = border ? 0.0f : t.linear[v];
      }
      p.flickerScale[i] = border ? 0.0f : 1.0f;
    }
  }
  for (int i = 0; i < InterlacePlanes::kPlaneSize; ++i) {
    for (int ch = 0; ch < 3; ++ch) {
      p.targetChannels[ch][i] = t.toChannels[ch][0] * p.target[0][i] +
                                t.toChannels[ch][1] * p.target[1][i] +
                                t.toChannels[ch][2] * p.target[2][i];
    }
  }
  // The weight points on one thread, the blurred target on the other.
  auto blur = [&p](int part) {
    for (int ch = 0; ch < 3; ++ch) {
      if (part == 0) {
        BlurPlane(p.target[ch], kFlickerBlur, p.blurPass[0], p.weightPoint[ch]);
      } else {
        BlurPlane(p.targetChannels[ch], kChannelBlur[ch], p.blurPass[1], p.blurredTarget[ch]);
      }
    }
  };
  team.Run(blur);
}

// The perceptual weights of rows rowBegin..rowEnd-1 of the measured area,
// times the region marks' detail weights where there are any.
void SetWeights(InterlacePlanes& p, const RegionMarks& marks, int rowBegin, int rowEnd) {
  for (int y = rowBegin; y < rowEnd; ++y) {
    for (int x = kBlankColumns; x < kPictureWidth; ++x) {
      const int i = PlaneIndex(x, y);
      auto m = PerceptualWeight(p.weightPoint[0][i], p.weightPoint[1][i], p.weightPoint[2][i]);
      if (!marks.detail.empty()) {
        for (float& w : m) w *= marks.detail[static_cast<std::size_t>(y * kPictureWidth + x)];
      }
      for (int k = 0; k < 6; ++k) p.weight[k][i] = m[k];
      p.flickerScale[i] =
          DarkFlickerScale(p.weightPoint[0][i], p.weightPoint[1][i], p.weightPoint[2][i]);
    }
  }
}

// Error diffusion over the blended picture. Frame pixels are taken in the
// order the blend interleaves them (A0, B0, A1, B1, ...): each covers two
// hires columns and aims at their mean. Rows run serpentine; the diffused
// error is clamped by clamping the corrected colour to the displayable range.
// With `constrained` each pixel may take only the colours its group and cell
// offer; otherwise any of the 16.
//
// Rows rowBegin..rowEnd-1 (inside kTop..kBottom-1), with the error rows of
// `band`; no error reaches the rows after them. `progress` (null: none)
// advances by `progressStep` a row.
void Diffuse(InterlacePlanes& p, bool constrained, int rowBegin, int rowEnd, int band,
             Progress* progress, int progressStep) {
  const Tables& t = p.tables;
  constexpr int kRow = 3 * (kPictureWidth + 2);
  auto& rows = p.diffusion[band];
  std::fill(rows.begin(), rows.end(), 0.0f);
  for (int y = rowBegin; y < rowEnd; ++y) {
    float* current = &rows[(y & 1) * kRow];
    float* next = &rows[((y + 1) & 1) * kRow];
    std::fill_n(next, kRow, 0.0f);
    const int step = (y & 1) ? -1 : 1;
    for (int n = 0; n < kPictureWidth; ++n) {
      const int j = step > 0 ? n : kPictureWidth - 1 - n;
      const int frame = j & 1, x = j >> 1;
      std::uint8_t& color = p.color[PixelIndex(frame, x, y)];
      if (x < kFirstFramePixel) {
        color = 0;
        continue;
      }
      const int i = PlaneIndex(j, y);
      const int iNext = PlaneIndex(std::min(j + 1, kPictureWidth - 1), y);
      float v[3];
      for (int ch = 0; ch < 3; ++ch) {
        const float goal = 0.5f * (p.target[ch][i] + p.target[ch][iNext]);
        v[ch] = std::clamp(goal + current[ch * (kPictureWidth + 2) + j + 1], 0.0f, 1.0f);
      }
      // The weight's coefficients of e0^2, e1^2, e2^2, e0 e1, e0 e2, e1 e2.
      const float q[6] = {p.weight[0][i],     p.weight[3][i],     p.weight[5][i],
                          2 * p.weight[1][i], 2 * p.weight[2][i], 2 * p.weight[4][i]};
      float goal[3];
      for (int ch = 0; ch < 3; ++ch) {
        goal[ch] =
            t.toChannels[ch][0] * v[0] + t.toChannels[ch][1] * v[1] + t.toChannels[ch][2] * v[2];
      }
      std::uint8_t options[16];
      int optionCount = 0;
      if (constrained) {
        const int g = GroupIndex(frame, x, y);
        options[0] = 0;
        options[1] = p.upper[g];
        options[2] = p.lower[g];
        options[3] = p.cellColor[CellIndex(x, y)];
        optionCount = 4;
      } else {
        for (int c = 0; c < 16; ++c) options[optionCount++] = static_cast<std::uint8_t>(c);
      }
      // The cost of each option (for all 16 colours four at a time, the same
      // sums in the same order).
      const auto cost = [&q](const auto& e0, const auto& e1, const auto& e2) {
        return e0 * (q[0] * e0 + q[3] * e1 + q[4] * e2) + e1 * (q[1] * e1 + q[5] * e2) +
               e2 * q[2] * e2;
      };
      float costs[16];
      if (constrained) {
        for (int o = 0; o < optionCount; ++o) {
          const std::uint8_t c = options[o];
          costs[o] = cost(goal[0] - t.channels[c][0], goal[1] - t.channels[c][1],
                          goal[2] - t.channels[c][2]);
        }
      } else {
        for (int first = 0; first < 16; first += 4) {
          Store4(costs + first, cost(goal[0] - Load4(&t.channelPlanes[0][first]),
                                     goal[1] - Load4(&t.channelPlanes[1][first]),
                                     goal[2] - Load4(&t.channelPlanes[2][first])));
        }
      }
      std::uint8_t best = options[0];
      float bestCost = 0;
      for (int o = 0; o < optionCount; ++o) {
        if (o == 0 || costs[o] < bestCost) bestCost = costs[o], best = options[o];
      }
      color = best;
      for (int ch = 0; ch < 3; ++ch) {
        const float e = v[ch] - t.palette[best][ch];
        float* cur = current + ch * (kPictureWidth + 2) + j + 1;
        float* nxt = next + ch * (kPictureWidth + 2) + j + 1;
        cur[step] += e * (7.0f / 16);
        nxt[-step] += e * (3.0f / 16);
        nxt[0] += e * (5.0f / 16);
        nxt[step] += e * (1.0f / 16);
      }
    }
    if (progress != nullptr) progress->Advance(progressStep);
  }
}

// Group cost of the pixels `px` with cell colour `cell`: each pixel takes the
// nearest of black, the cell colour and the two screen colours, which are
// chosen among the group's own colours.
float GroupCost(const Tables& t, const std::uint8_t* px, std::uint8_t cell, std::uint8_t& upper,
                std::uint8_t& lower) {
  std::uint8_t candidates[4];
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t c = px[i];
    if (c == 0 || c == cell || std::find(candidates, candidates + n, c) != candidates + n) continue;
    candidates[n++] = c;
  }
  if (n <= 2) {
    upper = n > 0 ? candidates[0] : 0;
    lower = n > 1 ? candidates[1] : 0;
    return 0;
  }
  float best = 0;
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      float cost = 0;
      for (int i = 0; i < 4; ++i) {
        const auto& row = t.distance[px[i]];
        cost +=
            std::min(std::min(row[0], row[cell]), std::min(row[candidates[a]], row[candidates[b]]));
      }
      if ((a == 0 && b == 1) || cost < best) {
        best = cost;
        upper = candidates[a];
        lower = candidates[b];
      }
    }
  }
  return best;
}

// Per cell the colour-RAM colour, per group the two screen colours, that
// cover the colours of the free error diffusion best.
void ChooseColors(InterlacePlanes& p, int cellRowBegin, int cellRowEnd) {
  std::uint8_t u = 0, l = 0;
  for (int cy = cellRowBegin; cy < cellRowEnd; ++cy) {
    for (int cx = 0; cx < kCellColumns; ++cx) {
      std::uint8_t bestCell = 1;
      float bestCost = 0;
      for (std::uint8_t cell = 1; cell < 16; ++cell) {
        float cost = 0;
        for (int f = 0; f < 2; ++f) {
          for (int r = 0; r < 8; ++r) {
            cost += GroupCost(p.tables, &p.color[PixelIndex(f, 4 * cx, 8 * cy + r)], cell, u, l);
          }
        }
        if (cell == 1 || cost < bestCost) bestCost = cost, bestCell = cell;
      }
      p.cellColor[cy * kCellColumns + cx] = bestCell;
      for (int f = 0; f < 2; ++f) {
        for (int r = 0; r < 8; ++r) {
          const int y = 8 * cy + r;
          const int g = GroupIndex(f, 4 * cx, y);
          GroupCost(p.tables, &p.color[PixelIndex(f, 4 * cx, y)], bestCell, p.upper[g], p.lower[g]);
        }
      }
    }
  }
}

}  // namespace

}  // namespace interlace

bool PlanInterlace(Engine& engine, InterlacePlanner& planner, const ConvertSettings& settings,
                   Picture& preview, ProgressSink* sink) {
  using namespace interlace;
  const int rows = kBottom - kTop;
  Progress report{sink, rows * (2 + kSearchRounds)};
  report.Report(0);
  InterlacePlanes& planes = planner.planes;
  WorkerTeam& team = planner.team;
  planes.tables = GetTables();
  SetPalette(planes.tables, settings.palette);
  PrepareTarget(engine.SourcePlanes, planes, settings, team);
  constexpr int kHalf = (kTop + kBottom) / 2;
  auto weigh = [&planes, &settings](int part) {
    SetWeights(planes, settings.marks, part == 0 ? kTop : kHalf, part == 0 ? kHalf : kBottom);
  };
  team.Run(weigh);
  if (report.StopRequested()) return false;
  // The rows outside the picture the C64 shows in colour stay black.
  for (int y = 0; y < kPictureHeight; ++y) {
    if (y >= kTop && y < kBottom) continue;
    for (int f = 0; f < 2; ++f) {
      std::fill_n(&planes.color[PixelIndex(f, 0, y)], kFrameWidth, std::uint8_t{0});
    }
  }
  // Both error diffusions and the choice of colours run on two halves of the
  // picture at once (the diffusions' error does not cross between them).
  const int step = team.Threads() > 1 ? 2 : 1;  // progress per row of the top half
  for (const bool constrained : {false, true}) {
    auto diffuse = [&](int part) {
      if (part == 0) {
        Diffuse(planes, constrained, kTop, kHalf, 0, &report, step);
      } else {
        Diffuse(planes, constrained, kHalf, kBottom, 1, step == 1 ? &report : nullptr, 1);
      }
    };
    team.Run(diffuse);
    if (report.StopRequested()) return false;
    if (constrained) break;
    auto choose = [&](int part) {
      if (part == 0) {
        ChooseColors(planes, 0, kCellRows / 2);
      } else {
        ChooseColors(planes, kCellRows / 2, kCellRows);
      }
    };
    team.Run(choose);
  }
  if (!Search(planes, team, settings.flickerWeight, report)) return false;
  report.Finish();
  Report(sink, ConversionStage::kCellRows, 0, kCellRows);
  WriteResult(engine, planes, preview, sink);
  return true;
}

}  // namespace duoframe
