// The interlace planner's local search.
//
// The cost is the sum, over the measured area, of E^T W E (E the error of the
// blend in the error channels, each channel blurred with its own blur, W the
// perceptual weight) plus lambda times the sum of f D^2 (D the blurred
// luminance difference between the frames, f the flicker scale). A change of
// one frame pixel by the channel difference d moves channel c of E by d_c
// times a fixed kernel k_c around it, so the change of the cost follows from
// sums over those kernels, kept up to date as changes are made:
//   dCost = 2 sum_c d_c sum(k_c (W E)_c) + sum_cc' d_c W_cc' d_c' sum(k_c k_c')
//         + lambda (4 s Y(d) sum(k_f f D) + 4 f Y(d)^2 sum(k_f^2)),  s = +1 (A), -1 (B),
// with the flicker scale of the changed pixel in the quadratic term (it
// changes slowly). Changing several pixels by the same d adds the kernels'
// overlaps to the quadratic terms.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "interlace_planner.h"

namespace duoframe::interlace {

namespace {

constexpr float kFlickerScale = 0.00875f;  // lambda per unit of the flicker weight
constexpr float kMinimumGain = 1e-4f;      // smaller improvements are not taken

struct Gradient {
  float channel[3];
  float flicker;
};

struct LocalSearch {
  InterlacePlanes& p;
  const Tables& t;
  float lambda;

  int KernelOrigin(int frame, int x, int y) const {
    return PlaneIndex(2 * x + frame - kMaxRadius, y - kMaxRadius);
  }

  // The kernels' sums over the weighted error and the flicker error around a
  // frame pixel: each half of the window's columns is summed down the rows
  // four columns side by side, then across.
  Gradient GradientAt(int frame, int x, int y) const {
    const int origin = KernelOrigin(frame, x, y);
    constexpr int kLumaFirst = kMaxRadius - kBlurRadius[kLumaBlur];
    constexpr int kStride = InterlacePlanes::kStride;
    const float* e0 = p.weightedError[0].data() + origin;
    const float* e1 = p.weightedError[1].data() + origin;
    const float* e2 = p.weightedError[2].data() + origin;
    const float* f = p.flickerError.data() + origin;
    Float4 luma[2] = {}, chroma1[2] = {}, chroma2[2] = {}, flicker[2] = {};
    for (int r = 0; r < kKernelHeight; ++r) {
      const float* kc = t.kernels[kChromaBlur].taps[r].data();
      const float* kf = t.kernels[kFlickerBlur].taps[r].data();
      const int o = r * kStride;
      for (int h = 0; h < 2; ++h) {
        const Float4 c = Load4(kc + 4 * h);
        chroma1[h] += c * Load4(e1 + o + 4 * h);
        chroma2[h] += c * Load4(e2 + o + 4 * h);
        flicker[h] += Load4(kf + 4 * h) * Load4(f + o + 4 * h);
      }
    }
    for (int r = kLumaFirst; r < kKernelHeight - kLumaFirst; ++r) {
      const float* kl = t.kernels[kLumaBlur].taps[r].data();
      const int o = r * kStride;
      for (int h = 0; h < 2; ++h) luma[h] += Load4(kl + 4 * h) * Load4(e0 + o + 4 * h);
    }
    const auto total = [](const Float4* halves) {
      const Float4 s = halves[0] + halves[1];
      return (s[0] + s[1]) + (s[2] + s[3]);
    };
    return {{total(luma), total(chroma1), total(chroma2)}, total(flicker)};
  }

  // The weight matrix of a frame pixel (00, 01, 02, 11, 12, 22) and its
  // flicker scale.
  static constexpr int kWeights = 7;
  void Weight(int frame, int x, int y, float* m) const {
    const int i = PlaneIndex(2 * x + frame, y);
    for (int k = 0; k < 6; ++k) m[k] = p.weight[k][i];
    m[6] = p.flickerScale[i];
  }

  // The quadratic part of a change's cost for pixels with the weight matrix
  // `m` and the kernel overlaps `overlap` (per BlurPair, the flicker one
  // signed): the coefficients of d0^2, d1^2, d2^2, d0 d1, d0 d2 and d1 d2 for
  // a change d in the error channels, and of dy^2 for the luminance change.
  struct Curvature {
    float channel[6];
    float flicker;
  };
  Curvature CurvatureOf(const float* m, const float* overlap) const {
    return {{overlap[kLumaLuma] * m[0], overlap[kChromaChroma] * m[3],
             overlap[kChromaChroma] * m[5], 2 * overlap[kLumaChroma] * m[1],
             2 * overlap[kLumaChroma] * m[2], 2 * overlap[kChromaChroma] * m[4]},
            4 * lambda * overlap[kFlickerFlicker] * m[6]};
  }

