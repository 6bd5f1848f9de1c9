// The window as a desktop program: it grows with whole-factor pictures,
// compares source and preview, remembers its choices and place, lists recent
// pictures, copies and exports the preview and runs the conversion in an
// emulator.

#include <QtTest>
#include <QtWidgets>

#include "picture_panes.h"
#include "picture_box.h"
#include "picture_image.h"
#include "preview_choice.h"
#include "settings_store.h"
#include "window_fixture.h"
#include "zoom_window.h"

namespace {

QImage Rgb(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGB32);
}

// Each picture pixel is a factor x factor block of the shown picture.
bool ShownInBlocks(const QImage& shown, const QImage& picture, int factor) {
  if (shown.size() != picture.size() * factor) return false;
  for (int y = 0; y < shown.height(); y += 3) {
    for (int x = 0; x < shown.width(); x += 5) {
      if (shown.pixel(x, y) != picture.pixel(x / factor, y / factor)) return false;
    }
  }
  return true;
}

// Writes an executable shell script `name` into `folder` that records its
// arguments, one a line, in `record`.
// An emulator that writes its arguments to `record` and a copy of the
// program it was given to `record`.prg, then ends with `status`.
QString WriteRecordingProgram(const QDir& folder, const QString& name, const QString& record,
                              int status = 0) {
  const QString path = folder.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1.part'\n"
                            "cp \"$2\" '%1.prg'\nmv '%1.part' '%1'\nexit %2\n")
                 .arg(record)
                 .arg(status)
                 .toUtf8());
  file.close();
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  return path;
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QDir dir() const { return QDir(folder_.path()); }

  static void Show(WindowParts& form) {
    form->show();
    QApplication::setActiveWindow(&form.window);
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
  }

 private slots:
  void init() { ForgetRememberedSettings(); }

  // Larger, the pictures grow by whole factors, centred beside each other
  // (or one above the other where that gives the larger factor); the
  // controls follow in a row below them; smaller than at start is not
  // possible.
  void WindowGrowsByWholeFactors() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    Show(form);
    window.Open(WriteBmp(dir(), "grow.bmp", {320, 200}, 60));
    form.convertButton->click();
    QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QSize startSize = form->centralWidget()->size();
    const QWidget* client = form->centralWidget();
    const auto inClient = [client](const QWidget* widget) {
      return QRect(widget->mapTo(client, QPoint(0, 0)), widget->size());
    };

    form->resize(1920, 1080);
    QTRY_COMPARE(form->centralWidget()->width(), 1920);
    const int factor = form.panes->Factor();
    QVERIFY(factor >= 2);
    for (QLabel* box : {form.sourceView, form.previewView}) {
      QCOMPARE(box->size(), QSize(320 * factor, 200 * factor));
      QCOMPARE(box->pixmap().size(), QSize(320, 200));  // its own copy stays unscaled
    }
    const QImage shown = Rgb(static_cast<duoframe::PictureBox*>(form.previewView)->Shown());
    QVERIFY(ShownInBlocks(shown, duoframe::PictureImage(*form.document->previewBitmap), factor));
    QCOMPARE(Rgb(form.previewView->grab().toImage()), shown);  // what the window paints
    // Centred: as much room left of the source as right of the preview.
    const QRect source = inClient(form.sourceFrame), preview = inClient(form.previewFrame);
    QVERIFY(qAbs(source.left() - (client->width() - preview.right() - 1)) <= 1);
    QVERIFY(preview.bottom() < inClient(form.ditheringGroup).top());
    QCOMPARE(inClient(form.bannerFrame).top(), 0);
    // The controls sit in one row and stay inside the window.
    QCOMPARE(inClient(form.convertButton).top(), inClient(form.flickerGroup).top());
    QVERIFY(inClient(form.convertButton).left() > inClient(form.channelGroup).right());
    for (QWidget* control : client->findChildren<QWidget*>())
      QVERIFY2(client->rect().contains(inClient(control)), qPrintable(control->objectName()));

    // Tall and narrow, one above the other gives the larger factor.
    form->resize(1000, 1200);
    QTRY_COMPARE(form->centralWidget()->width(), 1000);
    QCOMPARE(form.panes->Factor(), 2);
    QVERIFY(inClient(form.sourceFrame).bottom() < inClient(form.previewFrame).top());

    // Too narrow for two enlarged side by side and too short for them one
    // above the other with the controls under them: the controls go beside.
    form->resize(1280, 1024);
    QTRY_COMPARE(form->centralWidget()->width(), 1280);
    QCOMPARE(form.panes->Factor(), 2);
    QVERIFY(inClient(form.sourceFrame).bottom() < inClient(form.previewFrame).top());
    for (QWidget* control : {static_cast<QWidget*>(form.ditheringGroup),
                             static_cast<QWidget*>(form.convertButton)})
      QVERIFY(inClient(control).left() > inClient(form.previewFrame).right());
    for (QWidget* control : client->findChildren<QWidget*>())
      QVERIFY2(client->rect().contains(inClient(control)), qPrintable(control->objectName()));

    form->resize(1920, 1080);
    form.previews->palProportionsAction->setChecked(true);
    const int palFactor = form.panes->Factor();
    QCOMPARE(form.previewView->size(), QSize(qRound(320 * palFactor * 0.9365), 200 * palFactor));

    form->resize(400, 300);
    QTRY_COMPARE(form->centralWidget()->size(), startSize);
    QCOMPARE(form.panes->Factor(), 1);
  }

  // Back at the starting size every control is where it was built.
  void StartingSizeKeepsLayout() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    Show(form);
    QList<QRect> before;
    const QList<QWidget*> controls = form->centralWidget()->findChildren<QWidget*>();
    for (QWidget* control : controls) before << control->geometry();
    const QSize startSize = form->centralWidget()->size();
    form->resize(1500, 900);
    QTRY_COMPARE(form->centralWidget()->width(), 1500);
    form->resize(form->width() - 1500 + startSize.width(),
                 form->height() - form->centralWidget()->height() + startSize.height());
    QTRY_COMPARE(form->centralWidget()->size(), startSize);
    for (int i = 0; i < controls.size(); ++i)
      QCOMPARE(controls[i]->geometry(), before[i]);
  }

  // Compare shows the source in the preview's place, here and in the zoom
  // window, at the same size; the label names what is shown.
  void CompareShowsSourceInPreviewsPlace() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    Show(form);
    window.Open(WriteBmp(dir(), "compare.bmp", {320, 200}, 30));
    form.convertButton->click();
    const QImage preview = duoframe::PictureImage(*form.document->previewBitmap);
    const QImage source = duoframe::PictureImage(*form.document->sourceBitmap);
    QCOMPARE(form.previewCaption->text(), "Simple Blend of compare.bmp");
    form.previews->zoomAction->trigger();

    QTest::keyClick(&form.window, Qt::Key_Backslash);
    QVERIFY(form.previews->compareAction->isChecked());
    QCOMPARE(Rgb(form.previewView->pixmap().toImage()), source);
    QCOMPARE(Rgb(form.previews->zoom->Zoomed().scaled(320, 200)), source);
    QCOMPARE(form.previewCaption->text(), "Source: compare.bmp");

    QTest::keyClick(&form.window, Qt::Key_Backslash);
    QCOMPARE(Rgb(form.previewView->pixmap().toImage()), preview);
    QCOMPARE(Rgb(form.previews->zoom->Zoomed().scaled(320, 200)), preview);

    // Holding Space compares until it is let go, whatever control has the
    // focus, in either window; repeats of the held key change nothing.
    const auto shows = [&form](const QImage& picture) {
      return Rgb(form.previewView->pixmap().toImage()) == picture &&
             Rgb(form.previews->zoom->Zoomed().scaled(320, 200)) == picture;
    };
    const auto repeat = [](QWidget* widget, QEvent::Type type) {
      QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
      QApplication::sendEvent(widget, &event);
    };
    QSignalSpy conversions(form.document, &duoframe::ConversionDocument::ConversionChanged);
    for (QWidget* target : {static_cast<QWidget*>(form.redSlider),
                            static_cast<QWidget*>(form.convertButton),
                            static_cast<QWidget*>(form.previews->zoom->factorChoice)}) {
      QTest::keyPress(target, Qt::Key_Space);
      QVERIFY2(shows(source), qPrintable(target->objectName()));
      QCOMPARE(form.previewCaption->text(), "Source: compare.bmp");
      repeat(target, QEvent::KeyRelease);
      repeat(target, QEvent::KeyPress);
      QVERIFY(shows(source));
      QTest::keyRelease(target, Qt::Key_Space);
      QVERIFY(shows(preview));
      QCOMPARE(form.previewCaption->text(), "Simple Blend of compare.bmp");
    }
    QVERIFY(!form.previews->compareAction->isChecked());
    // The held key did not press the focused button: nothing converted again.
    QCOMPARE(conversions.count(), 0);
    // In a text box Space types.
    form.redBox->setFocus();
    QTest::keyPress(form.redBox, Qt::Key_Space);
    QVERIFY(shows(preview));
    QTest::keyRelease(form.redBox, Qt::Key_Space);
    // Leaving the window while holding ends the compare.
    QTest::keyPress(form.redSlider, Qt::Key_Space);
    QVERIFY(shows(source));
    QEvent leave(QEvent::WindowDeactivate);
    QApplication::sendEvent(&form.window, &leave);
    QVERIFY(shows(preview));
    form.previews->asC64ShowsAction->trigger();
    QCOMPARE(form.previewCaption->text(), "As a PAL C64 Shows It of compare.bmp");
  }

  // Framing, proportions, preview kind, zoom, Convert Automatically and the
  // window's place carry over to the next run; the conversion controls start
  // at their defaults.
  void ChoicesAreRemembered() {
    {
      duoframe::MainWindow formWindow;
      WindowParts form(formWindow);
      Show(form);
      form->findChild<QAction*>("FramingFit")->trigger();
      form->findChild<QAction*>("AspectNtsc")->trigger();
      form.previews->asC64ShowsAction->trigger();
      form.previews->palProportionsAction->trigger();
      form.previews->zoom->factorChoice->setCurrentIndex(2);
      form.previews->zoom->palProportions->setChecked(true);
      form.convertAutomaticallyAction->trigger();
      form.redSlider->setValue(40);
      form.nearestColorButton->setChecked(true);
      form->resize(1000, 700);
      QTRY_COMPARE(form->width(), 1000);
      form->close();
    }
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    QCOMPARE(form.document->Framing().framing, duoframe::Framing::kFit);
    QCOMPARE(form.document->Framing().aspect, duoframe::PixelAspect::kNtsc);
    QVERIFY(form->findChild<QAction*>("FramingFit")->isChecked());
    QVERIFY(form.previews->asC64ShowsAction->isChecked());
    QVERIFY(form.previews->palProportionsAction->isChecked());
    QCOMPARE(form.previews->zoom->factorChoice->currentIndex(), 2);
    QVERIFY(form.previews->zoom->palProportions->isChecked());
    QVERIFY(form.convertAutomaticallyAction->isChecked());
    QCOMPARE(form->width(), 1000);
    // The conversion settings too.
    QCOMPARE(form.redSlider->value(), 40);
    QCOMPARE(form.redBox->text(), "40");
    QVERIFY(form.nearestColorButton->isChecked());
  }

  // Open Recent lists the last eight pictures, newest first; a missing one
  // is dropped with a note.
  void OpenRecentListsLastPictures() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    QStringList notes;
    form->Hooks().showNote = [&](const QString& text) { notes << text; };
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
      paths.prepend(WriteBmp(dir(), QStringLiteral("recent%1.bmp").arg(i), {32, 20}, i));
      window.Open(paths.front());
    }
    QCOMPARE(duoframe::RecentFilesSetting(), paths.mid(0, 8));
    emit form.openRecentMenu->aboutToShow();
    const QList<QAction*> items = form.openRecentMenu->actions();
    QCOMPARE(items.size(), 8);
    QCOMPARE(items[0]->text(), "&1 recent9.bmp");
    QCOMPARE(items[7]->text(), "&8 recent2.bmp");

    items[4]->trigger();  // recent5.bmp
    QCOMPARE(form.statusPanels[0]->text(), "Loaded " + paths[4]);
    QCOMPARE(duoframe::RecentFilesSetting().front(), paths[4]);

    QFile::remove(paths[1]);
    emit form.openRecentMenu->aboutToShow();
    const QList<QAction*> again = form.openRecentMenu->actions();
    again[2]->trigger();  // recent8.bmp, gone
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes[0].contains("recent8.bmp"), qPrintable(notes[0]));
    QVERIFY(!duoframe::RecentFilesSetting().contains(paths[1]));
    QCOMPARE(form.statusPanels[0]->text(), "Loaded " + paths[4]);
    QVERIFY(window.errors.isEmpty());
  }

  // Copy puts the preview as shown on the clipboard; Export Preview saves
  // the same picture as PNG, asking before it replaces a file.
  void CopyAndExportThePreviewAsShown() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    Show(form);
    QVERIFY(!form.copyAction->isEnabled());
    QVERIFY(!form.exportPreviewAction->isEnabled());
    window.Open(WriteBmp(dir(), "copy.bmp", {320, 200}, 99));
    form.convertButton->click();
    form->resize(1500, 900);
    QTRY_VERIFY(form.panes->Factor() >= 2);
    const QImage shown = Rgb(form.previewView->Shown());
    QCOMPARE(shown.size(), form.previewView->size() * form->devicePixelRatioF());

    QApplication::clipboard()->clear();
    QTest::keyClick(&form.window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Rgb(QApplication::clipboard()->image()), shown);

    const QString png = dir().filePath("copy-preview.png");
    window.answers = {std::nullopt};
    form.exportPreviewAction->trigger();
    QCOMPARE(window.offeredNames.last(), png);
    QCOMPARE(window.offeredFilters.last(), (QStringList{"PNG picture (*.png)", "All files (*)"}));
    window.answers = {dir().filePath("copy-preview")};
    form.exportPreviewAction->trigger();
    QCOMPARE(Rgb(QImage(png)), shown);
    QVERIFY(window.replaceQuestions.isEmpty());
    window.answers = {png};
    form.exportPreviewAction->trigger();
    QCOMPARE(window.replaceQuestions, QStringList{png});
    QVERIFY(window.errors.isEmpty());
  }

  // Run in Emulator writes the conversion as a C64 program and starts the
  // emulator on it; without an emulator it is disabled and says why.
  void RunInEmulator() {
    QTemporaryDir bin;
    const QByteArray oldPath = qgetenv("PATH");
    // The tools the recording program needs, but no emulator.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    ScriptedWindow window;
    WindowParts& form = window.parts;
    QCOMPARE(form.runInEmulatorAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    window.Open(WriteBmp(dir(), "emulate.bmp", {320, 200}, 20));
    form.convertButton->click();
    QVERIFY(!form.runInEmulatorAction->isEnabled());
    QVERIFY(form.runInEmulatorAction->toolTip().contains("No C64 emulator found"));

    const QString record = dir().filePath("arguments.txt");
    const QString emulator = WriteRecordingProgram(QDir(bin.path()), "x64sc", record);
    form.convertButton->click();
    QVERIFY(form.runInEmulatorAction->isEnabled());
    form.runInEmulatorAction->trigger();
    QTRY_VERIFY(QFile::exists(record));
    QFile arguments(record);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(arguments.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], "-autostart");
    QFile program(record + ".prg");
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    QCOMPARE(bytes.size(), qsizetype{34561});
    const auto& ifli = form.document->IfliImage();
    QCOMPARE(bytes.mid(769), QByteArray(reinterpret_cast<const char*>(ifli.data()), ifli.size()));
    QVERIFY(form.statusPanels[1]->text().startsWith("Started x64sc on "));
    // The temporary program goes when its emulator has ended.
    QTRY_VERIFY(!QFile::exists(lines[1]));
    QVERIFY(window.errors.isEmpty());

    // An emulator that fails at once is reported with how it ended.
    QFile::remove(emulator);
    WriteRecordingProgram(QDir(bin.path()), "x64sc", record, 139);
    form.runInEmulatorAction->trigger();
    QTRY_COMPARE(window.errors.size(), 1);
    QVERIFY2(window.errors[0].contains("x64sc") && window.errors[0].contains("exit status 139"),
             qPrintable(window.errors[0]));
    qputenv("PATH", oldPath);
  }
};

QTEST_MAIN(DesktopTest)
#include "ui_desktop_test.moc"
