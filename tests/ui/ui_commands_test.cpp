// Open, Convert, the two Save commands and Quit, driven through the menu and
// the buttons with scripted file dialogs and error display.

#include <QtTest>
#include <QtWidgets>

#include "duoframe/ifli_files.h"
#include "window_fixture.h"

namespace {

// Drives the main window's commands from action to result. The scripted window answers file
// dialogs from a queue and records what was proposed, asked and reported; the tests then look at
// the document, the views, the status bar and the files on disk. An answer must be queued before
// its action is triggered, and std::nullopt stands for a cancelled dialog. A raw save is right
// when the file equals the document's image bytes, a program when the executable header comes
// before them. The tests share one temporary folder, while init clears the remembered settings
// before each.
QString WriteBytes(const QDir& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write");
  return path;
}

// A file that cannot be opened reads as empty, so a save that wrote nothing fails the comparison
// with the expected bytes.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are copied, so a result kept by a test stays as it was when the document is converted
// again.
QByteArray IfliBytes(const WindowParts& form) {
  const auto& image = form.document->IfliImage();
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
    WindowParts& form = window.parts;
    QSignalSpy progress(form.progressBar, &QProgressBar::valueChanged);
    form.convertButton->click();
    QVERIFY(!form.document->HasPicture());
    QVERIFY(!form.document->HasConversion());
    QCOMPARE(progress.count(), 0);
    QVERIFY(form.previewView->pixmap().isNull());
    // A document starts with an image of zero bytes in full size, and a Convert without a picture
    // leaves it that way.
    QCOMPARE(IfliBytes(form), QByteArray(duoframe::kIfliImageSize, '\0'));
    QVERIFY(window.errors.isEmpty());
  }

