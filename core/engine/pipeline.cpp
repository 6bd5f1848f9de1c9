// The Convert pipeline: from the loaded picture to the IFLI image and the
// preview.

#include "engine_steps.h"

#include "duoframe/working_memory.h"
#include "interlace_planner.h"
#include "nearest_color.h"

namespace duoframe {

void PlannerDeleter::operator()(InterlacePlanner* planner) const {
  delete planner;
}

Engine::Engine(int interlaceThreads)
    : Nearest(std::make_unique<detail::NearestTables>(detail::kStandardNearest)),
      Planner(new InterlacePlanner(interlaceThreads)) {}
Engine::~Engine() = default;

void* Engine::operator new(std::size_t size) {
  return AllocateWorkingMemory(size);
}

void Engine::operator delete(void* memory, std::size_t size) {
  FreeWorkingMemory(memory, size);
}

void Engine::CopySource(const Picture& source) {
  for (int i = 0; i < kPixelCount; ++i) {
    SourcePlanes[0][i] = RedOf(source[i]);
    SourcePlanes[1][i] = GreenOf(source[i]);
    SourcePlanes[2][i] = BlueOf(source[i]);
  }
}

// Blanks to black the left kBlankColumns columns (also in the index map) and
// the top and bottom kBlankRows rows: every part of the picture that the C64
// viewer cannot show in FLI colour lies inside these bands.
void Engine::ClearWorkBuffers() {
  for (int y = 0; y < kPictureHeight; ++y) {
    const int row = y * kPictureWidth;
    for (int x = 0; x < kBlankColumns; ++x) {
      for (auto& plane : SourcePlanes) plane[row + x] = 0;
      IndexMap[row + x] = 0;
    }
  }
  const int band = kBlankRows * kPictureWidth;
  for (auto& plane : SourcePlanes) {
    for (int i = 0; i < band; ++i) {
      plane[i] = 0;
      plane[kPixelCount - band + i] = 0;
    }
  }
}

bool Engine::Convert(const Picture& source, const ConvertSettings& settings, Picture& preview,
                     ProgressSink* sink) {
  return Run(source, settings, preview, true, sink);
}

bool Engine::ConvertImage(const Picture& source, const ConvertSettings& settings,
                          Picture& preview, ProgressSink* sink) {
  return Run(source, settings, preview, false, sink);
}

bool Engine::Run(const Picture& source, const ConvertSettings& settings, Picture& preview,
                 bool renderPreview, ProgressSink* sink) {
  if (settings.adjustments.IsNeutral()) {
    CopySource(source);
  } else {
    AdjustColorsIntoPlanes(source, settings.adjustments, SourcePlanes[0].data(),
                           SourcePlanes[1].data(), SourcePlanes[2].data());
  }
  ClearWorkBuffers();
  if (settings.mode == ConversionMode::kInterlace) {
    return PlanInterlace(*this, *Planner, settings, preview, sink);
  }
  // Rows run top to bottom: a row receives error terms from the row above.
  // They are quantised a few at a time; progress reports each row first.
  static_assert(kPictureHeight % kMaxRowsInFlight == 0);
  for (int y = 0; y < kPictureHeight; y += kMaxRowsInFlight) {
    for (int k = 0; k < kMaxRowsInFlight; ++k) {
      Report(sink, ConversionStage::kRows, y + k, kPictureHeight);
    }
    QuantizeRows(settings, y, kMaxRowsInFlight);
  }
  Report(sink, ConversionStage::kCellRows, 0, kCellRows);
  for (int cy = 0; cy < kCellRows; ++cy) {
    Report(sink, ConversionStage::kCellRows, cy, kCellRows);
    for (int cx = 0; cx < kCellColumns; ++cx) {
      CellColorMap[cy * kCellColumns + cx] = ChooseCellColor(cx, cy);
    }
  }
  Report(sink, ConversionStage::kFinished, 0, 0);
  SplitFrames();
  BuildIfliImage();
  if (renderPreview) RenderPreview(preview);
  return true;
}

const IfliImageBytes& Engine::Image() const {
  return IfliImage;
}

Converter::Converter(int interlaceThreads)
    : engine_(std::make_unique<Engine>(interlaceThreads)) {}
Converter::~Converter() = default;

bool Converter::Convert(const Picture& source, const ConvertSettings& settings,
                        ConversionResult& result, ProgressSink* sink) {
  if (!engine_->Convert(source, settings, result.preview, sink)) return false;
  result.image = engine_->Image();
  return true;
}

bool Converter::ConvertImage(const Picture& source, const ConvertSettings& settings,
                             ConversionResult& result, ProgressSink* sink) {
  if (!engine_->ConvertImage(source, settings, result.preview, sink)) return false;
  result.image = engine_->Image();
  return true;
}

}  // namespace duoframe
