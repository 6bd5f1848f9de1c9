// The Picture menu: framing, proportions and crop position re-frame the
// loaded picture at once, from memory; and the desktop program writes the
// same bytes as the command-line converter for the same file and settings.

#include <QtTest>
#include <QtWidgets>

#include <memory>

#include "duoframe/framing.h"
#include "duoframe/picture_reader.h"
#include "picture_writer.h"
#include "window_fixture.h"

namespace {

// Ends the whole run through qFatal when the name is unknown, so callers can chain trigger() or
// isChecked() without a null check.
QAction* Item(const WindowParts& form, const char* name) {
  auto* action = form.pictureMenu->findChild<QAction*>(QString::fromLatin1(name));
  if (action == nullptr) qFatal("no menu item %s", name);
  return action;
}

QMenu* CropMenu(const WindowParts& form) {
  return form.pictureMenu->findChild<QMenu*>(QStringLiteral("cropPositionMenu"));
}

// A 600x300 photo-like picture as PNG.
QString WritePhoto(const QDir& folder, const QString& name) {
  // Row by row, one 0xRRGGBB value per pixel: red rises to 255 across the width, green down the
  // height, and blue is a fine pattern of 0 to 63. The last pixel, x 599 and y 299, is 0xFFFF3C.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 600; ++x)
      pixels.push_back(static_cast<std::uint32_t>((x * 255 / 599) << 16 | (y * 255 / 299) << 8 |
                                                  ((x ^ y) & 0x3F)));
  const QString path = folder.filePath(name);
  duoframe::test::WriteFile(
      path.toStdString(),
      duoframe::test::EncodeTestPicture(duoframe::test::RgbPicture(600, 300, pixels), ".png"));
  return path;
}

// Frames the file through the library alone, without a window, to give the picture the window must
// match. A failed load ends the run with qFatal, since QVERIFY's bare return does not fit a
// function with a result.
duoframe::Picture Expected(const QString& path, const duoframe::FramingSettings& settings) {
  duoframe::SourcePicture source;
  std::string error;
  if (!duoframe::LoadSourcePicture(path.toStdString(), {}, source, error))
    qFatal("%s", error.c_str());
  duoframe::Picture picture;
  duoframe::FramePicture(source, settings, picture);
  return picture;
}

// A file that cannot be opened reads as empty, just like an empty one, so a caller comparing two
// files must also check the size.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class PictureMenuTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  // The tests share this folder, so each gives its photo a name of its own.
  QDir dir() const { return QDir(folder_.path()); }

 private slots:
  void init() { ForgetRememberedSettings(); }

  void ChoicesReframeTheLoadedPictureWithoutReadingItAgain() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    // Watching starts before the load, so that the load's own signal is counted too.
    QSignalSpy changed(form.document, &duoframe::ConversionDocument::PictureChanged);
    const QString path = WritePhoto(dir(), "photo.png");
    window.Open(path);
    QVERIFY(window.errors.isEmpty());
    QCOMPARE(changed.count(), 1);
    QVERIFY(*form.document->sourceBitmap == Expected(path, {}));
    QVERIFY(form.statusPanels[1]->text().startsWith("600x300: top-left 320x200 used"));
    const duoframe::Picture topLeft = *form.document->sourceBitmap;
    // The copy is for Expected, which reads a file on each call; the window has to manage without
    // the original.
    const QString copy = dir().filePath("copy.png");
    QVERIFY(QFile::copy(path, copy));
    QVERIFY(QFile::remove(path));  // re-framing must not need the file

    QVERIFY(!CropMenu(form)->isEnabled());
    Item(form, "FramingFill")->trigger();
    QVERIFY(CropMenu(form)->isEnabled());
    Item(form, "AspectNtsc")->trigger();
    Item(form, "CropTop")->trigger();
    QVERIFY(window.errors.isEmpty());
    // One signal for the load and one for each of the three choices.
    QCOMPARE(changed.count(), 4);
    // The last two numbers are the crop position in percent, across and then down: 50 stays
    // centred, 0 is the top.
    const duoframe::FramingSettings fill{duoframe::Framing::kFill, duoframe::PixelAspect::kNtsc, 50,
                                         0};
    QVERIFY(*form.document->sourceBitmap == Expected(copy, fill));
    QVERIFY(form.statusPanels[1]->text().isEmpty());
    QCOMPARE(form.statusPanels[0]->text(), "Loaded " + path);

