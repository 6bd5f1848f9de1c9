// Open, Convert, the two Save commands and Quit, driven through the menu and
// the buttons with scripted file dialogs and error display.

#include <QtTest>
#include <QtWidgets>

#include "duoframe/ifli_files.h"
#include "window_fixture.h"

namespace {

QString WriteBytes(const QDir& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write");
  return path;
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray IfliBytes(const duoframe::TForm1& form) {
  const auto& image = form.Document->IfliImage();
  return QByteArray(reinterpret_cast<const char*>(image.data()), image.size());
}

QImage Shown(const QLabel* box) {
  return box->pixmap().toImage();
}

}  // namespace

class CommandsTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QDir dir() const { return QDir(folder_.path()); }

 private slots:
  void init() { ForgetRememberedSettings(); }

  void ConvertBeforeLoadDoesNothing() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    QSignalSpy progress(form.ProgressBar1, &QProgressBar::valueChanged);
    form.Button1->click();
    QCOMPARE(form.Document->ImageLoaded, 0);
    QCOMPARE(form.Document->ImageConverted, 0);
    QCOMPARE(progress.count(), 0);
    QVERIFY(form.Image2->pixmap().isNull());
    QCOMPARE(IfliBytes(form), QByteArray(duoframe::kIfliImageSize, '\0'));
    QVERIFY(window.errors.isEmpty());
  }

  void LoadShowsPictureAndNamesFile() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    const QString path = WriteBmp(dir(), "small.bmp", {100, 50}, 7);
    window.Open(path);
    QVERIFY(window.errors.isEmpty());
    QCOMPARE(window.offeredNames, QStringList{""});
    QCOMPARE(form.StatusPanels[0]->text(), "Loaded " + path);
    // Top-left framing of a picture that is not 320x200 says so.
    QCOMPARE(form.StatusPanels[1]->text(), "100x50: top-left 320x200 used (Picture > Framing)");
    QCOMPARE(form.Document->ImageLoaded, 1);
    QCOMPARE(form.Document->ImageConverted, 0);
    const duoframe::Picture& source = *form.Document->SourceBitmap;
    QCOMPARE(source[0] & 0xFFFFFFu, 0x000007u);
    QCOMPARE(source[49 * 320 + 99] & 0xFFFFFFu, duoframe::MakePixel(99, 49, 7));
    QCOMPARE(source[49 * 320 + 100] & 0xFFFFFFu, 0xFFFFFFu);
    QCOMPARE(source[50 * 320] & 0xFFFFFFu, 0xFFFFFFu);
    const QImage shown = Shown(form.Image1);
    QCOMPARE(shown.size(), QSize(320, 200));
    QCOMPARE(shown.pixel(99, 49), qRgb(99, 49, 7));
    QCOMPARE(shown.pixel(319, 199), qRgb(255, 255, 255));

    // The dialog opens with an empty name every time, not with the last file.
    window.Open(std::nullopt);
    QCOMPARE(window.offeredNames, (QStringList{"", ""}));
  }

  void EmptyFileLoadsAsWhitePicture() {
    ScriptedWindow window;
    const QString path = WriteBytes(dir(), "empty.bmp", {});
    window.Open(path);
    QVERIFY(window.errors.isEmpty());
    QCOMPARE(window.form.Document->ImageLoaded, 1);
    QCOMPARE(window.form.StatusPanels[0]->text(), "Loaded " + path);
    // Said plainly, since a lost file looks the same.
    QCOMPARE(window.form.StatusPanels[1]->text(),
             "The file is empty (0 bytes): an empty white picture");
    for (duoframe::PixelWord pixel : *window.form.Document->SourceBitmap)
      QCOMPARE(pixel & 0xFFFFFFu, 0xFFFFFFu);
  }

  void ReaderErrorIsShownAndChangesNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    const QString missing = dir().filePath("missing.bmp");
    QTest::newRow("missing file") << missing << "Cannot open file " + missing + ".";
    QTest::newRow("five bytes") << WriteBytes(dir(), "short.bmp", "BM\0\0\0")
                                << "Stream read error.";
    QTest::newRow("not a picture")
        << WriteBytes(dir(), "notes.bmp", "Dear diary, today") << "Bitmap image is not valid.";
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::red);
    const QString pngPath = dir().filePath("picture.png.bmp");
    png.save(pngPath, "PNG");
    QFile cut(pngPath);
    QVERIFY(cut.resize(cut.size() / 2));
    QTest::newRow("PNG cut short, named .bmp")
        << pngPath << "Cannot read picture: not enough data.";
  }

  void ReaderErrorIsShownAndChangesNothing() {
    QFETCH(QString, path);
    QFETCH(QString, message);
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    const QString good = WriteBmp(dir(), "good.bmp", {320, 200}, 9);
    window.Open(good);
    const duoframe::Picture before = *form.Document->SourceBitmap;
    const QImage shownBefore = Shown(form.Image1);

    window.Open(path);
    QCOMPARE(window.errors, QStringList{message});
    QVERIFY(*form.Document->SourceBitmap == before);
    QCOMPARE(Shown(form.Image1), shownBefore);
    QCOMPARE(form.StatusPanels[0]->text(), "Loaded " + good);
    QCOMPARE(form.Document->ImageLoaded, 1);
    QCOMPARE(form.Document->ImageConverted, 0);

    // The window goes on working.
    form.Button1->click();
    QCOMPARE(form.Document->ImageConverted, 1);
  }

  void CancelledOpenChangesNothing() {
    ScriptedWindow window;
    window.Open(std::nullopt);
    QCOMPARE(window.form.Document->ImageLoaded, 0);
    QVERIFY(window.form.StatusPanels[0]->text().isEmpty());
    QVERIFY(window.form.Image1->pixmap().isNull());
    QVERIFY(window.errors.isEmpty());
  }

  void ConvertMovesProgressAndDrawsPreview() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    window.Open(WriteBmp(dir(), "convert.bmp", {320, 200}, 200));
    QSignalSpy progress(form.ProgressBar1, &QProgressBar::valueChanged);
    form.Button1->click();
    // Rows 0..199, then 0, then cell rows 0, 4, ..., 96, then 0; the bar
    // reports only real changes.
    QList<int> expected;
    for (int row = 1; row < 200; ++row) expected << row;
    expected << 0;
    for (int cellRow = 1; cellRow < 25; ++cellRow) expected << cellRow * 4;
    expected << 0;
    QList<int> seen;
    for (const QList<QVariant>& change : progress) seen << change.at(0).toInt();
    QCOMPARE(seen, expected);
    QCOMPARE(form.ProgressBar1->value(), 0);
    QCOMPARE(form.Document->ImageConverted, 1);
    const QImage preview = Shown(form.Image2);
    QCOMPARE(preview.size(), QSize(320, 200));
    for (int i : {0, 1, 321, 63999}) {
      QCOMPARE(preview.pixel(i % 320, i / 320) & 0xFFFFFFu, (*form.Document->PreviewBitmap)[i] & 0xFFFFFFu);
    }
  }

  // The save commands are disabled until there is a conversion to save, and
  // their shortcuts do nothing meanwhile.
  void SavesNeedLoadAndConversion() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto saves = {form.SaveIFLIRawData1, form.SaveC64Executable1};
    for (QAction* save : saves) QVERIFY(!save->isEnabled());
    window.Open(WriteBmp(dir(), "gate.bmp", {320, 200}, 1));
    window.offeredNames.clear();
    for (QAction* save : saves) {
      QVERIFY(!save->isEnabled());
      save->trigger();
    }
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(window.offeredNames.isEmpty());
    QVERIFY(window.errors.isEmpty());
    form.Button1->click();
    for (QAction* save : saves) QVERIFY(save->isEnabled());
  }

  // Loading another picture after a conversion: the saves still write the
  // earlier conversion, but propose its picture's name, and the title and
  // status bar say whose preview it is until the next conversion.
  void SaveAfterLoadingAnotherNamesConvertedPicture() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    window.Open(WriteBmp(dir(), "LadyBird.bmp", {320, 200}, 10));
    form.Button1->click();
    const QByteArray ladybird = IfliBytes(form);
    window.Open(WriteBmp(dir(), "sample.bmp", {320, 200}, 250));
    QVERIFY2(form.windowTitle().startsWith("sample.bmp (preview still of LadyBird.bmp) - "),
             qPrintable(form.windowTitle()));
    QCOMPARE(form.StatusPanels[1]->text(),
             "Preview and Save are still of LadyBird.bmp: Convert for sample.bmp");
    window.answers.push_back(std::nullopt);
    form.SaveC64Executable1->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("LadyBird"));
    window.answers.push_back(std::nullopt);
    form.SaveIFLIRawData1->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("LadyBird.ifli"));

    form.Button1->click();
    QVERIFY(IfliBytes(form) != ladybird);
    QVERIFY2(form.windowTitle().startsWith("sample.bmp - Duoframe C64 Image Converter - "),
             qPrintable(form.windowTitle()));
    QVERIFY(form.StatusPanels[1]->text().isEmpty());
    window.answers.push_back(std::nullopt);
    form.SaveC64Executable1->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("sample"));
  }

  // An existing file is replaced only after the user agrees; saying No
  // returns to the dialog and leaves the file as it was.
  void ReplacingAFileAsksFirst_data() {
    QTest::addColumn<bool>("executable");
    QTest::newRow("raw data") << false;
    QTest::newRow("C64 executable") << true;
  }

  void ReplacingAFileAsksFirst() {
    QFETCH(bool, executable);
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    QStringList asked;
    QList<bool> replies = {false, true};
    form.ConfirmReplace = [&](const QString& path) {
      asked << path;
      return replies.takeFirst();
    };
    window.Open(WriteBmp(dir(), "replace.bmp", {320, 200}, 5));
    form.Button1->click();
    const QString name = dir().filePath(executable ? "photo" : "photo.jpg");
    const QString target = executable ? name + ".prg" : name;
    WriteBytes(dir(), QFileInfo(target).fileName(), "a precious photo");
    QAction* save = executable ? form.SaveC64Executable1 : form.SaveIFLIRawData1;

    window.answers = {name, std::nullopt};  // No, then cancel in the dialog shown again
    save->trigger();
    QCOMPARE(asked, QStringList{target});
    QCOMPARE(window.answers.size(), size_t{0});
    QCOMPARE(ReadBytes(target), QByteArray("a precious photo"));

    window.answers = {name};
    save->trigger();
    QCOMPARE(asked, (QStringList{target, target}));
    QCOMPARE(ReadBytes(target).size(), qsizetype(executable ? 34561 : 33792));

    // A new name asks nothing.
    window.answers = {dir().filePath("fresh")};
    save->trigger();
    QCOMPARE(asked.size(), 2);
    QVERIFY(window.errors.isEmpty());
  }

  void SaveNaming() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    window.Open(WriteBmp(dir(), "naming.bmp", {320, 200}, 3));
    form.Button1->click();
    const QByteArray ifli = IfliBytes(form);
    const auto header = duoframe::ExecutableHeader();
    const QByteArray executable =
        QByteArray(reinterpret_cast<const char*>(header.data()), header.size()) + ifli;

    const QString name = dir().filePath("picture");
    const QStringList chosen = {name, name + ".prg", name + ".raw"};
    for (const QString& path : chosen) {
      window.answers.push_back(path);
      form.SaveC64Executable1->trigger();
      QCOMPARE(ReadBytes(path + ".prg"), executable);
      QCOMPARE(form.SaveDialog1.FileName, path);  // kept without the suffix
    }
    QVERIFY(!QFile::exists(name));

    // The raw file goes under the name exactly as chosen.
    window.answers.push_back(name);
    form.SaveIFLIRawData1->trigger();
    QCOMPARE(ReadBytes(name), ifli);
    QCOMPARE(ReadBytes(name).size(), qsizetype{33792});

    // After a load the save dialog proposes the picture's own name beside it;
    // after a save, the name last chosen in either command; a cancel changes
    // nothing.
    QCOMPARE(window.offeredNames,
             (QStringList{"", dir().filePath("naming"), chosen[0], chosen[1], chosen[2]}));
    window.answers.push_back(std::nullopt);
    form.SaveC64Executable1->trigger();
    QCOMPARE(window.offeredNames.last(), name);
    QCOMPARE(form.SaveDialog1.FileName, name);
    QVERIFY(window.errors.isEmpty());
  }

  void SaveFailureIsShown() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    window.Open(WriteBmp(dir(), "fail.bmp", {320, 200}, 4));
    form.Button1->click();
    const QString path = dir().filePath("no-such-folder/picture");
    for (QAction* save : {form.SaveIFLIRawData1, form.SaveC64Executable1}) {
      window.answers.push_back(path);
      save->trigger();
    }
    QCOMPARE(window.errors.size(), 2);
    for (const QString& error : window.errors) {
      QVERIFY2(error.contains(path), qPrintable(error));
      QVERIFY(error.endsWith(u'.'));
    }
    QVERIFY(!QFile::exists(path) && !QFile::exists(path + ".prg"));
    QCOMPARE(form.Document->ImageConverted, 1);
  }

  void LoadingAgainKeepsEarlierConversion() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    window.Open(WriteBmp(dir(), "first.bmp", {320, 200}, 10));
    form.Button1->click();
    const QByteArray first = IfliBytes(form);
    const QImage firstPreview = Shown(form.Image2);
    const QString second = WriteBmp(dir(), "second.bmp", {320, 200}, 250);
    window.Open(second);
    QCOMPARE(Shown(form.Image1).pixel(0, 0), qRgb(0, 0, 250));
    QCOMPARE(Shown(form.Image2), firstPreview);
    QCOMPARE(form.Document->ImageConverted, 1);
    window.answers.push_back(dir().filePath("earlier.raw"));
    form.SaveIFLIRawData1->trigger();
    QCOMPARE(ReadBytes(dir().filePath("earlier.raw")), first);
  }

  void QuitEndsTheLoop() {
    duoframe::TForm1 form;
    form.show();
    QTimer::singleShot(0, form.Quit1, &QAction::trigger);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
  }
};

QTEST_MAIN(CommandsTest)
#include "ui_commands_test.moc"
