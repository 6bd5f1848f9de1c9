#pragma once
// The interlace planner: chooses both frames of an IFLI picture together so
// that their blend, as the eye sees it, comes close to the source, while the
// two frames stay close in brightness (little flicker).
//
// What is compared: the source (channel offsets applied, border black) and
// the blend of the two frames, in linear light, split into luminance and two
// colour differences, each blurred with a Gaussian narrower than the eye's
// usual sigma of 1 hires pixel, so that grain counts; the difference is
// weighted per pixel by a perceptual metric (CIEDE2000 linearised at the
// source colour blurred with sigma 1), the colour differences at a lower
// weight, so that the planner places colour noise more freely than lightness
// noise. Flicker is the luminance difference between the frames, blurred
// with sigma 1.
//
// Steps: (1) an error diffusion over the blended picture with all 16 colours
// shows which colours each cell needs; (2) per cell the colour-RAM colour and
// per line, group and frame the two screen colours are chosen to cover them;
// (3) an error diffusion with only the allowed colours gives the first
// picture; (4) a local search tries, for every two neighbouring frame pixels
// of the blend and every two pixels one above the other in a frame, all
// pairs of their allowed colours, and for every group and
// cell other screen and colour-RAM colours (for a group also the screen
// colours of the group above it, its four pixels choosing again among
// their new colours), keeping every change that lowers the cost, on two
// bands of rows at once, then on the seam between them.
// Floating point, one or two threads; the same input gives the same bytes
// with either.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "engine_steps.h"
#include "duoframe/palette.h"
#include "worker_team.h"

namespace duoframe {

namespace interlace {

// Four floats side by side: kernel windows' rows, four colours at once.
using Float4 = float __attribute__((vector_size(16)));
inline Float4 Load4(const float* from) {
  Float4 v;
  std::memcpy(&v, from, sizeof v);
  return v;
}
inline void Store4(float* to, Float4 v) {
  std::memcpy(to, &v, sizeof v);
}

// The error channels: luminance Y and the two colour differences
// X/Xn - Y and Y - Z/Zn (zero for greys), all linear in linear light. The eye
// sees fine luminance noise where it does not see fine colour noise, so the
// planner blurs the luminance error least and weights the colour error less
// (the widths and the weight are in interlace_metric.cpp). Flicker, and the
// colour where the perceptual weight is taken, have a blur of their own: the
// eye's usual sigma of 1.
enum Blur { kLumaBlur, kChromaBlur, kFlickerBlur, kBlurCount };
inline constexpr int kBlurRadius[kBlurCount] = {2, 3, 3};  // about 3 sigma
inline constexpr int kMaxRadius = 3;
inline constexpr int kKernelWidth = 2 * kMaxRadius + 2;  // hires columns a frame pixel's blur reaches
inline constexpr int kKernelHeight = 2 * kMaxRadius + 1;  // rows
// The blur of each error channel.
inline constexpr Blur kChannelBlur[3] = {kLumaBlur, kChromaBlur, kChromaBlur};
// Pairs of blurs whose kernels overlap in the cost.
enum BlurPair { kLumaLuma, kLumaChroma, kChromaChroma, kFlickerFlicker, kBlurPairCount };

// A blur applied to a frame pixel: its two hires columns at half weight each,
// blurred, as a kKernelHeight x kKernelWidth window centred on the pixel
// (zero beyond the blur's radius).
struct Kernel {
  std::array<float, 2 * kMaxRadius + 1> gauss;  // taps -kMaxRadius..kMaxRadius
  std::array<float, kKernelWidth> columns;      // hires columns -kMaxRadius..kMaxRadius+1
  std::array<std::array<float, kKernelWidth>, kKernelHeight> taps;
};

// The planner's tables: those of the conversion's palette, and constants.
struct Tables {
  Palette colors;                                  // the palette
  std::array<float, 256> linear;                   // sRGB byte -> linear light
  std::array<std::array<float, 3>, 16> palette;    // palette in linear light
  std::array<std::array<float, 3>, 16> channels;   // palette in the error channels
  std::array<std::array<float, 16>, 3> channelPlanes;  // the same, channel by channel
  std::array<float, 16> luminance;                 // palette luminance, 0..100
  std::array<std::array<float, 16>, 16> distance;  // CIELAB distance between palette colours
  std::array<Kernel, kBlurCount> kernels;
  // Overlap of two pixels' kernels by hires column and row distance, per
  // pair of blurs; the product of the two.
  std::array<std::array<float, kKernelWidth>, kBlurPairCount> columnOverlap;
  std::array<std::array<float, kKernelHeight>, kBlurPairCount> rowOverlap;
  std::array<float, kBlurPairCount> energy;  // overlap at distance 0
  float toChannels[3][3];                    // linear RGB -> error channels
  float fromChannels[3][3];                  // its inverse
};
// Built once, for the standard palette.
const Tables& GetTables();
// Sets the palette's part of `t` (colors, palette, channels, luminance,
// distance).
void SetPalette(Tables& t, const Palette& palette);

}  // namespace interlace

// The planner's working memory: plain number arrays, zero at the start.
struct InterlacePlanes {
  // Hires planes with a margin, so that a blur window never leaves them.
  static constexpr int kMarginColumns = 8;
  static constexpr int kMarginRows = 4;
  static constexpr int kStride = kPictureWidth + 2 * kMarginColumns;
  static constexpr int kPlaneRows = kPictureHeight + 2 * kMarginRows;
  static constexpr int kPlaneSize = kStride * kPlaneRows;
  using Plane = std::array<float, kPlaneSize>;

