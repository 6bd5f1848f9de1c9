#pragma once
// What tests see inside an engine, and the only way in: the working buffers a
// step reads and writes, and the steps one at a time.
//
//   auto engine = std::make_unique<duoframe::Engine>();
//   auto probe = duoframe::Probe(*engine);
//   probe.SourcePlanes()[0].fill(200);          // red
//   probe.QuantizeRow(settings, 0);
//   EXPECT_EQ(probe.IndexMap()[0], 10);
//
// A probe of a const engine reads only.

#include "engine_steps.h"

namespace duoframe {

template <typename EngineType>  // Engine or const Engine
class EngineProbe {
 public:
  explicit EngineProbe(EngineType& engine) : engine_(engine) {}

  // The buffers (engine_steps.h says what each holds).
  auto& SourcePlanes() const { return engine_.SourcePlanes; }
  auto& IndexMap() const { return engine_.IndexMap; }
  auto& FrameMapA() const { return engine_.FrameMapA; }
  auto& FrameMapB() const { return engine_.FrameMapB; }
  auto& CellColorMap() const { return engine_.CellColorMap; }
  auto& ImageBuffer() const { return engine_.IfliImage; }  // IfliImage
  auto& PreviewFrameA() const { return engine_.PreviewFrameA; }
  auto& PreviewFrameB() const { return engine_.PreviewFrameB; }

  // The steps of a conversion.
  void CopySource(const Picture& source) const { engine_.CopySource(source); }
  PixelWord ReadSourcePixel(int column, int rowOffset) const {
    return engine_.ReadSourcePixel(column, rowOffset);
  }
  PixelWord NearestPaletteColor(PixelWord pixel, int column, int rowOffset) const {
    return engine_.NearestPaletteColor(pixel, column, rowOffset);
  }
  void QuantizeRow(const ConvertSettings& settings, int row) const {
    engine_.QuantizeRow(settings, row);
  }
  void QuantizeRows(const ConvertSettings& settings, int firstRow, int count) const {
    engine_.QuantizeRows(settings, firstRow, count);
  }
  void DitherRow(const ConvertSettings& settings, int row) const {
    engine_.DitherRow(settings, row);
  }
  std::uint8_t ChooseCellColor(int cellColumn, int cellRow) const {
    return engine_.ChooseCellColor(cellColumn, cellRow);
  }
  void SplitFrames() const { engine_.SplitFrames(); }
  void BuildIfliImage() const { engine_.BuildIfliImage(); }
  void RenderPreview(Picture& preview) const { engine_.RenderPreview(preview); }

 private:
  EngineType& engine_;
};

inline EngineProbe<Engine> Probe(Engine& engine) {
  return EngineProbe<Engine>(engine);
}
inline EngineProbe<const Engine> Probe(const Engine& engine) {
  return EngineProbe<const Engine>(engine);
}

}  // namespace duoframe