  void LoadShowsPictureAndNamesFile() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    const QString path = WriteBmp(dir(), "small.bmp", {100, 50}, 7);
    window.Open(path);
    QVERIFY(window.errors.isEmpty());
    QCOMPARE(window.offeredNames, QStringList{""});
    QCOMPARE(form.statusPanels[0]->text(), "Loaded " + path);
    // Top-left framing of a picture that is not 320x200 says so.
    QCOMPARE(form.statusPanels[1]->text(), "100x50: top-left 320x200 used (Picture > Framing)");
    QVERIFY(form.document->HasPicture());
    QVERIFY(!form.document->HasConversion());
    const duoframe::Picture& source = *form.document->sourceBitmap;
    // In the test picture red is x, green is y and blue is the number given, so a pixel tells
    // where it came from: (0, 0) is 000007 and (99, 49) is 633107. The mask drops the top byte,
    // which is not part of the colour.
    QCOMPARE(source[0] & 0xFFFFFFu, 0x000007u);
    QCOMPARE(source[49 * 320 + 99] & 0xFFFFFFu, duoframe::MakePixel(99, 49, 7));
    // The 100x50 picture fills the top left corner. The first pixel to its right and the first one
    // below it are white already.
    QCOMPARE(source[49 * 320 + 100] & 0xFFFFFFu, 0xFFFFFFu);
    QCOMPARE(source[50 * 320] & 0xFFFFFFu, 0xFFFFFFu);
    const QImage shown = Shown(form.sourceView);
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
    QVERIFY(window.parts.document->HasPicture());
    QCOMPARE(window.parts.statusPanels[0]->text(), "Loaded " + path);
    // Said plainly, since a lost file looks the same.
    QCOMPARE(window.parts.statusPanels[1]->text(),
             "The file is empty (0 bytes): an empty white picture");
    for (duoframe::PixelWord pixel : *window.parts.document->sourceBitmap)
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
    // Half the file still begins with the PNG signature. It is therefore read as a PNG despite its
    // name and fails for lack of data, not as an invalid bitmap.
    QFile cut(pngPath);
    QVERIFY(cut.resize(cut.size() / 2));
    QTest::newRow("PNG cut short, named .bmp")
        << pngPath << "Cannot read picture: not enough data.";
  }

  void ReaderErrorIsShownAndChangesNothing() {
    QFETCH(QString, path);
    QFETCH(QString, message);
    ScriptedWindow window;
    WindowParts& form = window.parts;
    // A good picture is loaded first, so that the failing load has something it could damage. Its
    // pixels and the view are copied before the second Open.
    const QString good = WriteBmp(dir(), "good.bmp", {320, 200}, 9);
    window.Open(good);
    const duoframe::Picture before = *form.document->sourceBitmap;
    const QImage shownBefore = Shown(form.sourceView);

    window.Open(path);
    // The message, and the file where the message does not name it.
    QCOMPARE(window.errors.size(), 1);
    QVERIFY2(window.errors[0].startsWith(message) && window.errors[0].contains(QFileInfo(path).fileName()),
             qPrintable(window.errors[0]));
    QVERIFY(*form.document->sourceBitmap == before);
    QCOMPARE(Shown(form.sourceView), shownBefore);
    QCOMPARE(form.statusPanels[0]->text(), "Loaded " + good);
    QVERIFY(form.document->HasPicture());
    QVERIFY(!form.document->HasConversion());

    // The window goes on working.
    form.convertButton->click();
    QVERIFY(form.document->HasConversion());
  }

  void CancelledOpenChangesNothing() {
    ScriptedWindow window;
    window.Open(std::nullopt);
    QVERIFY(!window.parts.document->HasPicture());
    QVERIFY(window.parts.statusPanels[0]->text().isEmpty());
    QVERIFY(window.parts.sourceView->pixmap().isNull());
    QVERIFY(window.errors.isEmpty());
  }

  void ConvertMovesProgressAndDrawsPreview() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(dir(), "convert.bmp", {320, 200}, 200));
    // The spy starts after loading, so it records the changes made by the conversion alone.
    QSignalSpy progress(form.progressBar, &QProgressBar::valueChanged);
    form.convertButton->click();
    // Rows 0..199, then 0, then cell rows 0, 4, ..., 96, then 0; the bar
    // reports only real changes.
    QList<int> expected;
    // Both loops start at 1 because setting the bar to the 0 it already shows sends no signal.
    // That leaves 199 + 1 + 24 + 1 = 225 changes.
    for (int row = 1; row < 200; ++row) expected << row;
    expected << 0;
    for (int cellRow = 1; cellRow < 25; ++cellRow) expected << cellRow * 4;
    expected << 0;
    QList<int> seen;
    for (const QList<QVariant>& change : progress) seen << change.at(0).toInt();
    QCOMPARE(seen, expected);
    QCOMPARE(form.progressBar->value(), 0);
    QVERIFY(form.document->HasConversion());
    const QImage preview = Shown(form.previewView);
    QCOMPARE(preview.size(), QSize(320, 200));
    // 321 is pixel (1, 1) and 63999 is (319, 199), so a shifted or flipped drawing would be likely
    // to show.
    for (int i : {0, 1, 321, 63999}) {
      QCOMPARE(preview.pixel(i % 320, i / 320) & 0xFFFFFFu, (*form.document->previewBitmap)[i] & 0xFFFFFFu);
    }
  }

  // The save commands are disabled until there is a conversion to save, and
  // their shortcuts do nothing meanwhile.
  void SavesNeedLoadAndConversion() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    // A shortcut works only in a window that is shown. In a hidden one the Ctrl+S check below
    // would pass for the wrong reason.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    const auto saves = {form.saveRawAction, form.saveProgramAction};
    for (QAction* save : saves) QVERIFY(!save->isEnabled());
    window.Open(WriteBmp(dir(), "gate.bmp", {320, 200}, 1));
    // Opening the picture recorded a name as well. After this, a name in the list can only come
    // from a save.
    window.offeredNames.clear();
    for (QAction* save : saves) {
      QVERIFY(!save->isEnabled());
      // Qt ignores trigger on a disabled action, so no dialog may open.
      save->trigger();
    }
    QTest::keyClick(&form.window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(window.offeredNames.isEmpty());
    QVERIFY(window.errors.isEmpty());
    form.convertButton->click();
    for (QAction* save : saves) QVERIFY(save->isEnabled());
  }

  // Loading another picture after a conversion: the saves still write the
  // earlier conversion, but propose its picture's name, and the title and
  // status bar say whose preview it is until the next conversion.
  void SaveAfterLoadingAnotherNamesConvertedPicture() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(dir(), "LadyBird.bmp", {320, 200}, 10));
    form.convertButton->click();
    const QByteArray ladybird = IfliBytes(form);
    window.Open(WriteBmp(dir(), "sample.bmp", {320, 200}, 250));
    QCOMPARE(form->windowTitle(), "sample.bmp (not converted) - Duoframe C64 Image Converter");
    QCOMPARE(form.statusPanels[1]->text(),
             "Preview and Save are still of LadyBird.bmp: Convert for sample.bmp");
    // Cancelling is enough here, since the proposed name is recorded when the dialog opens.
    window.answers.push_back(std::nullopt);
    form.saveProgramAction->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("LadyBird.prg"));
    window.answers.push_back(std::nullopt);
    form.saveRawAction->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("LadyBird.ifli"));

    form.convertButton->click();
    // The two pictures differ in blue, 10 against 250, so equal bytes would mean that the second
    // Convert had not run.
    QVERIFY(IfliBytes(form) != ladybird);
    // Qt replaces [*] with its mark for modified windows only when it draws the title; windowTitle
    // returns the placeholder itself.
    QCOMPARE(form->windowTitle(), "sample.bmp[*] - Duoframe C64 Image Converter");
    QVERIFY(form.statusPanels[1]->text().isEmpty());
    window.answers.push_back(std::nullopt);
    form.saveProgramAction->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("sample.prg"));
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
    WindowParts& form = window.parts;
    QStringList asked;
    // The replies are used in order, No for the first save and Yes for the second. The list is
    // then empty, and the last save below must not ask for a third.
    QList<bool> replies = {false, true};
    form->Hooks().confirmReplace = [&](const QString& path) {
      asked << path;
      return replies.takeFirst();
    };
    window.Open(WriteBmp(dir(), "replace.bmp", {320, 200}, 5));
    form.convertButton->click();
    // The program's name is chosen without its suffix, so the file at risk is photo.prg, and the
    // question must name that file, not the name as typed. Raw data keeps photo.jpg, which already
    // has an extension.
    const QString name = dir().filePath(executable ? "photo" : "photo.jpg");
    const QString target = executable ? name + ".prg" : name;
    WriteBytes(dir(), QFileInfo(target).fileName(), "a precious photo");
    QAction* save = executable ? form.saveProgramAction : form.saveRawAction;

    window.answers = {name, std::nullopt};  // No, then cancel in the dialog shown again
    save->trigger();
    QCOMPARE(asked, QStringList{target});
    // Both answers are used up, which shows that No led back to the dialog.
    QCOMPARE(window.answers.size(), size_t{0});
    QCOMPARE(ReadBytes(target), QByteArray("a precious photo"));

    window.answers = {name};
    save->trigger();
    QCOMPARE(asked, (QStringList{target, target}));
    // Raw data is the image alone, 33792 bytes. The program is 34561 - 33792 = 769 bytes longer,
    // the size of the header before the image.
    QCOMPARE(ReadBytes(target).size(), qsizetype(executable ? 34561 : 33792));

    // A new name asks nothing.
    window.answers = {dir().filePath("fresh")};
    // Each kind of save completes this name with its own extension, so the run for raw data does
    // not leave a file that the run for the program would have to ask about.
    save->trigger();
    QCOMPARE(asked.size(), 2);
    QVERIFY(window.errors.isEmpty());
  }

  // Every command proposes the converted picture's name with its own
  // extension, in the folder last used, with its own filter and title,
  // whatever was saved before.
  void SaveCommandsProposeTheirOwnNames_data() {
    // action is the object name by which Part finds the command in the window.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("title");
    QTest::newRow("raw") << "saveRawAction" << ".ifli" << "IFLI raw data (*.ifli)"
                         << "Save IFLI Raw Data";
    QTest::newRow("program") << "saveProgramAction" << ".prg" << "C64 program (*.prg)"
                             << "Save C64 Executable";
    QTest::newRow("gunpaint") << "exportGunpaintAction" << ".gun" << "Gunpaint picture (*.gun)"
                              << "Export As Gunpaint";
    QTest::newRow("funpaint") << "exportFunpaintAction" << ".fp2"
                              << "Funpaint II picture (*.fp2)" << "Export As Funpaint II";
    QTest::newRow("pixel perfect") << "exportPixelPerfectAction" << ".pp"
                                   << "Pixel Perfect picture (*.pp)" << "Export As Pixel Perfect";
    QTest::newRow("disk") << "exportDiskImageAction" << ".d64" << "D64 disk image (*.d64)"
                          << "Export As D64 Disk Image";
  }

  void SaveCommandsProposeTheirOwnNames() {
    QFETCH(QString, action);
    QFETCH(QString, extension);
    QFETCH(QString, filter);
    QFETCH(QString, title);
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(dir(), "Storm.bmp", {320, 200}, 3));
    form.convertButton->click();
    // Saved before under other names, in another folder, by other commands.
    QVERIFY(dir().mkpath("saved"));
    const QString saved = dir().filePath("saved");
    // These two saves make "saved" the folder last used and leave a name ending in .ifli as the
    // last one chosen. The next proposal must take the folder from them, but its extension from
    // its own command.
    window.answers = {saved + "/Storm.gun", saved + "/Storm.ifli"};
    Part<QAction>(form.window, "exportGunpaintAction")->trigger();
    form.saveRawAction->trigger();
    window.answers = {std::nullopt};
    Part<QAction>(form.window, qPrintable(action))->trigger();
    QCOMPARE(window.offeredNames.last(), saved + "/Storm" + extension);
    QCOMPARE(window.offeredFilters.last(), (QStringList{filter, "All files (*)"}));
    QCOMPARE(window.offeredTitles.last(), title);
    QVERIFY(window.errors.isEmpty());
  }

  // ".prg" goes on a chosen name that lacks it, and only then; the other
  // commands write the name as chosen.
  void ProgramSuffixOnlyWhereMissing() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(dir(), "naming.bmp", {320, 200}, 3));
    form.convertButton->click();
    const QByteArray ifli = IfliBytes(form);
    const auto header = duoframe::ExecutableHeader();
    // The expected program file is put together here: the header, then the image bytes.
    const QByteArray executable =
        QByteArray(reinterpret_cast<const char*>(header.data()), header.size()) + ifli;
    // LOUD.PRG shows that the suffix is recognised whatever its case. raw.ifli shows that another
    // extension does not count, so .prg is added after it.
    const QList<std::pair<QString, QString>> cases = {
        {"test.prg", "test.prg"}, {"picture", "picture.prg"}, {"LOUD.PRG", "LOUD.PRG"},
        {"raw.ifli", "raw.ifli.prg"}};
    for (const auto& [typed, written] : cases) {
      window.answers.push_back(dir().filePath(typed));
      form.saveProgramAction->trigger();
      QCOMPARE(ReadBytes(dir().filePath(written)), executable);
    }
    QVERIFY(!QFile::exists(dir().filePath("test.prg.prg")));
    // Raw data takes its extension only where the name has none.
    for (const auto& [typed, written] : QList<std::pair<QString, QString>>{
             {"plain", "plain.ifli"}, {"data.bin", "data.bin"}, {"RAW.IFLI", "RAW.IFLI"}}) {
      window.answers.push_back(dir().filePath(typed));
      form.saveRawAction->trigger();
      QCOMPARE(ReadBytes(dir().filePath(written)), ifli);
    }
    // The data must be under the completed name only, not under the bare one as well.
    QVERIFY(!QFile::exists(dir().filePath("plain")));
    QVERIFY(window.errors.isEmpty());
  }

  // Closing with a conversion that was not saved asks first: Cancel keeps
  // the window, Discard closes it, Save writes the program and closes.
  void ClosingAsksAboutAnUnsavedConversion() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    // An accepted close hides the window but does not destroy it, so the same window can be shown
    // and used again below.
    QVERIFY(form->close());  // nothing converted: nothing to ask
    QVERIFY(window.unsavedQuestions.isEmpty());
    form->show();
    window.Open(WriteBmp(dir(), "unsaved.bmp", {320, 200}, 40));
    form.convertButton->click();
    QVERIFY(form->isWindowModified());

    window.unsavedAnswer = duoframe::UnsavedAnswer::kCancel;
    // Quit has to ask the same question as closing the window, which the later steps do with
    // close.
    form.quitAction->trigger();
    QCOMPARE(window.unsavedQuestions, QStringList{"unsaved.bmp"});
    QVERIFY(form->isVisible());

    // Save, but the save dialog is cancelled: the window stays.
    window.unsavedAnswer = duoframe::UnsavedAnswer::kSave;
    window.answers = {std::nullopt};
    QVERIFY(!form->close());
    QCOMPARE(window.offeredNames.last(), dir().filePath("unsaved.prg"));
    QVERIFY(form->isVisible());

    window.answers = {dir().filePath("unsaved.prg")};
    QVERIFY(form->close());
    QCOMPARE(ReadBytes(dir().filePath("unsaved.prg")).size(), qsizetype{34561});
    // One question each for the cancelled Quit, the Save whose dialog was cancelled and the Save
    // that went through.
    QCOMPARE(window.unsavedQuestions.size(), 3);

    // Saved: closing asks nothing; a new conversion is unsaved again.
    form->show();
    QVERIFY(!form->isWindowModified());
    QVERIFY(form->close());
    QCOMPARE(window.unsavedQuestions.size(), 3);
    form->show();
    form.redSlider->setValue(20);
    form.convertButton->click();
    window.unsavedAnswer = duoframe::UnsavedAnswer::kDiscard;
    QVERIFY(form->close());
    // The fourth question is about the new conversion. Discard closes the window without a save
    // dialog, so no answer had to be queued.
    QCOMPARE(window.unsavedQuestions.size(), 4);
  }

  // Convert with nothing loaded says what to do.
  void ConvertWithNothingLoadedSaysSo() {
    ScriptedWindow window;
    window.parts.convertButton->click();
    QVERIFY(window.parts.statusPanels[1]->text().contains("open a picture first"));
    QVERIFY(window.errors.isEmpty());
  }

  void SaveFailureIsShown() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(dir(), "fail.bmp", {320, 200}, 4));
    form.convertButton->click();
    // The folder does not exist, so both writes fail. The message may name the path with the
    // command's extension added, which is why the check below asks only that it contains the path.
    const QString path = dir().filePath("no-such-folder/picture");
    for (QAction* save : {form.saveRawAction, form.saveProgramAction}) {
      window.answers.push_back(path);
      save->trigger();
    }
    QCOMPARE(window.errors.size(), 2);
    for (const QString& error : window.errors) {
      QVERIFY2(error.contains(path), qPrintable(error));
      QVERIFY(error.endsWith(u'.'));
    }
    QVERIFY(!QFile::exists(path) && !QFile::exists(path + ".prg"));
    // A failed save must not cost the user the conversion, which can still be saved elsewhere.
    QVERIFY(form.document->HasConversion());
  }

  void LoadingAgainKeepsEarlierConversion() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(dir(), "first.bmp", {320, 200}, 10));
    form.convertButton->click();
    const QByteArray first = IfliBytes(form);
    const QImage firstPreview = Shown(form.previewView);
    const QString second = WriteBmp(dir(), "second.bmp", {320, 200}, 250);
    window.Open(second);
    // Blue 250 belongs to the second picture, so the source view has moved on while the preview
    // still shows the first.
    QCOMPARE(Shown(form.sourceView).pixel(0, 0), qRgb(0, 0, 250));
    QCOMPARE(Shown(form.previewView), firstPreview);
    QVERIFY(form.document->HasConversion());
    // The name has an extension already, so it is written as chosen, without .ifli.
    window.answers.push_back(dir().filePath("earlier.raw"));
    form.saveRawAction->trigger();
    QCOMPARE(ReadBytes(dir().filePath("earlier.raw")), first);
  }

  void QuitEndsTheLoop() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    form->show();
    // The timer fires only once exec below has started the loop. Triggered directly, Quit would
    // come before there is a loop to end.
    QTimer::singleShot(0, form.quitAction, &QAction::trigger);
    // If Quit does not end the loop, this timer does so after 10 seconds with exit code 1, so the
    // test fails and does not hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
  }
};

QTEST_MAIN(CommandsTest)
#include "ui_commands_test.moc"
