#pragma once
// The conversion engine: a 320x200 picture in, an IFLI image (two multicolour
// FLI frames, even and odd columns) and the blended preview out.
//
//   duoframe::Converter converter;      // once, and kept: its memory is made here
//   duoframe::ConvertSettings settings;  // Floyd-Steinberg, standard palette
//   settings.mode = duoframe::ConversionMode::kInterlace;
//   auto result = std::make_unique<duoframe::ConversionResult>();
//   if (converter.Convert(picture, settings, *result, &sink)) Save(result->image);
//
// A conversion allocates nothing; the same input gives the same bytes on
// every run and with any number of threads. Nearest colour and
// Floyd-Steinberg use integer arithmetic, the interlace mode floating point.

#include <memory>
#include <span>

#include "duoframe/c64.h"
#include "duoframe/color_adjustments.h"
#include "duoframe/palette.h"
#include "duoframe/picture.h"

namespace duoframe {

// Marks a touch-up puts on regions of the picture (core/edit): per pixel
// (y * 320 + x) a weight of the interlace planner's error there, 1 as
// without marks. Empty: no marks, exactly the conversion without them. The
// modes that quantise row by row have no error to weigh and ignore it.
struct RegionMarks {
  std::span<const float> detail;  // empty, or kPixelCount weights >= 0
};

// kNearestColor and kFloydSteinberg work row by row on one frame's colours;
// kInterlace plans both frames together for the blend that the eye sees.
enum class ConversionMode { kNearestColor, kFloydSteinberg, kInterlace };

// The flicker weight, 0..100: 0 = no penalty (the closest picture with the
// least grain); the default keeps flicker on photos at about a third of
// Floyd-Steinberg's for a small loss of closeness, 100 at about a quarter.
inline constexpr int kDefaultFlickerWeight = 32;
inline constexpr int kMaxFlickerWeight = 100;
// Threads of an interlace conversion: the same bytes with any number.
inline constexpr int kDefaultInterlaceThreads = 2;

// How the single-frame modes pass on each pixel's error (kFloydSteinberg's
// dither; the kind only matters in that mode). The error-diffusion kernels
// spread it to neighbours below and ahead; the ordered (Bayer) kinds add a
// fixed threshold pattern before matching and pass nothing on.
enum class DitherKind {
  kFloydSteinberg,
  kBayer2,
  kBayer4,
  kBayer8,
  kAtkinson,
  kSierraLite,
  kJarvis,
  kStucki,
  kBurkes,
};

// The distance the single-frame modes match colours by: kRgb the sum of
// absolute channel differences; kPerceptual the distance in OKLab.
enum class ColorMatch { kRgb, kPerceptual };

inline constexpr int kMaxDitherStrength = 100;

// The default gives the bytes Floyd-Steinberg always gave.
struct DitherSettings {
  DitherKind kind = DitherKind::kFloydSteinberg;
  // 0..100 %: the share of each error passed on (error diffusion) or the
  // threshold pattern's depth (ordered); 0 matches each pixel alone.
  int strength = kMaxDitherStrength;
  // Error diffusion only: every other row runs right to left, its kernel
  // mirrored.
  bool serpentine = false;
  ColorMatch colorMatch = ColorMatch::kRgb;  // also for kNearestColor
};

struct ConvertSettings {
  ConversionMode mode = ConversionMode::kFloydSteinberg;
  int offsetRed = 0, offsetGreen = 0, offsetBlue = 0;  // -100..100
  int flickerWeight = kDefaultFlickerWeight;  // interlace only, 0..100
  RegionMarks marks{};                        // interlace only
  // The colours the C64 is taken to show (the image holds colour numbers).
  Palette palette = kStandardPalette;
  ColorAdjustments adjustments{};  // applied before the channel offsets
  DitherSettings dither{};         // the single-frame modes only
};

struct ConversionResult {
  IfliImageBytes image{};
  // The two frames' channel-wise byte mean, truncated (preview_frames.h); the
  // display model's BlendFrames is the blend in linear light.
  Picture preview;
};

// The stages a conversion reports: its rows (for the interlace mode its
// planning passes, spread over 200 steps), then its cell rows.
enum class ConversionStage { kRows, kCellRows, kFinished };

// Told a conversion's progress, and asked whether to go on; both on the
// converting thread.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // `done` of `total` of `stage` (kRows: 0..199 of 200; kCellRows: 0 when
  // the stage starts, then 0..24 of 25; kFinished: once, 0 of 0).
  virtual void Reached(ConversionStage stage, int done, int total) = 0;
  // Asked between the interlace planner's passes; true abandons it.
  virtual bool StopRequested() { return false; }
};

struct Engine;

class Converter {
 public:
  // `interlaceThreads` (1 or 2) plan an interlace conversion.
  explicit Converter(int interlaceThreads = kDefaultInterlaceThreads);
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // False when `sink` stopped it (`result` then holds no conversion).
  bool Convert(const Picture& source, const ConvertSettings& settings, ConversionResult& result,
               ProgressSink* sink = nullptr);
  // The same for a caller that keeps only `result.image`: Floyd-Steinberg and
  // nearest colour leave `result.preview` as it was (interlace fills it).
  bool ConvertImage(const Picture& source, const ConvertSettings& settings,
                    ConversionResult& result, ProgressSink* sink = nullptr);

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace duoframe
