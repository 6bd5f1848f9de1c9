#pragma once
// The conversion engine: turns a 320x200 picture into an IFLI image (two
// multicolour FLI frames, even and odd columns) and a blended preview.
//
// All working buffers are fixed-size members of `Engine`, or allocated when
// the engine is created (the interlace mode's). Create one engine (on the
// heap: it is close to a megabyte, plus about 6 MB for the interlace mode) and
// keep it for the whole run; a conversion allocates nothing. Nearest colour
// and Floyd-Steinberg use integer arithmetic only; the interlace mode works
// in floating point, with the same result on every run.

#include <array>
#include <cstdint>
#include <memory>

#include "duoframe/c64.h"
#include "duoframe/color_adjustments.h"
#include "duoframe/palette.h"
#include "duoframe/picture.h"

namespace duoframe {

// How the picture is reduced to C64 colours. kNearestColor and kFloydSteinberg
// work row by row on one frame's colours; kInterlace plans both frames
// together for the blend that the eye sees.
enum class ConversionMode { kNearestColor, kFloydSteinberg, kInterlace };

// For each colour: the colour itself, then its first, second and third substitute.
extern const std::array<std::array<std::uint8_t, 4>, 16> SubstituteTable;

// Palette index nearest to the pixel word in the standard palette: smallest sum of absolute channel
// differences, ties to the lowest index.
std::uint8_t NearestPaletteIndex(PixelWord pixel);

// Encodes a group of four multicolour pixels (p0 in bits 24-31 ... p3 in bits
// 0-7) with the cell's colour-RAM colour. Result: screen byte in bits 8-15
// (upper colour in the high nibble, lower in the low nibble), bitmap byte in
// bits 0-7 (p0's bit pair in bits 7-6).
std::uint16_t EncodePixelGroup(std::uint32_t pixels, std::uint8_t cellColor);

// Bit pair (1 upper, 2 lower, 3 cell colour) for a pixel whose colour is none
// of the group's available colours.
std::uint8_t PickSubstitute(std::uint8_t pixelColor, std::uint8_t upper, std::uint8_t lower,
                            std::uint8_t cellColor);

// Progress report: called with the positions 0..199 (rows), 0, 0,4..96 (cell
// rows), 0. `context` is passed through unchanged.
using ProgressFn = void (*)(void* context, int position);

// The flicker weight, 0..100: 0 = no penalty (the closest picture with the
// least grain, flicker like Floyd-Steinberg's or more); on photos the default
// keeps flicker at about a third of Floyd-Steinberg's (mean 1.9 against 5.9)
// for a small loss of closeness and a little more grain, and 100 at about a
// quarter.
inline constexpr int kDefaultFlickerWeight = 35;
inline constexpr int kMaxFlickerWeight = 100;

// Conversion settings as the window or the command line reads them.
struct ConvertSettings {
  ConversionMode mode = ConversionMode::kFloydSteinberg;
  int offsetRed = 0;  // -100..100
  int offsetGreen = 0;
  int offsetBlue = 0;
  // Interlace only: how much a brightness difference between the two frames
  // at the same place costs (0 = no penalty).
  int flickerWeight = kDefaultFlickerWeight;
  // The colours the C64 is taken to show: nearest colour and Floyd-Steinberg
  // match against them, the interlace mode plans its blend with them, and
  // the preview shows them. The IFLI image holds colour numbers only.
  Palette palette = kStandardPalette;
  // Applied to the source before the channel offsets.
  ColorAdjustments adjustments{};
};

namespace detail {
struct NearestTables;
}

struct InterlacePlanner;

// Frees the interlace mode's working memory.
struct PlannerDeleter {
  void operator()(InterlacePlanner* planner) const;
};

// Threads of an interlace conversion: the same bytes with any number.
inline constexpr int kDefaultInterlaceThreads = 2;

struct Engine {
  Engine();
  // `interlaceThreads` (1 or 2) threads plan an interlace conversion; the
  // second one starts here.
  explicit Engine(int interlaceThreads);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Working buffers; zero at start, kept until the next conversion.
  std::array<std::array<std::uint8_t, kPixelCount>, 3> SourcePlanes{};  // red, green, blue
  std::array<std::uint8_t, kPixelCount> IndexMap{};
  std::array<std::uint8_t, kFramePixelCount> FrameMapA{};
  std::array<std::uint8_t, kFramePixelCount> FrameMapB{};
  std::array<std::uint8_t, kCellCount> CellColorMap{};
  IfliImageBytes IfliImage{};
  Picture PreviewFrameA{};
  Picture PreviewFrameB{};

  // Rows being dithered, red, green and blue as 16-bit lanes of eight bytes
  // a pixel: the rows in flight and the one below them.
  static constexpr int kMaxRowsInFlight = 8;
  std::array<std::uint64_t, (kMaxRowsInFlight + 1) * kPictureWidth> DiffusionRows{};

  // The nearest-colour tables of the palette last used (made with the
  // engine for the standard palette, remade when another palette comes).
  std::unique_ptr<detail::NearestTables> Nearest;
  const detail::NearestTables& NearestTablesFor(const Palette& palette);

  // Working memory of the interlace mode (about 6 MB), allocated with the
  // engine as zero pages, which only an interlace conversion touches, and
  // its threads.
  std::unique_ptr<InterlacePlanner, PlannerDeleter> Planner;

  // Converts `source`: adjusts it as the settings say, copies it into the
  // planes, blanks the border, quantises, chooses the cell colours, splits
  // the frames, builds the IFLI image and renders the blended preview into
  // `preview`. `progress` may be null.
  void Convert(const Picture& source, const ConvertSettings& settings, Picture& preview,
               ProgressFn progress = nullptr, void* progressContext = nullptr);

  // Single steps, for the pipeline and for tests.
  void CopySource(const Picture& source);
  void ClearWorkBuffers();
  PixelWord ReadSourcePixel(int column, int rowOffset) const;
  // Matches against the palette last used (the standard one before any).
  PixelWord NearestPaletteColor(PixelWord pixel, int column, int rowOffset);
  void QuantizeRow(const ConvertSettings& settings, int row);
  // Rows firstRow .. firstRow + count - 1 (those that exist): the same result
  // as quantising them one after the other, faster (dithered rows go through
  // kMaxRowsInFlight at a time).
  void QuantizeRows(const ConvertSettings& settings, int firstRow, int count);
  std::uint8_t ChooseCellColor(int cellColumn, int cellRow) const;
  void SplitFrames();
  void BuildIfliImage();
  // Fills the two frame images and blends them into `preview`.
  void RenderPreview(Picture& preview);
};

}  // namespace duoframe