  // Cost change when pixels whose gradients sum to `g` (flicker gradients
  // signed by frame) and whose curvature is `c` all change from colour
  // `from` to `to`.
  float CostChange(const Gradient& g, const Curvature& c, std::uint8_t from,
                   std::uint8_t to) const {
    const float d[3] = {t.channels[to][0] - t.channels[from][0],
                        t.channels[to][1] - t.channels[from][1],
                        t.channels[to][2] - t.channels[from][2]};
    return ChangeFor(g, c, d, t.luminance[to] - t.luminance[from]);
  }

  // The same for every colour as `from` changes to it, four colours at a time.
  void AllCostChanges(const Gradient& g, const Curvature& c, std::uint8_t from,
                      float* changes) const {
    for (int first = 0; first < 16; first += 4) {
      Float4 d[3];
      for (int ch = 0; ch < 3; ++ch) {
        d[ch] = Load4(&t.channelPlanes[ch][first]) - t.channels[from][ch];
      }
      Store4(changes + first, ChangeFor(g, c, d, Load4(&t.luminance[first]) - t.luminance[from]));
    }
  }

  // The cost change for the change `d` in the error channels and `dy` in
  // luminance (floats, or four of them side by side).
  template <typename Value>
  Value ChangeFor(const Gradient& g, const Curvature& c, const Value* d, Value dy) const {
    const float* q = c.channel;
    return d[0] * (2 * g.channel[0] + q[0] * d[0] + q[3] * d[1] + q[4] * d[2]) +
           d[1] * (2 * g.channel[1] + q[1] * d[1] + q[5] * d[2]) +
           d[2] * (2 * g.channel[2] + q[2] * d[2]) + dy * (4 * lambda * g.flicker + c.flicker * dy);
  }

  void Apply(int frame, int x, int y, std::uint8_t to) {
    std::uint8_t& color = p.color[PixelIndex(frame, x, y)];
    const float d[3] = {t.channels[to][0] - t.channels[color][0],
                        t.channels[to][1] - t.channels[color][1],
                        t.channels[to][2] - t.channels[color][2]};
    const float flicker = (frame == 0 ? 2.0f : -2.0f) * (t.luminance[to] - t.luminance[color]);
    color = to;
    const int origin = KernelOrigin(frame, x, y);
    for (int r = 0; r < kKernelHeight; ++r) {
      const int row = origin + r * InterlacePlanes::kStride;
      for (int h = 0; h < kKernelWidth; h += 4) {
        const int i = row + h;
        const Float4 e0 = Load4(t.kernels[kLumaBlur].taps[r].data() + h) * d[0];
        const Float4 kc = Load4(t.kernels[kChromaBlur].taps[r].data() + h);
        const Float4 e1 = kc * d[1], e2 = kc * d[2];
        const Float4 w0 = Load4(&p.weight[0][i]), w1 = Load4(&p.weight[1][i]),
                     w2 = Load4(&p.weight[2][i]), w3 = Load4(&p.weight[3][i]),
                     w4 = Load4(&p.weight[4][i]), w5 = Load4(&p.weight[5][i]);
        Store4(&p.weightedError[0][i],
               Load4(&p.weightedError[0][i]) + (w0 * e0 + w1 * e1 + w2 * e2));
        Store4(&p.weightedError[1][i],
               Load4(&p.weightedError[1][i]) + (w1 * e0 + w3 * e1 + w4 * e2));
        Store4(&p.weightedError[2][i],
               Load4(&p.weightedError[2][i]) + (w2 * e0 + w4 * e1 + w5 * e2));
        const Float4 f = Load4(t.kernels[kFlickerBlur].taps[r].data() + h) * flicker;
        Store4(&p.flickerError[i], Load4(&p.flickerError[i]) + f * Load4(&p.flickerScale[i]));
      }
    }
  }

