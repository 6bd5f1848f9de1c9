#pragma once
// The single-frame dithers beside the fast Floyd-Steinberg rows of
// quantize.cpp: the error-diffusion kernels (one table), the ordered Bayer
// patterns, a strength, serpentine rows and perceptual colour matching.

#include <array>
#include <cstdint>

#include "engine_steps.h"

namespace duoframe {

// One neighbour's share of the error: dx columns ahead (mirrored on a row run
// right to left), dy rows below, `weight` of the kernel's divisor.
struct DiffusionTap {
  int dx, dy, weight;
};

struct DiffusionKernel {
  DitherKind kind;
  int divisor;
  // Floyd-Steinberg's own rule divides the error first and then weights it
  // (7q, 3q, 5q, q); the others weight first, so that small errors still
  // travel through their larger divisors.
  bool divideFirst;
  int tapCount;
  std::array<DiffusionTap, 12> taps;
};

// The kernel of an error-diffusion kind; null for the ordered kinds.
const DiffusionKernel* FindDiffusionKernel(DitherKind kind);

// The side of an ordered kind's threshold pattern (2, 4 or 8); 0 for error
// diffusion.
int BayerSize(DitherKind kind);

// Whether these settings need the rows below rather than the fast
// Floyd-Steinberg and nearest-colour paths (which give the same bytes as
// always).
bool UsesGeneralDither(const ConvertSettings& settings);

// Engine::DitherRow quantises a row with them.

}  // namespace duoframe
