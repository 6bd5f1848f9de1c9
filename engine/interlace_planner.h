#pragma once
// The interlace planner: chooses both frames of an IFLI picture together so
// that their blend, as the eye sees it, comes close to the source, while the
// two frames stay close in brightness (little flicker).
//
// What is compared: the source (channel offsets applied, border black) and
// the blend of the two frames, both in linear light and blurred with a
// Gaussian of sigma 1 hires pixel; the blurred difference is weighted per
// pixel by a perceptual metric (CIEDE2000 linearised at the blurred source
// colour). Flicker is the blurred luminance difference between the frames.
//
// Steps: (1) an error diffusion over the blended picture with all 16 colours
// shows which colours each cell needs; (2) per cell the colour-RAM colour and
// per line, group and frame the two screen colours are chosen to cover them;
// (3) an error diffusion with only the allowed colours gives the first
// picture; (4) a local search tries, for every two neighbouring frame pixels
// of the blend, all pairs of their allowed colours, and for every group and
// cell other screen and colour-RAM colours, keeping every change that lowers
// the cost, on two bands of rows at once, then on the seam between them.
// Floating point, one or two threads; the same input gives the same bytes
// with either.

#include <algorithm>
#include <array>
#include <cstdint>

#include "duoframe/engine.h"
#include "worker_team.h"

namespace duoframe {

// The planner's working memory: plain number arrays, zero at the start.
struct InterlacePlanes {
  // Hires planes with a margin, so that a blur window never leaves them.
  static constexpr int kMarginColumns = 8;
  static constexpr int kMarginRows = 4;
  static constexpr int kStride = kPictureWidth + 2 * kMarginColumns;
  static constexpr int kPlaneRows = kPictureHeight + 2 * kMarginRows;
  static constexpr int kPlaneSize = kStride * kPlaneRows;
  using Plane = std::array<float, kPlaneSize>;

  // Source in linear light, three planes.
  std::array<Plane, 3> target{};
  // Perceptual weight matrix per hires pixel (xx, xy, xz, yy, yz, zz), zero
  // outside the measured area.
  std::array<Plane, 6> weight{};
  // Weight matrix times the blurred colour error (blend - target).
  std::array<Plane, 3> weightedError{};
  // Blurred luminance difference frame A - frame B (0..100 scale), zero
  // outside the measured area.
  Plane flickerError{};
  // 1 inside the measured area, 0 elsewhere.
  Plane inside{};
  // The source blurred, the blended picture and a blur pass.
  std::array<Plane, 3> blurredTarget{};
  std::array<Plane, 3> blend{};
  Plane blurPass{};

  // Colour of every frame pixel: frame A's 32,000, then frame B's.
  std::array<std::uint8_t, 2 * kFramePixelCount> color{};
  // Screen colours per frame, row and group: [frame][row][group].
  std::array<std::uint8_t, 2 * kPictureHeight * kCellColumns> upper{};
  std::array<std::uint8_t, 2 * kPictureHeight * kCellColumns> lower{};
  std::array<std::uint8_t, kCellCount> cellColor{};

  // Error diffusion rows: the current and the next, interleaved pixels with
  // a margin of one on each side, three channels.
  std::array<float, 2 * 3 * (kPictureWidth + 2)> diffusion{};
};

// The planner: its working memory (zeroed pages from the system, touched only
// by an interlace conversion) and its threads, both made with the engine.
class InterlacePlanner {
 public:
  explicit InterlacePlanner(int threads);
  ~InterlacePlanner();
  InterlacePlanner(const InterlacePlanner&) = delete;
  InterlacePlanner& operator=(const InterlacePlanner&) = delete;