  // Adds the overlaps of the kernels of two frame pixels, per BlurPair, to
  // `overlap`; the flicker one with `flickerSign`.
  void AddOverlap(int frameA, int xA, int yA, int frameB, int xB, int yB, float flickerSign,
                  float* overlap) const {
    const int dc = std::abs(2 * xA + frameA - 2 * xB - frameB);
    const int dr = std::abs(yA - yB);
    if (dc >= kKernelWidth || dr >= kKernelHeight) return;
    for (int k = 0; k < kBlurPairCount; ++k) {
      const float o = t.columnOverlap[k][dc] * t.rowOverlap[k][dr];
      overlap[k] += k == kFlickerFlicker ? flickerSign * o : o;
    }
  }

  // Recomputes both error planes from the current colours: the rows of
  // each half of the picture, and the blurs of the planes, on two threads.
  void ComputeErrors(WorkerTeam& team) {
    auto blend = [this](int part) {
      for (int y = part * kPictureHeight / 2; y < (part + 1) * kPictureHeight / 2; ++y) {
        for (int c = 0; c < kPictureWidth; ++c) {
          const int i = PlaneIndex(c, y);
          const std::uint8_t a = p.color[PixelIndex(0, c / 2, y)];
          const std::uint8_t b = c > 0 ? p.color[PixelIndex(1, (c - 1) / 2, y)] : 0;
          for (int ch = 0; ch < 3; ++ch)
            p.blend[ch][i] = 0.5f * (t.channels[a][ch] + t.channels[b][ch]);
          p.lumaDifference[i] = t.luminance[a] - t.luminance[b];
        }
      }
    };
    team.Run(blend);
    auto blur = [this](int part) {
      InterlacePlanes::Plane& pass = p.blurPass[part];
      if (part == 0) {
        BlurPlane(p.blend[0], kChannelBlur[0], pass, p.weightedError[0]);
        BlurPlane(p.blend[1], kChannelBlur[1], pass, p.weightedError[1]);
      } else {
        BlurPlane(p.blend[2], kChannelBlur[2], pass, p.weightedError[2]);
        BlurPlane(p.lumaDifference, kFlickerBlur, pass, p.flickerError);
      }
    };
    team.Run(blur);
    auto weigh = [this](int part) {
      constexpr int kHalf = InterlacePlanes::kPlaneSize / 2;
      for (int i = part * kHalf; i < (part + 1) * kHalf; ++i) {
        float e[3];
        for (int ch = 0; ch < 3; ++ch) e[ch] = p.weightedError[ch][i] - p.blurredTarget[ch][i];
        const float* w[6] = {&p.weight[0][i], &p.weight[1][i], &p.weight[2][i],
                             &p.weight[3][i], &p.weight[4][i], &p.weight[5][i]};
        p.weightedError[0][i] = *w[0] * e[0] + *w[1] * e[1] + *w[2] * e[2];
        p.weightedError[1][i] = *w[1] * e[0] + *w[3] * e[1] + *w[4] * e[2];
        p.weightedError[2][i] = *w[2] * e[0] + *w[4] * e[1] + *w[5] * e[2];
        p.flickerError[i] *= p.flickerScale[i];
      }
    };
    team.Run(weigh);
  }

  // The weight matrix `m` times a change `d` in the error channels, each
  // term with the overlap `o` (AddOverlap) of the blurs it pairs: half the
  // cross term of two changes is this times the other change.
  static void OverlapWeighted(const float* m, const float* o, const float* d, float* result) {
    result[0] = o[kLumaLuma] * m[0] * d[0] + o[kLumaChroma] * (m[1] * d[1] + m[2] * d[2]);
    result[1] = o[kLumaChroma] * m[1] * d[0] + o[kChromaChroma] * (m[3] * d[1] + m[4] * d[2]);
    result[2] = o[kLumaChroma] * m[2] * d[0] + o[kChromaChroma] * (m[4] * d[1] + m[5] * d[2]);
  }

  // What changing pixel P (weight `m`) and pixel Q together costs beyond
  // their two changes alone, their kernels overlapping by `o` (flicker signed).
  float CrossChange(const float* m, const float* o, std::uint8_t fromP, std::uint8_t toP,
                    std::uint8_t fromQ, std::uint8_t toQ) const {
    float dP[3], wdP[3];
    for (int ch = 0; ch < 3; ++ch) dP[ch] = t.channels[toP][ch] - t.channels[fromP][ch];
    OverlapWeighted(m, o, dP, wdP);
    float cross = 0;
    for (int ch = 0; ch < 3; ++ch) cross += wdP[ch] * (t.channels[toQ][ch] - t.channels[fromQ][ch]);
    return 2 * cross + 8 * lambda * o[kFlickerFlicker] * m[6] *
                           (t.luminance[toP] - t.luminance[fromP]) *
                           (t.luminance[toQ] - t.luminance[fromQ]);
  }

