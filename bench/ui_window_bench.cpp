// The window as it grows and as it follows a fast slider drag. Run it on a
// display (xvfb-run, or QT_QPA_PLATFORM=offscreen without one).
//
// - BM_ResizeToFullHd: from the starting size to 1920x1080, laid out and both
//   pictures painted.
// - BM_InterlaceConversion: one interlace conversion, from Convert to the
//   preview painted.
// - BM_FastDragToFinalPreview: with Convert Automatically on in interlace
//   mode, a slider dragged one step every 15 ms for half a second; the time
//   from the last step to the final preview painted. It should stay within
//   one interlace conversion and 50 ms: a conversion in flight is abandoned.

#include <benchmark/benchmark.h>

#include <chrono>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "Unit1.h"

namespace {

bool ShowWithPicture(duoframe::TForm1& form, benchmark::State& state) {
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    state.SkipWithError("the window was not shown");
    return false;
  }
  duoframe::Picture& source = *form.Document->SourceBitmap;
  for (int i = 0; i < duoframe::kPixelCount; ++i) {
    const int x = i % duoframe::kPictureWidth, y = i / duoframe::kPictureWidth;
    source[i] = duoframe::MakePixel(x * 255 / 319, y * 255 / 199, (x ^ y) & 0xFF);
  }
  form.Document->ImageLoaded = 1;
  return true;
}

// Waits until the conversion with the window's current settings has been
// delivered, and paints it.
void AwaitPreview(duoframe::TForm1& form) {
  const duoframe::ConvertSettings wanted = form.CurrentSettings();
  const auto delivered = [&] {
    const duoframe::ConvertSettings& shown = form.Document->ConvertedSettings();
    return form.Document->ImageConverted != 0 && shown.offsetGreen == wanted.offsetGreen &&
           shown.mode == wanted.mode;
  };
  while (!delivered()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  form.Image2->repaint();
}

void BM_ResizeToFullHd(benchmark::State& state) {
  duoframe::TForm1 form;
  if (!ShowWithPicture(form, state)) return;
  form.Button1->click();
  const QSize start = form.size();
  for (auto _ : state) {
    state.PauseTiming();
    form.resize(start);
    QApplication::processEvents();
    state.ResumeTiming();
    form.resize(1920, 1080);
    QApplication::sendPostedEvents();
    form.Image1->repaint();
    form.Image2->repaint();
  }
}
BENCHMARK(BM_ResizeToFullHd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InterlaceConversion(benchmark::State& state) {
  duoframe::TForm1 form;
  if (!ShowWithPicture(form, state)) return;
  form.RadioButton3->setChecked(true);
  int step = 1;
  for (auto _ : state) {
    form.Document->ImageConverted = 0;
    step = -step;
    form.TrackBar2->setValue(step);
    form.Button1->click();
    AwaitPreview(form);
  }
}
BENCHMARK(BM_InterlaceConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FastDragToFinalPreview(benchmark::State& state) {
  duoframe::TForm1 form;
  if (!ShowWithPicture(form, state)) return;
  form.RadioButton3->setChecked(true);
  form.ConvertAutomatically1->setChecked(true);
  QApplication::processEvents();
  int start = 0;
  for (auto _ : state) {
    state.PauseTiming();
    start = start == 0 ? 50 : 0;
    form.TrackBar2->setValue(start);
    for (int i = 1; i <= 33; ++i) {  // half a second, a step every 15 ms
      QElapsedTimer step;
      step.start();
      form.TrackBar2->setValue(start + i);
      while (step.elapsed() < 15) QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    form.Document->ImageConverted = 0;
    form.TrackBar2->setValue(start + 34);  // the last step
    state.ResumeTiming();
    AwaitPreview(form);
  }
  form.ConvertAutomatically1->setChecked(false);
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
