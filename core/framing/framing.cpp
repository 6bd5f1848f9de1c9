#include "duoframe/framing.h"

#include <algorithm>
#include <cmath>

#include "box_reducer.h"
#include "resample.h"

namespace duoframe {
namespace {

constexpr PixelWord kBlack = 0x00000000;

// Where the scaled picture lands on one axis of the screen.
AxisMap Centred(double scaledSize, int screenSize) {
  // Fit: whole pixels, centred, so the edge is sharp.
  const int size = std::clamp(static_cast<int>(std::lround(scaledSize)), 1, screenSize);
  return {(screenSize - size) / 2, size, static_cast<double>(size), 0.0};
}

AxisMap Cropped(double scaledSize, int screenSize, double percent) {
  const double slack = std::max(0.0, scaledSize - screenSize);
  return {0, screenSize, std::max(scaledSize, static_cast<double>(screenSize)),
          slack * std::clamp(percent, 0.0, 100.0) / 100.0};
}

// Beyond this many samples per output pixel, the samples are first averaged
// in whole blocks down to about twice the output, so the filter's window
// (and its cost) stays a few samples wide however much a picture shrinks.
constexpr double kMaxFilterStep = 8.0;

int BoxFor(int sampleCount, const AxisMap& axis) {
  const double step = sampleCount / axis.scaledSize;
  return step > kMaxFilterStep ? static_cast<int>(step / 2) : 1;
}

}  // namespace

double PixelAspectRatio(PixelAspect aspect) {
  switch (aspect) {
    case PixelAspect::kPal:
      return 0.9365;
    case PixelAspect::kNtsc:
      return 0.75;
    case PixelAspect::kSquare:
      return 1.0;
  }
  return 1.0;
}

LoadRequest RequestFor(const FramingSettings& settings) {
  LoadRequest request;
  request.corner = settings.framing == Framing::kTopLeft;
  request.whole = !request.corner;
  return request;
}

const Picture& FramedPicture(const SourcePicture& source, const FramingSettings& settings,
                             Picture& scratch) {
  if (settings.framing == Framing::kTopLeft) return source.corner;
  FramePicture(source, settings, scratch);
  return scratch;
}

void FramePicture(const SourcePicture& source, const FramingSettings& settings, Picture& picture) {
  if (settings.framing == Framing::kTopLeft) {
    picture = source.corner;
    return;
  }
  picture.fill(kBlack);
  if (source.width <= 0 || source.height <= 0) return;
  // Scale in screen-row units per picture pixel; a screen column is `aspect`
  // of a row wide, so the picture spans width * scale / aspect columns.
  const double aspect = PixelAspectRatio(settings.aspect);
  const double across = kPictureWidth * aspect / source.width;
  const double down = static_cast<double>(kPictureHeight) / source.height;
  AxisMap columns;
  AxisMap rows;
  switch (settings.framing) {
    case Framing::kFit: {
      const double scale = std::min(across, down);
      columns = Centred(source.width * scale / aspect, kPictureWidth);
      rows = Centred(source.height * scale, kPictureHeight);
      break;
    }
    case Framing::kFill: {
      const double scale = std::max(across, down);
      columns = Cropped(source.width * scale / aspect, kPictureWidth, settings.cropX);
      rows = Cropped(source.height * scale, kPictureHeight, settings.cropY);
      break;
    }
    case Framing::kStretch:
    case Framing::kTopLeft:
      columns = {0, kPictureWidth, kPictureWidth, 0.0};
      rows = {0, kPictureHeight, kPictureHeight, 0.0};
      break;
  }
  const int boxAcross = BoxFor(source.sampleWidth, columns);
  const int boxDown = BoxFor(source.sampleHeight, rows);
  if (boxAcross == 1 && boxDown == 1) {
    Resample(source.samples, source.sampleWidth, source.sampleHeight, columns, rows, picture);
    return;
  }
  BoxReducer reducer(source.sampleWidth, source.sampleHeight, boxAcross, boxDown, {}, true);
  const std::size_t rowSize = static_cast<std::size_t>(source.sampleWidth) * 3;
  for (int y = 0; y < source.sampleHeight; ++y)
    reducer.Put(0, y, source.samples.data() + y * rowSize, source.sampleWidth);
  reducer.Finish();
  Resample(reducer.Reduced(), reducer.ReducedWidth(), reducer.ReducedHeight(), columns, rows,
           picture);
}

}  // namespace duoframe