  // Two frame pixels P and Q, whose kernels overlap by `o` (AddOverlap),
  // try every pair of their allowed colours together; returns whether either
  // changed. `known` (null: none) is P's gradient; Q's is left in
  // `gradientQ`.
  bool TryPair(int frameP, int xP, int yP, int frameQ, int xQ, int yQ, const float* o,
               const Gradient* known, Gradient& gradientQ) {
    std::uint8_t optionsP[4], optionsQ[4];
    Options(frameP, xP, yP, optionsP);
    Options(frameQ, xQ, yQ, optionsQ);
    const std::uint8_t currentP = p.color[PixelIndex(frameP, xP, yP)];
    const std::uint8_t currentQ = p.color[PixelIndex(frameQ, xQ, yQ)];
    Gradient gP = known != nullptr ? *known : GradientAt(frameP, xP, yP);
    Gradient gQ = GradientAt(frameQ, xQ, yQ);
    gradientQ = gQ;
    if (frameP == 1) gP.flicker = -gP.flicker;
    if (frameQ == 1) gQ.flicker = -gQ.flicker;
    float m[kWeights], mQ[kWeights];
    Weight(frameP, xP, yP, m);
    Weight(frameQ, xQ, yQ, mQ);
    const Curvature singleP = CurvatureOf(m, t.energy.data());
    const Curvature singleQ = CurvatureOf(mQ, t.energy.data());
    // Q's four options side by side, one lane each.
    float changeP[4];
    Float4 changeQ, dQ[3], yQ4;
    for (int a = 0; a < 4; ++a) {
      changeP[a] = CostChange(gP, singleP, currentP, optionsP[a]);
      changeQ[a] = CostChange(gQ, singleQ, currentQ, optionsQ[a]);
      for (int ch = 0; ch < 3; ++ch)
        dQ[ch][a] = t.channels[optionsQ[a]][ch] - t.channels[currentQ][ch];
      yQ4[a] = t.luminance[optionsQ[a]] - t.luminance[currentQ];
    }
    // The cross terms: 2 dP^T W dQ over the overlaps and the flicker
    // product, with W dP (over the overlaps) taken once per colour of P.
    float best = -kMinimumGain;
    int bestA = -1, bestB = -1;
    for (int a = 0; a < 4; ++a) {
      float dP[3];
      for (int ch = 0; ch < 3; ++ch)
        dP[ch] = t.channels[optionsP[a]][ch] - t.channels[currentP][ch];
      const float yP = t.luminance[optionsP[a]] - t.luminance[currentP];
      float wdP[3];
      OverlapWeighted(m, o, dP, wdP);
      const Float4 cross = wdP[0] * dQ[0] + wdP[1] * dQ[1] + wdP[2] * dQ[2];
      const Float4 change =
          changeP[a] + changeQ + 2 * cross + 8 * lambda * o[kFlickerFlicker] * m[6] * yP * yQ4;
      for (int b = 0; b < 4; ++b) {
        if (change[b] < best) best = change[b], bestA = a, bestB = b;
      }
    }
    if (bestA < 0) return false;
    if (optionsP[bestA] != currentP) Apply(frameP, xP, yP, optionsP[bestA]);
    if (optionsQ[bestB] != currentQ) Apply(frameQ, xQ, yQ, optionsQ[bestB]);
    return true;
  }

  // Neighbouring frame pixels in the blend's order (A0 B0 A1 B1 ...), which
  // share a hires column, try every pair of their allowed colours together:
  // this moves brightness between the frames without passing through a worse
  // picture.
  //
  // Rows rowBegin..rowEnd-1; `progress` (null: none) advances by `step` a
  // row. A pixel's gradient is taken over from the pair before when that
  // pair changed nothing.
  void PairSweep(int rowBegin, int rowEnd, Progress* progress, int step) {
    // One hires column apart; the frames differ, so the flicker overlap has
    // the sign -1.
    float neighbours[kBlurPairCount] = {};
    AddOverlap(0, 0, 0, 1, 0, 0, -1.0f, neighbours);
    for (int y = rowBegin; y < rowEnd; ++y) {
      Gradient next{};
      bool known = false;
      for (int j = 2 * kFirstFramePixel; j + 1 < kPictureWidth; ++j) {
        known = !TryPair(j & 1, j >> 1, y, (j + 1) & 1, (j + 1) >> 1, y, neighbours,
                         known ? &next : nullptr, next);
      }
      if (progress != nullptr) progress->Advance(step);
    }
  }

