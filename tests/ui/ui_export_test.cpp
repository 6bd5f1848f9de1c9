// File > Export As writes the converted picture in the editors' forms and on
// a disk; Open takes an IFLI picture file as it is and shows what a C64 shows.

#include <QtTest>
#include <QtWidgets>

#include <fstream>
#include <iterator>
#include <memory>

#include "conversion_document.h"
#include "disk_reader.h"
#include "duoframe/disk_image.h"
#include "duoframe/display.h"
#include "duoframe/ifli_file_formats.h"
#include "duoframe/output_formats.h"
#include "duoframe/packed_executable.h"
#include "window_fixture.h"

namespace {

using duoframe::IfliFileFormat;

// Returns the whole file unchanged; binary mode prevents line-end translation. A file that cannot
// be opened gives an empty vector, so a missing export shows up as a failed comparison with the
// expected bytes.
std::vector<std::uint8_t> FileBytes(const QString& path) {
  std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
  // Stream buffer iterators keep whitespace bytes, which formatted reading would skip.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any file already at the path. The stream closes on return, so the bytes are written out
// before a window opens the file.
void WriteFileBytes(const QString& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Looks the action up by name, then gives it back only if it is a direct entry of the export menu,
// otherwise null. Callers trigger the result unchecked, so the name must belong to that menu.
QAction* Item(WindowParts& form, const QString& name) {
  QAction* item = Part<QAction>(form.window, qPrintable(name));
  return form.exportMenu->actions().contains(item) ? item : nullptr;
}

}  // namespace

// Each test drives a ScriptedWindow: it queues a path in answers for the file dialog, triggers a
// menu item, then reads back the names offered, the errors and the replace questions. Expected
// bytes come from calling the library's encoders on the document's own image. The temporary folder
// is shared by all tests and data rows, so files from an earlier one may still be there.
class ExportTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QDir dir() const { return QDir(folder_.path()); }

  // A window with a picture loaded and converted.
  void LoadAndConvert(ScriptedWindow& window) {
    // The names the later tests expect derive from this one: "sunset.bmp" leads to "sunset.gun",
    // "sunset-packed.prg" and "SUNSET" on the disk.
    window.Open(WriteBmp(dir(), "sunset.bmp", {320, 200}, 90));
    window.parts.convertButton->click();
    // Checked straight after the click, so this relies on the default mode converting before
    // click() returns. A failure here leaves only this helper; the calling test carries on.
    QVERIFY(window.parts.document->HasConversion());
  }

 private slots:
  // Qt Test runs this before every test and data row, so settings remembered from an earlier
  // window, such as Convert Automatically, cannot change the next result.
  void init() { ForgetRememberedSettings(); }

  void WaitsForAConversion() {
    ScriptedWindow window;
    QVERIFY(!window.parts.exportMenu->menuAction()->isEnabled());
    // With an answer waiting, an export that wrongly went ahead would write x.gun and be caught
    // below.
    window.answers.push_back(dir().filePath("x.gun"));
    // Triggers the item directly, so a disabled menu alone is not enough: the command itself must
    // do nothing.
    Item(window.parts, "exportGunpaintAction")->trigger();
    QVERIFY(window.offeredNames.isEmpty());
    QVERIFY(!QFile::exists(dir().filePath("x.gun")));
    // Drops the unused answer so that it is not still queued when the picture is opened.
    window.answers.clear();
    LoadAndConvert(window);
    QVERIFY(window.parts.exportMenu->menuAction()->isEnabled());
  }

  void EditorFormsHoldTheConvertedPicture_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("format");
    QTest::newRow("Gunpaint") << "exportGunpaintAction" << ".gun"
                              << static_cast<int>(IfliFileFormat::kGunpaint);
    QTest::newRow("Funpaint II") << "exportFunpaintAction" << ".fp2"
                                 << static_cast<int>(IfliFileFormat::kFunpaint);
    QTest::newRow("Pixel Perfect") << "exportPixelPerfectAction" << ".pp"
                                   << static_cast<int>(IfliFileFormat::kPixelPerfect);
  }
  void EditorFormsHoldTheConvertedPicture() {
    QFETCH(QString, item);
    QFETCH(QString, extension);
    QFETCH(int, format);
    ScriptedWindow window;
    LoadAndConvert(window);
    const QString path = dir().filePath("out" + extension);
    // The first export must find no file at the path, or the check for no replace question would
    // fail.
    QFile::remove(path);
    window.answers.push_back(path);
    Item(window.parts, item)->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath("sunset" + extension));
    QVERIFY(window.errors.isEmpty());
    // The format travels through the data table as an int and is cast back here.
    QVERIFY(FileBytes(path) == duoframe::EncodeIfliFile(static_cast<IfliFileFormat>(format),
                                                        window.parts.document->IfliImage()));
    QCOMPARE(window.parts.statusPanels[1]->text(), "Saved " + path);
    // As the saves do, it asks before replacing a file.
    QVERIFY(window.replaceQuestions.isEmpty());
    window.answers.push_back(path);
    // The second export to the same path must ask exactly once, naming that path.
    Item(window.parts, item)->trigger();
    QCOMPARE(window.replaceQuestions, QStringList{path});
  }

  void PackedProgramShowsTheConvertedPicture() {
    ScriptedWindow window;
    LoadAndConvert(window);
    const QString path = dir().filePath("packed.prg");
    window.answers.push_back(path);
    Item(window.parts, "exportPackedProgramAction")->trigger();
    // Not the plain program's name.
    QCOMPARE(window.offeredNames.last(), dir().filePath("sunset-packed.prg"));
    QVERIFY(window.errors.isEmpty());
    QVERIFY(FileBytes(path) == duoframe::EncodePackedExecutable(window.parts.document->IfliImage()));
  }

  void DiskHoldsTheProgram_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("plain") << "exportDiskImageAction"
                           << static_cast<int>(duoframe::OutputFormat::kDiskImage) << "sunset.d64";
    QTest::newRow("packed") << "exportPackedDiskImageAction"
                            << static_cast<int>(duoframe::OutputFormat::kPackedDiskImage)
                            << "sunset-packed.d64";
  }
  void DiskHoldsTheProgram() {
    QFETCH(QString, item);
    QFETCH(int, format);
    QFETCH(QString, proposed);
    ScriptedWindow window;
    LoadAndConvert(window);
    // Deliberately unlike the picture's name: the checks below expect the disk to be named after
    // the folder and its file after the picture, so "Summer Pictures" must appear in neither.
    const QString path = dir().filePath("Summer Pictures.d64");
    // Both data rows save to this path, so the second would otherwise meet the first row's disk.
    QFile::remove(path);
    window.answers.push_back(path);
    Item(window.parts, item)->trigger();
    QCOMPARE(window.offeredNames.last(), dir().filePath(proposed));
    QVERIFY(window.errors.isEmpty());
    duoframe::DiskContents contents;
    std::string error;
    QVERIFY2(duoframe::ReadDiskImage(FileBytes(path), contents, error), error.c_str());
    // Named as the converter names a disk of this picture.
    QCOMPARE(contents.name, duoframe::DiskName(dir().dirName().toStdString(), "DUOFRAME"));
    // Must come before files[0] is read: a failed comparison ends the test, so the index is always
    // in range.
    QCOMPARE(contents.files.size(), std::size_t{1});
    QCOMPARE(contents.files[0].name, std::string("SUNSET"));
    QVERIFY(contents.files[0].bytes ==
            duoframe::ProgramFileFor(static_cast<duoframe::OutputFormat>(format),
                                     window.parts.document->IfliImage()));
  }

  void AnIfliFileOpensAsItIs() {
    ScriptedWindow source;
    LoadAndConvert(source);
    // A copy, so the later comparisons do not depend on the source window's document.
    const duoframe::IfliImageBytes image = source.parts.document->IfliImage();
    const QString path = dir().filePath("edited.gun");
    WriteFileBytes(path, duoframe::EncodeIfliFile(IfliFileFormat::kGunpaint, image));

    ScriptedWindow window;
    // Switched on before opening, so a file treated as an ordinary picture would be converted
    // again and the checks below would notice.
    window.parts.convertAutomaticallyAction->setChecked(true);
    window.Open(path);
    QVERIFY(window.errors.isEmpty());
    // A reference, so the checks after each later step see the document's current state.
    const duoframe::ConversionDocument& document = *window.parts.document;
    QVERIFY(document.HasPicture());
    QVERIFY(document.HasConversion());
    QVERIFY(document.IfliImage() == image);
    // On the heap because each picture holds 320 x 200 = 64,000 pixels.
    auto frameA = std::make_unique<duoframe::Picture>();
    auto frameB = std::make_unique<duoframe::Picture>();
    auto blend = std::make_unique<duoframe::Picture>();
    duoframe::RenderC64Frames(image, duoframe::kStandardPalette, *frameA, *frameB);
    duoframe::BlendFrames(*frameA, *frameB, *blend);
    QVERIFY(*document.previewBitmap == *blend);
    // The source side must hold the blend too, since that is what a later conversion starts from.
    QVERIFY(*document.sourceBitmap == *blend);
    QCOMPARE(window.parts.statusPanels[1]->text(),
             "An IFLI picture, shown as a C64 shows it, not converted");
    QCOMPARE(window.parts.previewCaption->text(), "As a PAL C64 Shows It of edited.gun");
    // Convert Automatically does not convert it again.
    QCoreApplication::processEvents();
    // The events just processed would have started any pending automatic conversion. One still
    // running shows here, a finished one in the image or the as-loaded flag below.
    QVERIFY(!document.IsConverting());
    QVERIFY(document.IfliImage() == image);
    QVERIFY(document.IsIfliPictureAsLoaded());

    // Saved in another form, the bytes are carried over, under its own name.
    const QString raw = dir().filePath("edited.ifli");
    window.answers.push_back(raw);
    window.parts.saveRawAction->trigger();
    QCOMPARE(window.offeredNames.last(), raw);
    // The raw form is the image's bytes alone, with nothing added before or after.
    QVERIFY(FileBytes(raw) == std::vector<std::uint8_t>(image.begin(), image.end()));

    // A changed setting converts what it shows.
    window.parts.nearestColorButton->click();
    // Convert Automatically is still on, so running the pending events converts without a click on
    // Convert.
    QCoreApplication::processEvents();
    QVERIFY(!document.IsIfliPictureAsLoaded());
    QCOMPARE(document.ConvertedSettings().mode, duoframe::ConversionMode::kNearestColor);
  }

  void ABadIfliFileChangesNothing() {
    ScriptedWindow window;
    const QString path = dir().filePath("short.fp2");
    // Three bytes are too few to hold the signature, so the file is refused.
    WriteFileBytes(path, {0xF0, 0x3F, 'X'});
    window.Open(path);
    // Comparing the whole list also proves that the failure is reported only once.
    QCOMPARE(window.errors,
             QStringList{"Cannot read " + path + ": not a Funpaint II file: its signature is missing."});
    // The window began empty, so this shows that the failed load left no half-set picture behind.
    QVERIFY(!window.parts.document->HasPicture());
    QVERIFY(!window.parts.document->HasConversion());
  }
};

QTEST_MAIN(ExportTest)
#include "ui_export_test.moc"
