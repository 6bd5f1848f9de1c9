#pragma once
// The engine: its working buffers and the steps of a conversion, all private
// to the engine's own files; the conversion and the image are its public
// face, and tests see the rest through engine_probe.h alone (front ends use
// duoframe/engine.h's Converter).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "duoframe/engine.h"

namespace duoframe {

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

namespace detail {
struct NearestTables;
}

struct InterlacePlanner;
struct InterlacePlanes;
struct Engine;
template <typename EngineType>
class EngineProbe;

// Frees the interlace mode's working memory.
struct PlannerDeleter {
  void operator()(InterlacePlanner* planner) const;
};

bool PlanInterlace(Engine& engine, InterlacePlanner& planner, const ConvertSettings& settings,
                   Picture& preview, ProgressSink* sink);
namespace interlace {
void WriteResult(Engine& engine, const InterlacePlanes& p, Picture& preview, ProgressSink* sink);
}

struct Engine {
 public:
  // `interlaceThreads` (1 or 2) threads plan an interlace conversion; the
  // second one starts here.
  explicit Engine(int interlaceThreads = kDefaultInterlaceThreads);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // An engine lives on the heap, in working memory (working_memory.h): the
  // buffers below start at zero without being written, so those a
  // conversion does not use (the preview frames when no preview is asked
  // for) are never touched.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size);

  // Converts `source`: adjusts it as the settings say, copies it into the
  // planes, blanks the border, quantises, chooses the cell colours, splits
  // the frames, builds the IFLI image and renders the blended preview into
  // `preview`. `sink` may be null. False when the sink stopped it (then
  // `preview` and the image are as before).
  bool Convert(const Picture& source, const ConvertSettings& settings, Picture& preview,
               ProgressSink* sink = nullptr);
  // The same for a caller that keeps only the image: the modes that quantise
  // row by row leave `preview` and the preview frames as they were (the
  // interlace mode renders them on the way all the same).
  bool ConvertImage(const Picture& source, const ConvertSettings& settings, Picture& preview,
                    ProgressSink* sink = nullptr);

  // The image of the last conversion.
  const IfliImageBytes& Image() const;

  // Rows dithered at a time (QuantizeRows).
  static constexpr int kMaxRowsInFlight = 8;

 private:
  template <typename EngineType>
  friend class EngineProbe;
  friend bool PlanInterlace(Engine& engine, InterlacePlanner& planner,
                            const ConvertSettings& settings, Picture& preview, ProgressSink* sink);
  friend void interlace::WriteResult(Engine& engine, const InterlacePlanes& p, Picture& preview,
                                     ProgressSink* sink);

  // Working buffers; zero at start, kept until the next conversion.
  std::array<std::array<std::uint8_t, kPixelCount>, 3> SourcePlanes;  // red, green, blue
  std::array<std::uint8_t, kPixelCount> IndexMap;
  std::array<std::uint8_t, kFramePixelCount> FrameMapA;
  std::array<std::uint8_t, kFramePixelCount> FrameMapB;
  std::array<std::uint8_t, kCellCount> CellColorMap;
  IfliImageBytes IfliImage;
  Picture PreviewFrameA;
  Picture PreviewFrameB;

  // Rows being dithered, red, green and blue as 16-bit lanes of eight bytes
  // a pixel: the rows in flight and the one below them.
  std::array<std::uint64_t, (kMaxRowsInFlight + 1) * kPictureWidth> DiffusionRows;

  // The nearest-colour tables of the palette last used (made with the
  // engine for the standard palette, remade when another palette comes).
  std::unique_ptr<detail::NearestTables> Nearest;
  const detail::NearestTables& NearestTablesFor(const Palette& palette);

  // Working memory of the interlace mode (about 6 MB), allocated with the
  // engine as zero pages, which only an interlace conversion touches, and
  // its threads.
  std::unique_ptr<InterlacePlanner, PlannerDeleter> Planner;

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
  // One row of the dithers beside the fast Floyd-Steinberg rows (dither.h):
  // matched by the settings' colour distance, dithered by their kind,
  // strength and row direction.
  void DitherRow(const ConvertSettings& settings, int row);
  // Rows firstRow .. firstRow + count - 1 (count 1..kMaxRowsInFlight) of
  // plain Floyd-Steinberg, a few side by side (quantize.cpp).
  void DiffuseRows(const detail::NearestTables& nearest, int firstRow, int count, int offsetRed,
                   int offsetGreen, int offsetBlue);
  std::uint8_t ChooseCellColor(int cellColumn, int cellRow) const;
  void SplitFrames();
  void BuildIfliImage();
  // Fills the two frame images and blends them into `preview`.
  void RenderPreview(Picture& preview);

  bool Run(const Picture& source, const ConvertSettings& settings, Picture& preview,
           bool renderPreview, ProgressSink* sink);
};

// Tells `sink`, if any, that `stage` reached `done` of `total`.
inline void Report(ProgressSink* sink, ConversionStage stage, int done, int total) {
  if (sink != nullptr) sink->Reached(stage, done, total);
}

}  // namespace duoframe
