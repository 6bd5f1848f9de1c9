// The window as it grows and as it follows a fast slider drag. Run it on a
// display (xvfb-run, or QT_QPA_PLATFORM=offscreen without one).
//
// - BM_ResizeToFullHd: from the starting size to 1920x1080, until both
//   pictures have been painted and the window system has shown them
//   (QGuiApplication::sync: on X, the server has done every request).
// - BM_ResizeBareWidgetToFullHd: the same for an empty window, the floor that
//   the toolkit and the window system set (a new backing store of 1920x1080,
//   filled, and handed to the server).
// - BM_InterlaceConversion: one interlace conversion, from Convert to the
//   preview painted.
// - BM_FastDragToFinalPreview: with Convert Automatically on in interlace
//   mode, a slider dragged one step every 15 ms for half a second; the time
//   from the last step to the final preview painted. It should stay within
//   one interlace conversion and 50 ms: a conversion in flight is abandoned.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "window_fixture.h"

namespace {

bool ShowWithPicture(WindowParts& form, benchmark::State& state) {
  form->show();
  if (!QTest::qWaitForWindowExposed(&form.window)) {
    state.SkipWithError("the window was not shown");
    return false;
  }
  auto picture = std::make_unique<duoframe::Picture>();
  duoframe::Picture& source = *picture;
  for (int i = 0; i < duoframe::kPixelCount; ++i) {
    const int x = i % duoframe::kPictureWidth, y = i / duoframe::kPictureWidth;
    source[i] = duoframe::MakePixel(x * 255 / 319, y * 255 / 199, (x ^ y) & 0xFF);
  }
  form.document->UsePicture(source);  // shown in the source box
  return true;
}

// Waits until the conversion with the window's current settings has been
// delivered, and paints it.
void AwaitPreview(WindowParts& form, std::uint64_t before) {
  const duoframe::ConvertSettings wanted = form->CurrentSettings();
  const auto delivered = [&] {
    const duoframe::ConvertSettings& shown = form.document->ConvertedSettings();
    return form.document->ConversionCount() > before && shown.offsetGreen == wanted.offsetGreen &&
           shown.mode == wanted.mode;
  };
  while (!delivered()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  form.previewView->repaint();
}

// Notes which of the widgets it watches have been painted since Reset.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets) {
      widget->installEventFilter(this);
      painted_.insert(widget, false);
    }
  }
  void Reset() {
    for (bool& painted : painted_) painted = false;
  }
  bool AllPainted() const {
    return std::all_of(painted_.begin(), painted_.end(), [](bool painted) { return painted; });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_[watched] = true;
    return false;
  }

 private:
  QHash<QObject*, bool> painted_;
};

// From `window`'s starting size to 1920x1080, until every watched widget has
// been painted and the window system has caught up.
void ResizeToFullHd(benchmark::State& state, QWidget& window, PaintWatch& paints) {
  const QSize start = window.size();
  for (auto _ : state) {
    state.PauseTiming();
    window.resize(start);
    QGuiApplication::sync();
    QApplication::processEvents();
    paints.Reset();
    state.ResumeTiming();
    window.resize(1920, 1080);
    while (!paints.AllPainted()) QApplication::processEvents();
    QGuiApplication::sync();
  }
}

void BM_ResizeToFullHd(benchmark::State& state) {
  duoframe::MainWindow formWindow;
  WindowParts form(formWindow);
  if (!ShowWithPicture(form, state)) return;
  form.convertButton->click();
  PaintWatch paints{form.sourceView, form.previewView};
  ResizeToFullHd(state, form.window, paints);
}
BENCHMARK(BM_ResizeToFullHd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeBareWidgetToFullHd(benchmark::State& state) {
  QWidget window;
  window.setAutoFillBackground(true);
  window.resize(696, 463);  // the main window's starting size
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    state.SkipWithError("the window was not shown");
    return;
  }
  PaintWatch paints{&window};
  ResizeToFullHd(state, window, paints);
}
BENCHMARK(BM_ResizeBareWidgetToFullHd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InterlaceConversion(benchmark::State& state) {
  duoframe::MainWindow formWindow;
  WindowParts form(formWindow);
  if (!ShowWithPicture(form, state)) return;
  form.interlaceButton->setChecked(true);
  int step = 1;
  for (auto _ : state) {
    const std::uint64_t before = form.document->ConversionCount();
    step = -step;
    form.greenSlider->setValue(step);
    form.convertButton->click();
    AwaitPreview(form, before);
  }
}
BENCHMARK(BM_InterlaceConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FastDragToFinalPreview(benchmark::State& state) {
  duoframe::MainWindow formWindow;
  WindowParts form(formWindow);
  if (!ShowWithPicture(form, state)) return;
  form.interlaceButton->setChecked(true);
  form.convertAutomaticallyAction->setChecked(true);
  QApplication::processEvents();
  int start = 0;
  for (auto _ : state) {
    state.PauseTiming();
    start = start == 0 ? 50 : 0;
    form.greenSlider->setValue(start);
    for (int i = 1; i <= 33; ++i) {  // half a second, a step every 15 ms
      QElapsedTimer step;
      step.start();
      form.greenSlider->setValue(start + i);
      while (step.elapsed() < 15) QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const std::uint64_t before = form.document->ConversionCount();
    form.greenSlider->setValue(start + 34);  // the last step
    state.ResumeTiming();
    AwaitPreview(form, before);
  }
  form.convertAutomaticallyAction->setChecked(false);
}
BENCHMARK(BM_FastDragToFinalPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
