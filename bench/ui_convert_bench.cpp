// From pressing Convert to the preview drawn: the whole Convert command of the
// main window, progress bar and preview painting included. Run it on the
// display to measure (xvfb-run, or QT_QPA_PLATFORM=offscreen without one).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "window_fixture.h"

namespace {

// Shows the window with a colourful picture, as if loaded; false (and the
// benchmark skipped) when the window cannot be shown.
bool ShowWithPicture(WindowParts& form, benchmark::State& state) {
  form->show();
  if (!QTest::qWaitForWindowExposed(&form.window)) {
    state.SkipWithError("the window was not shown");
    return false;
  }
  auto picture = std::make_unique<duoframe::Picture>();
  for (int i = 0; i < duoframe::kPixelCount; ++i) {
    const int x = i % duoframe::kPictureWidth, y = i / duoframe::kPictureWidth;
    (*picture)[i] = duoframe::MakePixel(x * 255 / 319, y * 255 / 199, (x ^ y) & 0xFF);
  }
  form.document->UsePicture(*picture);
  return true;
}

void BM_ConvertToPreviewDrawn(benchmark::State& state) {
  duoframe::MainWindow formWindow;
  WindowParts form(formWindow);
  if (!ShowWithPicture(form, state)) return;
  form.floydSteinbergButton->setChecked(state.range(0) == 1);
  form.greenSlider->setValue(10);
  for (auto _ : state) {
    form.convertButton->click();
    QApplication::processEvents();  // flush what the command painted
  }
}
BENCHMARK(BM_ConvertToPreviewDrawn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// With Convert Automatically on: from a slider step to the new preview
// painted on the screen. Arg: 1 Floyd-Steinberg, 0 nearest colour, 2 interlace.
void BM_SliderMoveToPreviewDrawn(benchmark::State& state) {
  duoframe::MainWindow formWindow;
  WindowParts form(formWindow);
  if (!ShowWithPicture(form, state)) return;
  QRadioButton* modes[] = {form.nearestColorButton, form.floydSteinbergButton, form.interlaceButton};
  modes[state.range(0)]->setChecked(true);
  form.convertAutomaticallyAction->setChecked(true);
  QApplication::processEvents();
  int step = 1;
  for (auto _ : state) {
    const std::uint64_t before = form.document->ConversionCount();
    step = -step;
    form.greenSlider->setValue(form.greenSlider->value() + step);
    while (form.document->ConversionCount() == before) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    form.previewView->repaint();  // the new preview on the screen
  }
  form.convertAutomaticallyAction->setChecked(false);
}
BENCHMARK(BM_SliderMoveToPreviewDrawn)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
