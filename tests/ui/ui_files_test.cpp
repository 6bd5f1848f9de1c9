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
bool DragAndDrop(WindowParts& form, QMimeData& data) {
  const QPoint where(100, 200);
  QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form.window, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form.window, &drop);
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
    WindowParts& form = window.parts;
    const QString path = WriteBmp(dir(), "dropped.bmp", {320, 200}, 77);
    std::unique_ptr<QMimeData> data(FileData({QUrl::fromLocalFile(path)}));
    QVERIFY(DragAndDrop(form, *data));
    QVERIFY(form.document->HasPicture());
    QCOMPARE(form.statusPanels[0]->text(), "Loaded " + path);
    QCOMPARE(form.sourceView->pixmap().toImage().pixel(0, 0), qRgb(0, 0, 77));
    QVERIFY(window.offeredNames.isEmpty());  // no dialog
    QVERIFY(window.errors.isEmpty());
  }

  // A file cut short still opens, its missing rows white; the status bar
  // says so after the file's name.
  void CutFileOpensWithWarning() {
    ScriptedWindow window;
    const QString path = WriteBmp(dir(), "cut.bmp", {320, 200}, 77);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(file.size() / 2));
    file.close();
    window.Open(path);
    QVERIFY(window.errors.isEmpty());
    const QString status = window.parts.statusPanels[0]->text();
    QVERIFY2(status.startsWith("Loaded " + path + ": ") &&
                 status.endsWith(" of 200 rows missing from the file, left white"),
             qPrintable(status));
  }

  // Errors of a dropped file go to the error display and change nothing.
  void DroppedBadFileShowsError() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    const QString missing = dir().filePath("missing.bmp");
    std::unique_ptr<QMimeData> data(FileData({QUrl::fromLocalFile(missing)}));
    QVERIFY(DragAndDrop(form, *data));
    QCOMPARE(window.errors, QStringList{"Cannot open file " + missing + "."});
    QVERIFY(!form.document->HasPicture());
    QVERIFY(form.statusPanels[0]->text().isEmpty());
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
    QVERIFY(!DragAndDrop(window.parts, *data));
    QVERIFY(window.errors.isEmpty());
  }

  // The path the command line names opens the same way.
  void OpenFileAsAtStart() {
    ScriptedWindow window;
    const QString path = WriteBmp(dir(), "start.bmp", {64, 64}, 1);
    window.window.OpenFile(path);
    QCOMPARE(window.parts.statusPanels[0]->text(), "Loaded " + path);
    window.window.OpenFile(dir().filePath("none.bmp"));
    QCOMPARE(window.errors.size(), 1);
    QCOMPARE(window.parts.statusPanels[0]->text(), "Loaded " + path);
  }

  void DialogsStartInFolderLastUsed() {
    QTemporaryDir pictures, results;
    const QString picture = WriteBmp(QDir(pictures.path()), "photo.bmp", {320, 200}, 2);
    {
      ScriptedWindow window;
      window.Open(picture);
      window.parts.convertButton->click();
      window.answers.push_back(QDir(results.path()).filePath("out"));
      window.parts.saveProgramAction->trigger();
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
    WindowParts& form = window.parts;
    window.Open(WriteBmp(dir(), "picture.bmp", {320, 200}, 3));
    form.convertButton->click();
    window.answers.push_back(std::nullopt);
    form.saveRawAction->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("picture.ifli"));
    window.answers.push_back(std::nullopt);
    form.saveProgramAction->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("picture.prg"));
    window.answers.push_back(dir().filePath("picture"));
    form.saveProgramAction->trigger();
    QVERIFY(QFile::exists(dir().filePath("picture.prg")));
    QCOMPARE(form.statusPanels[1]->text(), "Saved " + dir().filePath("picture.prg"));
    QCOMPARE(form.statusPanels[0]->text(), "Loaded " + dir().filePath("picture.bmp"));
    // After a save, each command still proposes the picture's own name.
    window.answers.push_back(std::nullopt);
    form.saveRawAction->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("picture.ifli"));
  }
};

QTEST_MAIN(FilesTest)
#include "ui_files_test.moc"
