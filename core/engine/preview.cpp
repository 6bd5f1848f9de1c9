// The blended preview of the quantised planes.

#include "engine_steps.h"
#include "preview_frames.h"

namespace duoframe {

void Engine::RenderPreview(Picture& preview) {
  const auto& planes = SourcePlanes;
  RenderPreviewFrames(
      [&planes](int i) { return MakePixel(planes[0][i], planes[1][i], planes[2][i]); },
      PreviewFrameA, PreviewFrameB, preview);
}

}  // namespace duoframe