  // Every frame pixel and the one below it in its frame, column by column:
  // this moves brightness between the rows of a frame. A pixel's gradient is
  // taken over from the pair above when that pair changed nothing.
  void VerticalPairSweep(int rowBegin, int rowEnd) {
    float neighbours[kBlurPairCount] = {};
    AddOverlap(0, 0, 0, 0, 0, 1, 1.0f, neighbours);
    for (int frame = 0; frame < 2; ++frame) {
      for (int x = kFirstFramePixel; x < kFrameWidth; ++x) {
        Gradient below{};
        bool known = false;
        for (int y = rowBegin; y + 1 < rowEnd; ++y) {
          known =
              !TryPair(frame, x, y, frame, x, y + 1, neighbours, known ? &below : nullptr, below);
        }
      }
    }
  }

  // The four colours a frame pixel may show: black, its group's two screen
  // colours and its cell's colour.
  void Options(int frame, int x, int y, std::uint8_t* options) const {
    const int g = GroupIndex(frame, x, y);
    options[0] = 0;
    options[1] = p.upper[g];
    options[2] = p.lower[g];
    options[3] = p.cellColor[CellIndex(x, y)];
  }

  // Every group tries other colours for its upper and lower screen colour:
  // all the pixels showing that colour change together; a colour that no
  // pixel shows is offered to each pixel alone.
  void ScreenColorSweep(int rowBegin, int rowEnd) {
    for (int y = rowBegin; y < rowEnd; ++y) {
      for (int frame = 0; frame < 2; ++frame) {
        for (int x0 = kFirstFramePixel; x0 < kFrameWidth; x0 += 4) {
          const int g = GroupIndex(frame, x0, y);
          const std::uint8_t cell = p.cellColor[CellIndex(x0, y)];
          // The pixels' gradients and weights, taken again only after a change.
          Gradient gradients[4];
          float weights[4][kWeights];
          bool known = false;
          for (int slot = 0; slot < 2; ++slot) {
            std::uint8_t& color = slot == 0 ? p.upper[g] : p.lower[g];
            const std::uint8_t other = slot == 0 ? p.lower[g] : p.upper[g];
            const bool shown = color != 0 && color != cell && (slot == 0 || color != other);
            if (!known) {
              for (int i = 0; i < 4; ++i) {
                gradients[i] = GradientAt(frame, x0 + i, y);
                if (frame == 1) gradients[i].flicker = -gradients[i].flicker;
                Weight(frame, x0 + i, y, weights[i]);
              }
            }
            known = !TryGroupColor(frame, x0, y, color, shown, cell, other, gradients, weights) &&
                    !TryNeighbourColor(frame, x0, y, color, cell, other, gradients, weights);
          }
        }
      }
    }
  }