  // The source in linear light (red, green, blue), black outside the
  // measured area.
  std::array<Plane, 3> target{};
  // The source blurred with sigma 1: the colour at which each pixel's
  // perceptual weight is taken.
  std::array<Plane, 3> weightPoint{};
  // The source in the error channels (luminance and two colour
  // differences), and each of them blurred with its channel's blur.
  std::array<Plane, 3> targetChannels{};
  std::array<Plane, 3> blurredTarget{};
  // Perceptual weight matrix per hires pixel in the error channels (00, 01,
  // 02, 11, 12, 22), zero outside the measured area.
  std::array<Plane, 6> weight{};
  // Weight matrix times the blurred error (blend - target).
  std::array<Plane, 3> weightedError{};
  // Blurred luminance difference frame A - frame B (0..100 scale), zero
  // outside the measured area.
  Plane flickerError{};
  // The weight of flicker per hires pixel: 0 outside the measured area,
  // inside 1, more in dark saturated colours (DarkFlickerScale).
  Plane flickerScale{};
  // The blend of the two frames in the error channels, their luminance
  // difference frame A - frame B, and the horizontal pass of a blur on each
  // thread.
  std::array<Plane, 3> blend{};
  Plane lumaDifference{};
  std::array<Plane, 2> blurPass{};

  // Colour of every frame pixel: frame A's 32,000, then frame B's.
  std::array<std::uint8_t, 2 * kFramePixelCount> color{};
  // Screen colours per frame, row and group: [frame][row][group].
  std::array<std::uint8_t, 2 * kPictureHeight * kCellColumns> upper{};
  std::array<std::uint8_t, 2 * kPictureHeight * kCellColumns> lower{};
  std::array<std::uint8_t, kCellCount> cellColor{};

  // Error diffusion rows of each half of the picture: the current and the
  // next, interleaved pixels with a margin of one on each side, three
  // channels.
  std::array<std::array<float, 2 * 3 * (kPictureWidth + 2)>, 2> diffusion{};

  // The tables, with the conversion's palette.
  interlace::Tables tables{};
};

// The planner: its working memory (zeroed pages from the system, touched only
// by an interlace conversion) and its threads, both made with the engine.
struct InterlacePlanner {
  explicit InterlacePlanner(int threads);
  ~InterlacePlanner();
  InterlacePlanner(const InterlacePlanner&) = delete;
  InterlacePlanner& operator=(const InterlacePlanner&) = delete;

  InterlacePlanes& planes;
  WorkerTeam team;
};

namespace interlace {

// Blurs a plane with `blur` into `result`, leaving its outer rows and
// columns within the blur's radius alone; `pass` holds the horizontal pass.
void BlurPlane(const InterlacePlanes::Plane& source, Blur blur, InterlacePlanes::Plane& pass,
               InterlacePlanes::Plane& result);

// CIEDE2000 linearised at a linear-light colour, in the error channels, with
// the colour differences' extra weight: (00, 01, 02, 11, 12, 22) of the
// matrix W with dE^2 ~ e^T W e for a small difference e in the channels.
std::array<float, 6> PerceptualWeight(float red, float green, float blue);

// The flicker weight at a linear-light colour, 1 or more: dark saturated
// colours, whose colour error weighs more, weigh their flicker more too, so
// that they do not buy hue with flicker.
float DarkFlickerScale(float red, float green, float blue);

// Rows shown in colour: kTop..kBottom-1.
inline constexpr int kTop = kBlankRows, kBottom = kPictureHeight - kBlankRows;
inline constexpr int kFirstFramePixel = kBlankColumns / 2;  // frame pixels left of it are blanked
inline constexpr int kSearchRounds = 4;                     // sweeps of the local search
// The local search works on two bands of rows at once, kTop..kSeamTop-1 and
// kSeamBottom..kBottom-1, then on the seam between them.
inline constexpr int kSeamTop = 96, kSeamBottom = 104;

// The planning work as the rows stage, steps 0..199 of 200, each reported
// once and in order; and the sink's wish to stop, asked between passes.
struct Progress {
  ProgressSink* sink;
  int total;
  int done = 0;
  int reported = 0;
  void Advance(int rows = 1) {
    done += rows;
    const int target = std::min(199, done * 200 / total);
    while (reported < target) Report(++reported);
  }
  void Report(int position) const {
    duoframe::Report(sink, ConversionStage::kRows, position, kPictureHeight);
  }
  bool StopRequested() const { return sink != nullptr && sink->StopRequested(); }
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
// False when `progress` asked to stop between its sweeps.
bool Search(InterlacePlanes& p, WorkerTeam& team, int flickerWeight, Progress& progress);

// Writes the planned frames into the engine's maps and the IFLI image, and
// renders the preview (and the engine's preview frames) from them.
void WriteResult(Engine& engine, const InterlacePlanes& p, Picture& preview, ProgressSink* sink);

}  // namespace interlace

// Plans both frames from engine.SourcePlanes (copied and blanked) and fills
// IndexMap, FrameMapA, FrameMapB, CellColorMap, IfliImage, the preview frames
// and `preview`; false, with none of them changed, when `sink` asked to stop.
bool PlanInterlace(Engine& engine, InterlacePlanner& planner, const ConvertSettings& settings,
                   Picture& preview, ProgressSink* sink);

}  // namespace duoframe