    // Only the framing changes here: the NTSC proportions and the top crop carry over, though the
    // crop menu is disabled again.
    Item(form, "FramingFit")->trigger();
    QVERIFY(*form.document->sourceBitmap ==
            Expected(copy, {duoframe::Framing::kFit, duoframe::PixelAspect::kNtsc, 50, 0}));
    QVERIFY(!CropMenu(form)->isEnabled());
    Item(form, "FramingTopLeft")->trigger();
    // Equal to the first picture although NTSC and the top crop are still chosen: this framing
    // gives the same result with them.
    QVERIFY(*form.document->sourceBitmap == topLeft);
    QVERIFY(!form.document->HasConversion());  // re-framing does not convert
  }

  void ChoicesBeforeALoadAreKeptForIt() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    Item(form, "FramingStretch")->trigger();
    Item(form, "AspectSquare")->trigger();
    QVERIFY(!form.document->HasPicture());
    QVERIFY(Item(form, "FramingStretch")->isChecked());
    const QString path = WritePhoto(dir(), "later.png");
    window.Open(path);
    QVERIFY(*form.document->sourceBitmap ==
            Expected(path, {duoframe::Framing::kStretch, duoframe::PixelAspect::kSquare}));
  }

  // Each case makes the same choices twice, by menu items in a fresh window and by options to the
  // converter, then compares the two programs byte for byte.
  void DesktopAndConverterWriteTheSameBytes() {
    const QString photo = WritePhoto(dir(), "same.png");
    struct Case {
      const char* framing;
      const char* aspect;
      const char* crop;
      QStringList options;
    };
    // The first case passes no options, so it also holds the converter's defaults to these menu
    // choices.
    const Case cases[] = {
        {"FramingTopLeft", "AspectPal", "CropCentre", {}},
        {"FramingFill", "AspectPal", "CropBottom", {"--frame", "fill", "--crop-at", "50%,100%"}},
        {"FramingFit", "AspectNtsc", "CropCentre", {"--frame", "fit", "--aspect", "ntsc"}},
    };
    for (const Case& c : cases) {
      ScriptedWindow window;
      WindowParts& form = window.parts;
      // All three choices are made in every case, because init() runs once per test function and
      // not between the cases.
      Item(form, c.framing)->trigger();
      Item(form, c.aspect)->trigger();
      Item(form, c.crop)->trigger();
      window.Open(photo);
      // The save below follows without waiting, so it relies on the conversion being done when the
      // click returns.
      form.convertButton->click();
      // Given without an extension; the window is expected to add ".prg", the name read back
      // below.
      const QString desktop = dir().filePath("desktop");
      window.answers.push_back(desktop);
      form.saveProgramAction->trigger();
      QVERIFY(window.errors.isEmpty());

      const QString converted = dir().filePath("converted.prg");
      QProcess convert;
      // The options are copied because the table is const and << appends in place. No shell is
      // involved, so the paths need no quoting.
      convert.start(QStringLiteral(DUOFRAME_CONVERT), QStringList(c.options)
                                                          << "-q"
                                                          << "-o" << converted << photo);
      QVERIFY(convert.waitForFinished(60000));
      QCOMPARE(convert.exitCode(), 0);
      const QByteArray bytes = ReadBytes(converted);
      // Checked before the comparison, as two unreadable files would both be empty and so compare
      // equal.
      QCOMPARE(bytes.size(), 34561);
      QVERIFY2(ReadBytes(desktop + ".prg") == bytes, c.framing);
    }
  }
};

QTEST_MAIN(PictureMenuTest)
#include "ui_picture_menu_test.moc"
