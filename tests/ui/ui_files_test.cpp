// Files from anywhere: dropped files and files named at start open as Open
// opens them; the dialogs start in the folder last used, remembered between
// runs; saving proposes the picture's own name and confirms in the status bar.

#include <QtTest>
#include <QtWidgets>

#include "file_drop.h"
#include "window_fixture.h"

namespace {

// Drags `data` over the window and drops it; returns whether the window
// accepted the drag.
bool DragAndDrop(duoframe::TForm1& form, QMimeData& data) {
  const QPoint where(100, 200);
  QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
  return true;
}

QMimeData* FileData(const QList<QUrl>& urls) {
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

}  // namespace

class FilesTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QDir dir() const { return QDir(folder_.path()); }

 private slots:
  void init() { ForgetRememberedSettings(); }

  void DroppedFileOpens() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    const QString path = WriteBmp(dir(), "dropped.bmp", {320, 200}, 77);
    std::unique_ptr<QMimeData> data(FileData({QUrl::fromLocalFile(path)}));
    QVERIFY(DragAndDrop(form, *data));
    QCOMPARE(form.Document->ImageLoaded, 1);
    QCOMPARE(form.StatusPanels[0]->text(), "Loaded " + path);
    QCOMPARE(form.Image1->pixmap().toImage().pixel(0, 0), qRgb(0, 0, 77));
    QVERIFY(window.offeredNames.isEmpty());  // no dialog
    QVERIFY(window.errors.isEmpty());
  }

  // Errors of a dropped file go to the error display and change nothing.
  void DroppedBadFileShowsError() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    const QString missing = dir().filePath("missing.bmp");
    std::unique_ptr<QMimeData> data(FileData({QUrl::fromLocalFile(missing)}));
    QVERIFY(DragAndDrop(form, *data));
    QCOMPARE(window.errors, QStringList{"Cannot open file " + missing + "."});
    QCOMPARE(form.Document->ImageLoaded, 0);
    QVERIFY(form.StatusPanels[0]->text().isEmpty());
  }

  void OnlyOneLocalFileIsAccepted_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    const QUrl file = QUrl::fromLocalFile(dir().filePath("a.bmp"));
    QTest::newRow("two files") << QList<QUrl>{file, QUrl::fromLocalFile(dir().filePath("b.bmp"))};
    QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.org/a.bmp")};
    QTest::newRow("nothing") << QList<QUrl>{};
  }

  void OnlyOneLocalFileIsAccepted() {
    QFETCH(QList<QUrl>, urls);
    ScriptedWindow window;
    std::unique_ptr<QMimeData> data(FileData(urls));
    QVERIFY(duoframe::DroppedFilePath(data.get()).isEmpty());
    QVERIFY(!DragAndDrop(window.form, *data));
    QVERIFY(window.errors.isEmpty());
  }

  // The path the command line names opens the same way.
  void OpenFileAsAtStart() {
    ScriptedWindow window;
    const QString path = WriteBmp(dir(), "start.bmp", {64, 64}, 1);
    window.form.OpenFile(path);
    QCOMPARE(window.form.StatusPanels[0]->text(), "Loaded " + path);
    window.form.OpenFile(dir().filePath("none.bmp"));
    QCOMPARE(window.errors.size(), 1);
    QCOMPARE(window.form.StatusPanels[0]->text(), "Loaded " + path);
  }

  void DialogsStartInFolderLastUsed() {
    QTemporaryDir pictures, results;
    const QString picture = WriteBmp(QDir(pictures.path()), "photo.bmp", {320, 200}, 2);
    {
      ScriptedWindow window;
      window.Open(picture);
      window.form.Button1->click();
      window.answers.push_back(QDir(results.path()).filePath("out"));
      window.form.SaveC64Executable1->trigger();
      QCOMPARE(window.offeredFolders.last(), pictures.path());
    }
    // A new run starts where the last one saved.
    ScriptedWindow window;
    window.Open(std::nullopt);
    QCOMPARE(window.offeredFolders, QStringList{results.path()});
    QCOMPARE(window.offeredNames, QStringList{""});
  }

  // The open dialog chooses among filters (pictures first and chosen, all
  // files last) with an empty name box, in the loaded picture's folder.
  void OpenDialogOffersFiltersInPictureFolder() {
    QTemporaryDir pictures, elsewhere;
    duoframe::RememberFolderOf(QDir(elsewhere.path()).filePath("x"));
    ScriptedWindow window;
    window.Open(std::nullopt);
    window.Open(WriteBmp(QDir(pictures.path()), "photo.bmp", {320, 200}, 2));
    window.Open(std::nullopt);
    QCOMPARE(window.offeredNames, (QStringList{"", "", ""}));
    QCOMPARE(window.offeredFolders,
             (QStringList{elsewhere.path(), elsewhere.path(), pictures.path()}));
    const QStringList filters = window.offeredFilters.last();
    QVERIFY(filters.size() >= 2);
    QVERIFY2(filters.first().startsWith("Pictures (") && filters.first().contains("*.bmp "),
             qPrintable(filters.first()));
    QCOMPARE(filters.last(), "All files (*)");
  }

  void SaveProposesPictureNameAndConfirms() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    window.Open(WriteBmp(dir(), "picture.bmp", {320, 200}, 3));
    form.Button1->click();
    window.answers.push_back(std::nullopt);
    form.SaveIFLIRawData1->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("picture.ifli"));
    window.answers.push_back(std::nullopt);
    form.SaveC64Executable1->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("picture"));  // becomes picture.prg
    window.answers.push_back(dir().filePath("picture"));
    form.SaveC64Executable1->trigger();
    QVERIFY(QFile::exists(dir().filePath("picture.prg")));
    QCOMPARE(form.StatusPanels[1]->text(), "Saved " + dir().filePath("picture.prg"));
    QCOMPARE(form.StatusPanels[0]->text(), "Loaded " + dir().filePath("picture.bmp"));
    // After a save, the name last chosen comes back.
    window.answers.push_back(std::nullopt);
    form.SaveIFLIRawData1->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("picture"));
  }
};

QTEST_MAIN(FilesTest)
#include "ui_files_test.moc"
