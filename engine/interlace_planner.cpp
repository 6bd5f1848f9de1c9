// The interlace planner's pipeline: the target, the first picture, the search
// and the IFLI image.

#include "interlace_planner.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace duoframe {

namespace {

// The planes as zeroed memory from the system, not written here: an engine
// that never converts in interlace mode (every run of the converter in the
// other modes) never faults its 6 MB in. The planes are an aggregate of
// number arrays, so calloc's zero bytes are their value-initialised state.
InterlacePlanes& NewPlanes() {
  static_assert(std::is_aggregate_v<InterlacePlanes> &&
                std::is_trivially_destructible_v<InterlacePlanes>);
  void* memory = std::calloc(1, sizeof(InterlacePlanes));
  if (memory == nullptr) throw std::bad_alloc();
  return *std::launder(static_cast<InterlacePlanes*>(memory));
}

}  // namespace

InterlacePlanner::InterlacePlanner(int threads) : planes(NewPlanes()), team(threads) {}

InterlacePlanner::~InterlacePlanner() {
  std::free(&planes);
}

namespace interlace {

namespace {

// Sets up the target in linear light, the measured area and the perceptual
// weights.
void PrepareTarget(const Engine& engine, InterlacePlanes& p, const ConvertSettings& settings) {
  const Tables& t = GetTables();
  const int offsets[3] = {settings.offsetRed, settings.offsetGreen, settings.offsetBlue};
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const int i = PlaneIndex(x, y);
      const bool border = x < 24 || y < kTop || y >= kBottom;
      for (int ch = 0; ch < 3; ++ch) {
        const int v =
            std::clamp(engine.SourcePlanes[ch][y * kPictureWidth + x] + offsets[ch], 0, 255);
        p.target[ch][i] = border ? 0.0f : t.linear[v];
      }
      p.inside[i] = border ? 0.0f : 1.0f;
    }
  }
  for (int ch = 0; ch < 3; ++ch) Blur(p.target[ch], p.blurPass, p.blurredTarget[ch]);
  for (int y = kTop; y < kBottom; ++y) {
    for (int x = 24; x < kPictureWidth; ++x) {
      const int i = PlaneIndex(x, y);
      const auto m =
          PerceptualWeight(p.blurredTarget[0][i], p.blurredTarget[1][i], p.blurredTarget[2][i]);
      for (int k = 0; k < 6; ++k) p.weight[k][i] = m[k];
    }
  }
}

inline float Quadratic(const float* m, const float* d) {
  return m[0] * d[0] * d[0] + m[3] * d[1] * d[1] + m[5] * d[2] * d[2] +
         2 * (m[1] * d[0] * d[1] + m[2] * d[0] * d[2] + m[4] * d[1] * d[2]);
}

inline void LoadWeight(const InterlacePlanes& p, int i, float* m) {
  for (int k = 0; k < 6; ++k) m[k] = p.weight[k][i];
}

// Error diffusion over the blended picture. Frame pixels are taken in the
// order the blend interleaves them (A0, B0, A1, B1, ...): each covers two
// hires columns and aims at their mean. Rows run serpentine; the diffused
// error is clamped by clamping the corrected colour to the displayable range.
// With `constrained` each pixel may take only the colours its group and cell
// offer; otherwise any of the 16.
void Diffuse(InterlacePlanes& p, bool constrained, Progress& progress) {
  const Tables& t = GetTables();
  constexpr int kRow = 3 * (kPictureWidth + 2);
  std::fill(p.diffusion.begin(), p.diffusion.end(), 0.0f);
  for (int y = 0; y < kPictureHeight; ++y) {
    if (y < kTop || y >= kBottom) {
      for (int f = 0; f < 2; ++f) {
        std::fill_n(&p.color[PixelIndex(f, 0, y)], kFrameWidth, std::uint8_t{0});
      }
      continue;
    }
    float* current = &p.diffusion[(y & 1) * kRow];
    float* next = &p.diffusion[((y + 1) & 1) * kRow];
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
      float m[6];
      LoadWeight(p, i, m);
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
      std::uint8_t best = options[0];
      float bestCost = 0;
      for (int o = 0; o < optionCount; ++o) {
        const std::uint8_t c = options[o];
        const float d[3] = {v[0] - t.palette[c][0], v[1] - t.palette[c][1], v[2] - t.palette[c][2]};
        const float cost = Quadratic(m, d);
        if (o == 0 || cost < bestCost) bestCost = cost, best = c;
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
    progress.Advance();
  }
}

// Group cost of the pixels `px` with cell colour `cell`: each pixel takes the
// nearest of black, the cell colour and the two screen colours, which are
// chosen among the group's own colours.
float GroupCost(const std::uint8_t* px, std::uint8_t cell, std::uint8_t& upper,
                std::uint8_t& lower) {
  const Tables& t = GetTables();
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
void ChooseColors(InterlacePlanes& p) {
  std::uint8_t u = 0, l = 0;
  for (int cy = 0; cy < kCellRows; ++cy) {
    for (int cx = 0; cx < kCellColumns; ++cx) {
      std::uint8_t bestCell = 1;
      float bestCost = 0;
      for (std::uint8_t cell = 1; cell < 16; ++cell) {
        float cost = 0;
        for (int f = 0; f < 2; ++f) {
          for (int r = 0; r < 8; ++r) {
            cost += GroupCost(&p.color[PixelIndex(f, 4 * cx, 8 * cy + r)], cell, u, l);
          }
        }
        if (cell == 1 || cost < bestCost) bestCost = cost, bestCell = cell;
      }
      p.cellColor[cy * kCellColumns + cx] = bestCell;
      for (int f = 0; f < 2; ++f) {
        for (int r = 0; r < 8; ++r) {
          const int y = 8 * cy + r;
          const int g = GroupIndex(f, 4 * cx, y);
          GroupCost(&p.color[PixelIndex(f, 4 * cx, y)], bestCell, p.upper[g], p.lower[g]);
        }
      }
    }
  }
}

}  // namespace

}  // namespace interlace

void PlanInterlace(Engine& engine, InterlacePlanner& planner, const ConvertSettings& settings,
                   ProgressFn progress, void* progressContext) {
  using namespace interlace;
  const int rows = kBottom - kTop;
  Progress report{progress, progressContext, rows * (2 + kSearchRounds)};
  report.Report(0);
  InterlacePlanes& planes = planner.planes;
  PrepareTarget(engine, planes, settings);
  Diffuse(planes, false, report);
  ChooseColors(planes);
  Diffuse(planes, true, report);
  Search(planes, planner.team, settings.flickerWeight, report);
  report.Finish();
  report.Report(0);
  WriteResult(engine, planes, progress, progressContext);
}

}  // namespace duoframe
