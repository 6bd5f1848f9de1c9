// Live results: Convert Automatically, the interlace mode on its own thread
// with the window responsive, the newest conversion winning, and quitting
// while a conversion runs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <semaphore>
#include <vector>

#include <QtTest>
#include <QtWidgets>

#include "conversion_runner.h"
#include "window_fixture.h"

namespace {

QByteArray Bytes(const duoframe::IfliImageBytes& image) {
  return QByteArray(reinterpret_cast<const char*>(image.data()), image.size());
}

// The IFLI image a fresh converter makes of the window's picture with `settings`.
QByteArray Expected(const WindowParts& form, const duoframe::ConvertSettings& settings) {
  duoframe::Converter converter;
  auto result = std::make_unique<duoframe::ConversionResult>();
  converter.Convert(*form.document->sourceBitmap, settings, *result);
  return Bytes(result->image);
}

// Conversions that ran: the progress bar reaches its last row once in each.
int Conversions(const QSignalSpy& progress) {
  int count = 0;
  for (const QList<QVariant>& change : progress) count += change.at(0).toInt() == 199;
  return count;
}

// Long enough for an interlace conversion in a sanitizer build.
constexpr int kConversionTimeout = 120000;

}  // namespace

class LiveConversionTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QDir dir() const { return QDir(folder_.path()); }

 private slots:
  void init() { ForgetRememberedSettings(); }

  void ConvertAutomaticallyIsOffAndRemembered() {
    {
      duoframe::MainWindow formWindow;
      WindowParts form(formWindow);
      QVERIFY(form.convertAutomaticallyAction->isCheckable());
      QVERIFY(!form.convertAutomaticallyAction->isChecked());
      form.convertAutomaticallyAction->trigger();
    }
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    QVERIFY(form.convertAutomaticallyAction->isChecked());
  }

  // Every change of mode, offset, flicker weight or framing converts, once per
  // event, with the newest settings; so does loading a picture.
  void EveryChangeConverts() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(dir(), "live.bmp", {320, 200}, 90));
    QSignalSpy progress(form.progressBar, &QProgressBar::valueChanged);
    form.redSlider->setValue(30);
    QTest::qWait(20);
    QVERIFY(!form.document->HasConversion());  // off: nothing happens

    form.convertAutomaticallyAction->trigger();
    QTRY_VERIFY(form.document->HasConversion());
    QCOMPARE(Bytes(form.document->IfliImage()), Expected(form, form->CurrentSettings()));

    const auto changes = std::vector<std::function<void()>>{
        [&] { form.greenSlider->setValue(-50); },
        [&] { form.blueBox->setText(QStringLiteral("$10")); },
        [&] { form.nearestColorButton->click(); },
        [&] {
          duoframe::FramingSettings framing = form.document->Framing();
          framing.framing = duoframe::Framing::kStretch;
          form.document->Reframe(framing);
        },
        [&] { form.defaultsButton->click(); },  // five settings change at once
    };
    for (const auto& change : changes) {
      progress.clear();
      change();
      QTRY_COMPARE(Conversions(progress), 1);
      QTest::qWait(10);
      QCOMPARE(Conversions(progress), 1);
      QCOMPARE(Bytes(form.document->IfliImage()), Expected(form, form->CurrentSettings()));
    }
    QCOMPARE(form->CurrentSettings().mode, duoframe::ConversionMode::kFloydSteinberg);

    progress.clear();
    const QString other = WriteBmp(dir(), "other.bmp", {320, 200}, 10);
    window.Open(other);
    QTRY_COMPARE(Conversions(progress), 1);
    QCOMPARE(Bytes(form.document->IfliImage()), Expected(form, form->CurrentSettings()));
    QVERIFY(!form->windowTitle().contains("preview still of"));
    window.answers.push_back(std::nullopt);
    form.saveProgramAction->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("other.prg"));
  }

  // Interlace converts on the runner's thread: Convert returns at once, the
  // progress bar moves and the result lands later; the flicker weight and
  // the offsets go with it.
  void InterlaceRunsOffTheGuiThread() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(dir(), "interlace.bmp", {320, 200}, 40));
    QVERIFY(!form.flickerGroup->isEnabled());
    form.interlaceButton->click();
    QVERIFY(form.flickerGroup->isEnabled());
    form.flickerBox->setText(QStringLiteral("35"));
    form.blueSlider->setValue(-20);
    QSignalSpy progress(form.progressBar, &QProgressBar::valueChanged);
    form.convertButton->click();
    QVERIFY(!form.document->HasConversion());
    QVERIFY(form.document->IsConverting());
    QTRY_VERIFY_WITH_TIMEOUT(form.document->HasConversion(), kConversionTimeout);
    QVERIFY(!form.document->IsConverting());
    QVERIFY(Conversions(progress) == 1);
    QCOMPARE(form.progressBar->value(), 0);
    const duoframe::ConvertSettings settings = form->CurrentSettings();
    QCOMPARE(settings.mode, duoframe::ConversionMode::kInterlace);
    QCOMPARE(settings.flickerWeight, 35);
    QCOMPARE(settings.offsetBlue, -20);
    QCOMPARE(Bytes(form.document->IfliImage()), Expected(form, settings));
    const QImage shown = form.previewView->pixmap().toImage();
    for (int i : {0, 12345, 63999}) {
      QCOMPARE(shown.pixel(i % 320, i / 320) & 0xFFFFFFu, (*form.document->previewBitmap)[i] & 0xFFFFFFu);
    }
  }

  // A Convert while an interlace conversion runs replaces it: the earlier
  // result never overwrites the newer one, whichever mode the newer uses.
  void NewestConversionWins() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(dir(), "newest.bmp", {320, 200}, 120));
    form.interlaceButton->click();
    form.convertButton->click();
    form.floydSteinbergButton->click();
    form.convertButton->click();  // Floyd-Steinberg, at once
    const QByteArray floyd = Expected(form, form->CurrentSettings());
    QCOMPARE(Bytes(form.document->IfliImage()), floyd);
    QTest::qWait(300);
    QCOMPARE(Bytes(form.document->IfliImage()), floyd);

    form.interlaceButton->click();
    form.convertButton->click();
    form.flickerBox->setText(QStringLiteral("80"));
    form.convertButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form.document->IsConverting(), kConversionTimeout);
    QTest::qWait(300);
    QCOMPARE(Bytes(form.document->IfliImage()), Expected(form, form->CurrentSettings()));
  }

  void RunnerDeliversOnlyTheNewest() {
    duoframe::ConversionRunner runner;
    auto picture = std::make_unique<duoframe::Picture>();
    picture->fill(0x336699);
    duoframe::ConvertSettings settings;
    settings.mode = duoframe::ConversionMode::kInterlace;
    QList<QByteArray> results;
    connect(&runner, &duoframe::ConversionRunner::Finished, this,
            [&](const duoframe::RunnerResult& result) { results << Bytes(result.IfliImage); });
    for (int red : {-60, 0, 60}) {
      settings.offsetRed = red;
      runner.Start(*picture, settings);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!runner.IsBusy(), kConversionTimeout);
    QTest::qWait(300);
    duoframe::Converter converter;
    auto result = std::make_unique<duoframe::ConversionResult>();
    converter.Convert(*picture, settings, *result);
    QCOMPARE(results, QList<QByteArray>{Bytes(result->image)});
  }

  // A Start while an interlace conversion runs abandons it between the
  // planner's passes: its reports end before its cell rows, and only the
  // newer request's result is delivered. The worker is held at the first
  // conversion's first report until the second request is queued.
  void SupersededInterlaceConversionStops() {
    duoframe::ConversionRunner runner;
    struct Report {
      std::uint64_t request;
      duoframe::ConversionStage stage;
      int done;
    };
    std::mutex reportsMutex;
    std::vector<Report> reports;
    std::binary_semaphore firstReached{0}, secondQueued{0};
    std::atomic<bool> heldUntilQueued = false;
    runner.WatchWorker([&](std::uint64_t request, duoframe::ConversionStage stage, int done) {
      bool first = false;
      {
        std::lock_guard lock(reportsMutex);
        first = reports.empty();
        reports.push_back({request, stage, done});
      }
      if (!first) return;
      firstReached.release();
      // Bounded, so that a failing test still ends.
      heldUntilQueued = secondQueued.try_acquire_for(std::chrono::milliseconds(kConversionTimeout));
    });
    QList<QByteArray> results;
    connect(&runner, &duoframe::ConversionRunner::Finished, this,
            [&](const duoframe::RunnerResult& result) { results << Bytes(result.IfliImage); });

    auto picture = std::make_unique<duoframe::Picture>();
    for (int i = 0; i < duoframe::kPixelCount; ++i)
      (*picture)[i] = duoframe::MakePixel(i % 251, i * 7 % 256, i / 320);
    duoframe::ConvertSettings settings;
    settings.mode = duoframe::ConversionMode::kInterlace;
    runner.Start(*picture, settings);
    QVERIFY(firstReached.try_acquire_for(std::chrono::milliseconds(kConversionTimeout)));
    settings.offsetRed = 40;
    runner.Start(*picture, settings);
    secondQueued.release();
    QTRY_VERIFY_WITH_TIMEOUT(!runner.IsBusy(), kConversionTimeout);
    QVERIFY(heldUntilQueued);

    duoframe::Converter converter;
    auto expected = std::make_unique<duoframe::ConversionResult>();
    QVERIFY(converter.Convert(*picture, settings, *expected));
    QCOMPARE(results, QList<QByteArray>{Bytes(expected->image)});
    std::lock_guard lock(reportsMutex);
    const std::uint64_t first = reports.front().request;
    QVERIFY(reports.back().request != first);
    QCOMPARE(reports.back().stage, duoframe::ConversionStage::kFinished);
    for (const Report& report : reports) {
      if (report.request != first) continue;
      QCOMPARE(report.stage, duoframe::ConversionStage::kRows);  // no cell rows: never finished
      QVERIFY(report.done < 199);
    }
  }

  // Closing the window while a conversion runs ends cleanly.
  void QuitWhileConverting() {
    auto window = std::make_unique<ScriptedWindow>();
    window->Open(WriteBmp(dir(), "quit.bmp", {320, 200}, 30));
    window->parts.interlaceButton->click();
    window->parts.convertButton->click();
    QVERIFY(window->parts.document->IsConverting());
    window.reset();
    QTest::qWait(50);
  }
};

QTEST_MAIN(LiveConversionTest)
#include "ui_live_conversion_test.moc"