  // The slot takes a screen colour of the group above it in its frame (the
  // groups below and in the other frame add little), and each of
  // the group's four pixels the best of its new colours for itself: pixels
  // showing the slot's old colour must change, the others may take the new
  // one. The pixels' cross terms are added before the change is judged.
  // Arguments as for TryGroupColor; returns whether the slot changed.
  bool TryNeighbourColor(int frame, int x0, int y, std::uint8_t& slotColor, std::uint8_t cell,
                         std::uint8_t other, const Gradient* gradients,
                         const float (*weights)[kWeights]) {
    const std::uint8_t old = slotColor;
    if (y == kTop) return false;
    const int above = GroupIndex(frame, x0, y - 1);
    std::uint8_t candidates[2];
    int candidateCount = 0;
    for (const std::uint8_t c : {p.upper[above], p.lower[above]}) {
      if (c != 0 && c != old && c != other && c != cell) candidates[candidateCount++] = c;
    }
    if (candidateCount == 0) return false;
    // Each pixel's colour and change without the new colour: unchanged, or
    // for a pixel showing the old colour (when nothing else offers it) the
    // best of black, the other screen colour and the cell colour.
    const bool oldGoes = old != 0 && old != other && old != cell;
    std::uint8_t current[4], fallback[4];
    float fallbackChange[4];
    Curvature curvature[4];
    for (int i = 0; i < 4; ++i) {
      current[i] = fallback[i] = p.color[PixelIndex(frame, x0 + i, y)];
      fallbackChange[i] = 0;
      curvature[i] = CurvatureOf(weights[i], t.energy.data());
      if (!oldGoes || current[i] != old) continue;
      const std::uint8_t keep[3] = {0, other, cell};
      for (int k = 0; k < 3; ++k) {
        const float change = CostChange(gradients[i], curvature[i], current[i], keep[k]);
        if (k == 0 || change < fallbackChange[i]) fallbackChange[i] = change, fallback[i] = keep[k];
      }
    }
    float overlaps[4][kBlurPairCount] = {};
    for (int d = 1; d < 4; ++d) AddOverlap(frame, 0, 0, frame, d, 0, 1.0f, overlaps[d]);
    float best = -kMinimumGain;
    std::uint8_t bestColor = 0, bestTo[4];
    for (int k = 0; k < candidateCount; ++k) {
      const std::uint8_t c = candidates[k];
      std::uint8_t to[4];
      float total = 0;
      for (int i = 0; i < 4; ++i) {
        const float change = CostChange(gradients[i], curvature[i], current[i], c);
        to[i] = change < fallbackChange[i] ? c : fallback[i];
        total += std::min(change, fallbackChange[i]);
      }
      for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4 && to[i] != current[i]; ++j) {
          if (to[j] != current[j]) {
            total += CrossChange(weights[i], overlaps[j - i], current[i], to[i], current[j], to[j]);
          }
        }
      }
      if (total < best) {
        best = total, bestColor = c;
        std::copy(to, to + 4, bestTo);
      }
    }
    if (bestColor == 0) return false;
    slotColor = bestColor;
    for (int i = 0; i < 4; ++i) {
      if (bestTo[i] != current[i]) Apply(frame, x0 + i, y, bestTo[i]);
    }
    return true;
  }

