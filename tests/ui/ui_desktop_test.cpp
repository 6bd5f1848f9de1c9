// The window as a desktop program: it grows with whole-factor pictures,
// compares source and preview, remembers its choices and place, lists recent
// pictures, copies and exports the preview and runs the conversion in an
// emulator.

#include <QtTest>
#include <QtWidgets>

#include "growing_layout.h"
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
QString WriteRecordingProgram(const QDir& folder, const QString& name, const QString& record) {
  const QString path = folder.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1.part'\n"
                            "mv '%1.part' '%1'\n")
                 .arg(record)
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

  static void Show(duoframe::TForm1& form) {
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
  }

 private slots:
  void init() { ForgetRememberedSettings(); }

  // Larger, the pictures grow by whole factors, centred beside each other;
  // the controls keep their places below them; smaller than at start is not
  // possible.
  void WindowGrowsByWholeFactors() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    Show(form);
    window.Open(WriteBmp(dir(), "grow.bmp", {320, 200}, 60));
    form.Button1->click();
    QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect convertAtStart = form.Button1->geometry();
    const QRect sliderAtStart = form.TrackBar1->geometry();

    form.resize(1920, 1080);
    QTRY_COMPARE(form.centralWidget()->width(), 1920);
    const int factor = form.Layout->Factor();
    QVERIFY(factor >= 2);
    const QWidget* client = form.centralWidget();
    for (QLabel* box : {form.Image1, form.Image2}) {
      QCOMPARE(box->size(), QSize(320 * factor, 200 * factor));
      QCOMPARE(box->pixmap().size(), QSize(320, 200));  // its own copy stays unscaled
    }
    const QImage shown = Rgb(static_cast<duoframe::PictureBox*>(form.Image2)->Shown());
    QVERIFY(ShownInBlocks(shown, duoframe::PictureImage(*form.Document->PreviewBitmap), factor));
    QCOMPARE(Rgb(form.Image2->grab().toImage()), shown);  // what the window paints
    // Centred: as much room left of the source as right of the preview.
    QVERIFY(qAbs(form.Bevel1->x() - (client->width() - form.Bevel2->geometry().right() - 1)) <= 1);
    QVERIFY(form.Bevel1->geometry().bottom() < form.RadioGroup1->y());
    QVERIFY(form.Bevel3->y() == 0);
    // The controls moved together and stay inside the window.
    QCOMPARE(form.Button1->geometry().topLeft() - convertAtStart.topLeft(),
             form.RadioGroup1->geometry().topLeft() - QPoint(8, 328));
    QCOMPARE(form.TrackBar1->geometry(), sliderAtStart);  // inside its group
    for (QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      QVERIFY2(client->rect().contains(control->geometry()), qPrintable(control->objectName()));
    }

    form.Previews->PalProportions1->setChecked(true);
    const int palFactor = form.Layout->Factor();
    QCOMPARE(form.Image2->size(), QSize(qRound(320 * palFactor * 0.9365), 200 * palFactor));

    form.resize(400, 300);
    QTRY_COMPARE(form.centralWidget()->size(), QSize(696, 426));
    QCOMPARE(form.Layout->Factor(), 1);
  }

  // Back at the starting size every control is where it was built.
  void StartingSizeKeepsLayout() {
    duoframe::TForm1 form;
    Show(form);
    QList<QRect> before;
    const QList<QWidget*> controls = form.centralWidget()->findChildren<QWidget*>();
    for (QWidget* control : controls) before << control->geometry();
    form.resize(1500, 900);
    QTRY_COMPARE(form.centralWidget()->width(), 1500);
    form.resize(696, form.height() - form.centralWidget()->height() + 426);
    QTRY_COMPARE(form.centralWidget()->size(), QSize(696, 426));
    for (int i = 0; i < controls.size(); ++i) QCOMPARE(controls[i]->geometry(), before[i]);
  }

  // Compare shows the source in the preview's place, here and in the zoom
  // window, at the same size; the label names what is shown.
  void CompareShowsSourceInPreviewsPlace() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    Show(form);
    window.Open(WriteBmp(dir(), "compare.bmp", {320, 200}, 30));
    form.Button1->click();
    const QImage preview = duoframe::PictureImage(*form.Document->PreviewBitmap);
    const QImage source = duoframe::PictureImage(*form.Document->SourceBitmap);
    QCOMPARE(form.PreviewLabel1->text(), "Simple Blend of compare.bmp");
    form.Previews->Zoom1->trigger();

    QTest::keyClick(&form, Qt::Key_Backslash);
    QVERIFY(form.Previews->Compare1->isChecked());
    QCOMPARE(Rgb(form.Image2->pixmap().toImage()), source);
    QCOMPARE(Rgb(form.Previews->Zoom->Zoomed().scaled(320, 200)), source);
    QCOMPARE(form.PreviewLabel1->text(), "Source: compare.bmp");

    QTest::keyClick(&form, Qt::Key_Backslash);
    QCOMPARE(Rgb(form.Image2->pixmap().toImage()), preview);
    QCOMPARE(Rgb(form.Previews->Zoom->Zoomed().scaled(320, 200)), preview);

    // Holding Space compares until it is let go, whatever control has the
    // focus, in either window; repeats of the held key change nothing.
    const auto shows = [&form](const QImage& picture) {
      return Rgb(form.Image2->pixmap().toImage()) == picture &&
             Rgb(form.Previews->Zoom->Zoomed().scaled(320, 200)) == picture;
    };
    const auto repeat = [](QWidget* widget, QEvent::Type type) {
      QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
      QApplication::sendEvent(widget, &event);
    };
    QSignalSpy conversions(form.Document, &duoframe::ConversionDocument::ConversionChanged);
    for (QWidget* target : {static_cast<QWidget*>(form.TrackBar1),
                            static_cast<QWidget*>(form.Button1),
                            static_cast<QWidget*>(form.Previews->Zoom->ComboBox1)}) {
      QTest::keyPress(target, Qt::Key_Space);
      QVERIFY2(shows(source), qPrintable(target->objectName()));
      QCOMPARE(form.PreviewLabel1->text(), "Source: compare.bmp");
      repeat(target, QEvent::KeyRelease);
      repeat(target, QEvent::KeyPress);
      QVERIFY(shows(source));
      QTest::keyRelease(target, Qt::Key_Space);
      QVERIFY(shows(preview));
      QCOMPARE(form.PreviewLabel1->text(), "Simple Blend of compare.bmp");
    }
    QVERIFY(!form.Previews->Compare1->isChecked());
    // The held key did not press the focused button: nothing converted again.
    QCOMPARE(conversions.count(), 0);
    // In a text box Space types.
    form.Edit1->setFocus();
    QTest::keyPress(form.Edit1, Qt::Key_Space);
    QVERIFY(shows(preview));
    QTest::keyRelease(form.Edit1, Qt::Key_Space);
    // Leaving the window while holding ends the compare.
    QTest::keyPress(form.TrackBar1, Qt::Key_Space);
    QVERIFY(shows(source));
    QEvent leave(QEvent::WindowDeactivate);
    QApplication::sendEvent(&form, &leave);
    QVERIFY(shows(preview));
    form.Previews->PreviewAsC64Shows1->trigger();
    QCOMPARE(form.PreviewLabel1->text(), "As a PAL C64 Shows It of compare.bmp");
  }

  // Framing, proportions, preview kind, zoom, Convert Automatically and the
  // window's place carry over to the next run; the conversion controls start
  // at their defaults.
  void ChoicesAreRemembered() {
    {
      duoframe::TForm1 form;
      Show(form);
      form.findChild<QAction*>("FramingFit")->trigger();
      form.findChild<QAction*>("AspectNtsc")->trigger();
      form.Previews->PreviewAsC64Shows1->trigger();
      form.Previews->PalProportions1->trigger();
      form.Previews->Zoom->ComboBox1->setCurrentIndex(2);
      form.Previews->Zoom->CheckBox1->setChecked(true);
      form.ConvertAutomatically1->trigger();
      form.TrackBar1->setValue(40);
      form.RadioButton2->setChecked(true);
      form.resize(1000, 700);
      QTRY_COMPARE(form.width(), 1000);
      form.close();
    }
    duoframe::TForm1 form;
    QCOMPARE(form.Document->Framing().framing, duoframe::Framing::kFit);
    QCOMPARE(form.Document->Framing().aspect, duoframe::PixelAspect::kNtsc);
    QVERIFY(form.findChild<QAction*>("FramingFit")->isChecked());
    QVERIFY(form.Previews->PreviewAsC64Shows1->isChecked());
    QVERIFY(form.Previews->PalProportions1->isChecked());
    QCOMPARE(form.Previews->Zoom->ComboBox1->currentIndex(), 2);
    QVERIFY(form.Previews->Zoom->CheckBox1->isChecked());
    QVERIFY(form.ConvertAutomatically1->isChecked());
    QCOMPARE(form.width(), 1000);
    QCOMPARE(form.TrackBar1->value(), 0);
    QVERIFY(form.RadioButton1->isChecked());
  }

  // Open Recent lists the last eight pictures, newest first; a missing one
  // is dropped with a note.
  void OpenRecentListsLastPictures() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    QStringList notes;
    form.ShowNote = [&](const QString& text) { notes << text; };
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
      paths.prepend(WriteBmp(dir(), QStringLiteral("recent%1.bmp").arg(i), {32, 20}, i));
      window.Open(paths.front());
    }
    QCOMPARE(duoframe::RecentFilesSetting(), paths.mid(0, 8));
    emit form.OpenRecent1->aboutToShow();
    const QList<QAction*> items = form.OpenRecent1->actions();
    QCOMPARE(items.size(), 8);
    QCOMPARE(items[0]->text(), "&1 recent9.bmp");
    QCOMPARE(items[7]->text(), "&8 recent2.bmp");

    items[4]->trigger();  // recent5.bmp
    QCOMPARE(form.StatusPanels[0]->text(), "Loaded " + paths[4]);
    QCOMPARE(duoframe::RecentFilesSetting().front(), paths[4]);

    QFile::remove(paths[1]);
    emit form.OpenRecent1->aboutToShow();
    const QList<QAction*> again = form.OpenRecent1->actions();
    again[2]->trigger();  // recent8.bmp, gone
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes[0].contains("recent8.bmp"), qPrintable(notes[0]));
    QVERIFY(!duoframe::RecentFilesSetting().contains(paths[1]));
    QCOMPARE(form.StatusPanels[0]->text(), "Loaded " + paths[4]);
    QVERIFY(window.errors.isEmpty());
  }

  // Copy puts the preview as shown on the clipboard; Export Preview saves
  // the same picture as PNG, asking before it replaces a file.
  void CopyAndExportThePreviewAsShown() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    Show(form);
    QVERIFY(!form.Copy1->isEnabled());
    QVERIFY(!form.ExportPreview1->isEnabled());
    window.Open(WriteBmp(dir(), "copy.bmp", {320, 200}, 99));
    form.Button1->click();
    form.resize(1500, 900);
    QTRY_VERIFY(form.Layout->Factor() >= 2);
    const QImage shown = Rgb(form.ShownPreview());
    QCOMPARE(shown.size(), form.Image2->size() * form.devicePixelRatioF());

    QApplication::clipboard()->clear();
    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Rgb(QApplication::clipboard()->image()), shown);

    const QString png = dir().filePath("copy-preview.png");
    window.answers = {std::nullopt};
    form.ExportPreview1->trigger();
    QCOMPARE(window.offeredNames.last(), png);
    QCOMPARE(window.offeredFilters.last(), QStringList{"PNG pictures (*.png)"});
    window.answers = {dir().filePath("copy-preview")};
    form.ExportPreview1->trigger();
    QCOMPARE(Rgb(QImage(png)), shown);
    QVERIFY(window.replaceQuestions.isEmpty());
    window.answers = {png};
    form.ExportPreview1->trigger();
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
    duoframe::TForm1& form = window.form;
    QCOMPARE(form.RunInEmulator1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    window.Open(WriteBmp(dir(), "emulate.bmp", {320, 200}, 20));
    form.Button1->click();
    QVERIFY(!form.RunInEmulator1->isEnabled());
    QVERIFY(form.RunInEmulator1->toolTip().contains("No C64 emulator found"));

    const QString record = dir().filePath("arguments.txt");
    const QString emulator = WriteRecordingProgram(QDir(bin.path()), "x64sc", record);
    form.Button1->click();
    QVERIFY(form.RunInEmulator1->isEnabled());
    form.RunInEmulator1->trigger();
    QTRY_VERIFY(QFile::exists(record));
    QFile arguments(record);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(arguments.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], "-autostart");
    QFile program(lines[1]);
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    QCOMPARE(bytes.size(), qsizetype{34561});
    const auto& ifli = form.Document->IfliImage();
    QCOMPARE(bytes.mid(769), QByteArray(reinterpret_cast<const char*>(ifli.data()), ifli.size()));
    program.remove();
    QVERIFY(window.errors.isEmpty());
    qputenv("PATH", oldPath);
  }
};

QTEST_MAIN(DesktopTest)
#include "ui_desktop_test.moc"