  InterlacePlanes& planes;
  WorkerTeam team;
};

namespace interlace {

inline constexpr int kKernelWidth = 8;   // hires columns a frame pixel's blur reaches
inline constexpr int kKernelHeight = 7;  // rows

// Luminance Y, 0..100, of a linear-light colour (Rec. 709 weights).
inline float Luminance(float red, float green, float blue) {
  return 100.0f * (0.2126f * red + 0.7152f * green + 0.0722f * blue);
}

// Constant tables, built once.
struct Tables {
  std::array<float, 256> linear;                   // sRGB byte -> linear light
  std::array<std::array<float, 3>, 16> palette;    // palette in linear light
  std::array<float, 16> luminance;                 // palette luminance, 0..100
  std::array<std::array<float, 16>, 16> distance;  // CIELAB distance between palette colours
  std::array<float, 7> gauss;                      // blur taps, sigma 1
  std::array<float, kKernelWidth> columnKernel;    // a frame pixel's blend weight, blurred
  std::array<std::array<float, kKernelWidth>, kKernelHeight> kernel;
  std::array<float, kKernelWidth> columnOverlap;  // by hires column distance
  std::array<float, kKernelHeight> rowOverlap;    // by row distance
  float kernelEnergy;                             // sum of kernel^2
};
const Tables& GetTables();

// Blurs a plane (sigma 1) into `result`, leaving its outer three rows and
// columns alone; `pass` holds the horizontal pass.
void Blur(const InterlacePlanes::Plane& source, InterlacePlanes::Plane& pass,
          InterlacePlanes::Plane& result);

// CIEDE2000 linearised at a linear-light colour: (xx, xy, xz, yy, yz, zz) of
// the matrix M with dE^2 ~ d^T M d.
std::array<float, 6> PerceptualWeight(float red, float green, float blue);

inline constexpr int kTop = 8, kBottom = 192;  // rows shown in colour: kTop..kBottom-1
inline constexpr int kFirstFramePixel = 12;    // frame pixels left of it lie in the blanked columns
inline constexpr int kSearchRounds = 4;        // sweeps of the local search
// The local search works on two bands of rows at once, kTop..kSeamTop-1 and
// kSeamBottom..kBottom-1, then on the seam between them.
inline constexpr int kSeamTop = 96, kSeamBottom = 104;

// The progress positions 0..199, each reported once and in order, spread over
// the planning work.
struct Progress {
  ProgressFn function;
  void* context;
  int total;
  int done = 0;
  int reported = 0;
  void Advance(int rows = 1) {
    done += rows;
    const int target = std::min(199, done * 200 / total);
    while (reported < target) Report(++reported);
  }
  void Report(int position) const {
    if (function != nullptr) function(context, position);
  }
  void Finish() {
    while (reported < 199) Report(++reported);
  }
};

inline int PlaneIndex(int column, int row) {
  return (row + InterlacePlanes::kMarginRows) * InterlacePlanes::kStride + column +
         InterlacePlanes::kMarginColumns;
}

inline int PixelIndex(int frame, int x, int y) {
  return frame * kFramePixelCount + y * kFrameWidth + x;
}

inline int GroupIndex(int frame, int x, int y) {
  return (frame * kPictureHeight + y) * kCellColumns + x / 4;
}

inline int CellIndex(int x, int y) {
  return (y / 8) * kCellColumns + x / 4;
}

// The local search: improves the colours of the frame pixels, the groups'
// screen colours and the cells' colour-RAM colours while that lowers the
// blurred, weighted error plus the flicker penalty.
void Search(InterlacePlanes& p, WorkerTeam& team, int flickerWeight, Progress& progress);

// Writes the planned frames into the engine's maps, the IFLI image and the
// planes that the preview reads.
void WriteResult(Engine& engine, const InterlacePlanes& p, ProgressFn progress,
                 void* progressContext);

}  // namespace interlace

// Plans both frames from engine.SourcePlanes (copied and blanked) and fills
// IndexMap, FrameMapA, FrameMapB, CellColorMap, IfliImage and SourcePlanes
// (the palette colour of every pixel, for the preview).
void PlanInterlace(Engine& engine, InterlacePlanner& planner, const ConvertSettings& settings,
                   ProgressFn progress, void* progressContext);

}  // namespace duoframe