  // Returns whether a colour changed. `gradients` (flicker signed by frame)
  // and `weights` are those of the group's four pixels.
  bool TryGroupColor(int frame, int x0, int y, std::uint8_t& slotColor, bool shown,
                     std::uint8_t cell, std::uint8_t other, const Gradient* gradients,
                     const float (*weights)[kWeights]) {
    float best = -kMinimumGain;
    int bestColor = -1, bestPixel = -1;
    Gradient sum{{0, 0, 0}, 0};
    int members[4], count = 0;
    for (int i = 0; shown && i < 4; ++i) {
      if (p.color[PixelIndex(frame, x0 + i, y)] != slotColor) continue;
      members[count++] = i;
      for (int ch = 0; ch < 3; ++ch) sum.channel[ch] += gradients[i].channel[ch];
      sum.flicker += gradients[i].flicker;
    }
    if (count > 0) {
      float overlap[kBlurPairCount] = {};
      for (int a = 0; a < count; ++a) {
        for (int b = 0; b < count; ++b) {
          AddOverlap(frame, x0 + members[a], y, frame, x0 + members[b], y, 1.0f, overlap);
        }
      }
      const Curvature curvature = CurvatureOf(weights[members[0]], overlap);
      float changes[16];
      AllCostChanges(sum, curvature, slotColor, changes);
      for (int c = 0; c < 16; ++c) {
        if (c == slotColor) continue;
        if (changes[c] < best) best = changes[c], bestColor = c;
      }
      if (bestColor < 0) return false;
      for (int a = 0; a < count; ++a) {
        Apply(frame, x0 + members[a], y, static_cast<std::uint8_t>(bestColor));
      }
      slotColor = static_cast<std::uint8_t>(bestColor);
      return true;
    }
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t current = p.color[PixelIndex(frame, x0 + i, y)];
      const Curvature curvature = CurvatureOf(weights[i], t.energy.data());
      float changes[16];
      AllCostChanges(gradients[i], curvature, current, changes);
      for (int c = 1; c < 16; ++c) {
        if (c == current || c == cell || c == other) continue;
        if (changes[c] < best) best = changes[c], bestColor = c, bestPixel = i;
      }
    }
    if (bestColor < 0) return false;
    slotColor = static_cast<std::uint8_t>(bestColor);
    Apply(frame, x0 + bestPixel, y, slotColor);
    return true;
  }

  // Every cell of the rows of cells cellRowBegin..cellRowEnd-1 tries other
  // colour-RAM colours: all the pixels of both frames showing the cell colour
  // change together.
  void CellColorSweep(int cellRowBegin, int cellRowEnd) {
    struct Member {
      int frame, x, y;
    };
    Member members[64];
    for (int cy = cellRowBegin; cy < cellRowEnd; ++cy) {
      for (int cx = kFirstFramePixel / 4; cx < kCellColumns; ++cx) {
        std::uint8_t& cell = p.cellColor[cy * kCellColumns + cx];
        int count = 0;
        Gradient sum{{0, 0, 0}, 0};
        float m[kWeights] = {};
        for (int frame = 0; frame < 2; ++frame) {
          for (int y = 8 * cy; y < 8 * cy + 8; ++y) {
            for (int x = 4 * cx; x < 4 * cx + 4; ++x) {
              if (p.color[PixelIndex(frame, x, y)] != cell) continue;
              members[count++] = {frame, x, y};
              Gradient g = GradientAt(frame, x, y);
              for (int ch = 0; ch < 3; ++ch) sum.channel[ch] += g.channel[ch];
              sum.flicker += frame == 0 ? g.flicker : -g.flicker;
              float w[kWeights];
              Weight(frame, x, y, w);
              for (int k = 0; k < kWeights; ++k) m[k] += w[k];
            }
          }
        }
        if (count == 0) continue;
        for (float& v : m) v /= static_cast<float>(count);
        float overlap[kBlurPairCount] = {};
        for (int a = 0; a < count; ++a) {
          for (int b = 0; b < count; ++b) {
            AddOverlap(members[a].frame, members[a].x, members[a].y, members[b].frame, members[b].x,
                       members[b].y, members[a].frame == members[b].frame ? 1.0f : -1.0f, overlap);
          }
        }
        const Curvature curvature = CurvatureOf(m, overlap);
        float best = -kMinimumGain;
        int bestColor = -1;
        for (int c = 1; c < 16; ++c) {
          if (c == cell) continue;
          const float change = CostChange(sum, curvature, cell, static_cast<std::uint8_t>(c));
          if (change < best) best = change, bestColor = c;
        }
        if (bestColor < 0) continue;
        for (int a = 0; a < count; ++a) {
          Apply(members[a].frame, members[a].x, members[a].y, static_cast<std::uint8_t>(bestColor));
        }
        cell = static_cast<std::uint8_t>(bestColor);
      }
    }
  }
};

}  // namespace

bool Search(InterlacePlanes& p, WorkerTeam& team, int flickerWeight, Progress& progress) {
  LocalSearch search{p, p.tables, kFlickerScale * static_cast<float>(flickerWeight)};
  search.ComputeErrors(team);
  // Every change reaches three rows up and down, through the blur: rows
  // kSeamTop-3 .. kSeamBottom+2 belong to no band, so the two bands never
  // touch the same values and may run at the same time. The seam follows.
  // The order of the work is the same with one thread or two.
  static_assert(kSeamTop - kTop == kBottom - kSeamBottom && kSeamTop % 8 == 0 &&
                kSeamBottom % 8 == 0 && kSeamBottom - kSeamTop >= 8);
  const int step = team.Threads() > 1 ? 2 : 1;  // progress per row of band 0
  for (int round = 0; round < kSearchRounds; ++round) {
    if (progress.StopRequested()) return false;

    const bool last = round + 1 == kSearchRounds;
    const auto sweep = [&search, last](int rowBegin, int rowEnd, Progress* report, int rowStep) {
      search.PairSweep(rowBegin, rowEnd, report, rowStep);
      search.VerticalPairSweep(rowBegin, rowEnd);
      if (last) return;
      search.ScreenColorSweep(rowBegin, rowEnd);
      search.CellColorSweep(rowBegin / 8, rowEnd / 8);
    };
    auto bands = [&](int part) {
      if (part == 0) {
        sweep(kTop, kSeamTop, &progress, step);
      } else {
        sweep(kSeamBottom, kBottom, step == 1 ? &progress : nullptr, 1);
      }
    };
    team.Run(bands);
    sweep(kSeamTop, kSeamBottom, &progress, 1);
  }
  return true;
}

}  // namespace duoframe::interlace
