// The Palette menu and Picture > Adjust Colors...: the palette flows into
// conversions and previews and is remembered; the adjustments show at once
// in the source picture and go into conversions.

#include <QtTest>
#include <QtWidgets>

#include "adjust_colors_dialog.h"
#include "duoframe/display.h"
#include "palette_menu.h"
#include "picture_image.h"
#include "preview_choice.h"
#include "window_fixture.h"

namespace {

// Checks that the chosen palette and the colour adjustments reach what depends on them: settings,
// conversions, previews and the source view. Expected pictures are computed, not stored:
// PreviewFor converts the document's picture with a second converter, and the window's preview
// must equal it in every pixel. Shown brings a view's pixmap to RGB32, so that images are compared
// in one format. A new window starts with the settings an earlier one remembered, so init clears
// them before each test, and tests of remembering build several windows in a row.
QImage Shown(const QLabel* box) {
  return box->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// The preview a converter of its own makes of the document's picture with
// `settings`.
std::unique_ptr<duoframe::Picture> PreviewFor(const WindowParts& form,
                                              const duoframe::ConvertSettings& settings) {
  duoframe::Converter converter(1);
  auto result = std::make_unique<duoframe::ConversionResult>();
  converter.Convert(*form.document->sourceBitmap, settings, *result);
  return std::make_unique<duoframe::Picture>(result->preview);
}

QString WriteText(const QDir& dir, const QString& name, const QByteArray& text) {
  QFile file(dir.filePath(name));
  // qFatal ends the whole test program, since a missing input file would make later checks fail
  // for the wrong reason.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) qFatal("cannot write");
  // The destructor closes the file on return, so its contents are flushed before the caller opens
  // the path.
  return file.fileName();
}

// The numbers have no leading zeros: 0xC01020 gives "c0 10 20 0", and a channel of 0 gives "0",
// not "00". Red is taken without a mask, so a word must have nothing above bit 23.
QByteArray Vpl(const duoframe::Palette& palette) {
  QByteArray text("# test palette\n");
  for (duoframe::PixelWord w : palette)
    text += QByteArray::number(w >> 16, 16) + ' ' + QByteArray::number((w >> 8) & 0xFF, 16) + ' ' +
            QByteArray::number(w & 0xFF, 16) + " 0\n";
  return text;
}

}  // namespace

class ColorsTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QDir dir() const { return QDir(folder_.path()); }

 private slots:
  void init() { ForgetRememberedSettings(); }

  void PaletteMenuChoosesConvertsShowsAndRemembers() {
    const duoframe::Palette colodore = *duoframe::FindBuiltInPalette("colodore");
    {
      // The enclosing block destroys this window before the next one is built, so the second can
      // know the palette only from the remembered settings.
      ScriptedWindow window;
      WindowParts& form = window.parts;
      duoframe::PaletteMenu& menu = *form.palettes;
      const QList<QAction*> bar = form.menuBar->actions();
      // The Palette menu has to stand directly before View in the menu bar.
      QCOMPARE(bar[bar.indexOf(form.viewMenu->menuAction()) - 1]->menu(), menu.paletteMenu);
      QVERIFY(menu.builtInActions[0]->isChecked());
      QCOMPARE(form->CurrentSettings().palette, duoframe::kStandardPalette);
      QCOMPARE(menu.builtInActions[1]->text().remove('&'), QStringLiteral("Colodore"));

      window.Open(WriteBmp(dir(), QStringLiteral("pic.bmp"), QSize(320, 200), 90));
      form.convertAutomaticallyAction->trigger();
      // The automatic conversion need not be finished when the action returns. QTRY_VERIFY keeps
      // the event loop running until it is, or fails after its timeout.
      QTRY_VERIFY(form.document->HasConversion());
      QCOMPARE(*form.document->previewBitmap, *PreviewFor(form, form->CurrentSettings()));
      const duoframe::Picture standard = *form.document->previewBitmap;
      menu.builtInActions[1]->trigger();
      QVERIFY(menu.builtInActions[1]->isChecked() && !menu.builtInActions[0]->isChecked());
      QCOMPARE(form->CurrentSettings().palette, colodore);
      // HasConversion is already true from the first conversion, so it cannot tell when the second
      // is done. The palette in the converted settings can.
      QTRY_COMPARE(form.document->ConvertedSettings().palette, colodore);
      QCOMPARE(*form.document->previewBitmap, *PreviewFor(form, form->CurrentSettings()));
      // Without this, the check above would also pass if both converters ignored the palette.
      QVERIFY(*form.document->previewBitmap != standard);
      // The edit mode's colour buttons show the palette's colours.
      for (const int c : {1, 8}) {
        // The colour is read from the middle of the 16x16 icon, so a frame around the swatch would
        // not matter.
        const QImage swatch = Part<QAction>(form.window, qPrintable(QStringLiteral("color%1").arg(c)))
                                  ->icon().pixmap(16, 16).toImage();
        const duoframe::PixelWord color = colodore[c];
        QCOMPARE(swatch.pixelColor(8, 8), QColor(duoframe::RedOf(color), duoframe::GreenOf(color),
                                                 duoframe::BlueOf(color)));
      }

      // What the C64 shows is drawn in the palette too.
      form.previews->asC64ShowsAction->trigger();
      auto a = std::make_unique<duoframe::Picture>(), b = std::make_unique<duoframe::Picture>();
      auto blend = std::make_unique<duoframe::Picture>();
      // The expected view is built from the image bytes: two frames rendered in the palette, then
      // blended into one picture.
      duoframe::RenderC64Frames(form.document->IfliImage(), colodore, *a, *b);
      duoframe::BlendFrames(*a, *b, *blend);
      QCOMPARE(Shown(form.previewView), duoframe::PictureImage(*blend));

      // An IFLI picture opened now is shown in the palette.
      const duoframe::IfliImageBytes image = form.document->IfliImage();
      const QByteArray bytes(reinterpret_cast<const char*>(image.data()),
                             static_cast<qsizetype>(image.size()));
      window.Open(WriteText(dir(), QStringLiteral("pic.ifli"), bytes));
      QVERIFY(form.document->IsIfliPictureAsLoaded());
      // The file holds the image bytes alone and names no palette, so a match with the earlier
      // blend shows that the menu's choice was used.
      QCOMPARE(*form.document->previewBitmap, *blend);
      QVERIFY(window.errors.isEmpty());
    }
    duoframe::MainWindow againWindow;
    WindowParts again(againWindow);
    QVERIFY(again.palettes->builtInActions[1]->isChecked());
    QCOMPARE(again->CurrentSettings().palette, colodore);
  }

  void PaletteFilesLoadOrAreRefusedChangingNothing() {
    duoframe::Palette mine = duoframe::kStandardPalette;
    // One changed colour tells this palette from the standard one, so a fall back to the default
    // would be noticed.
    mine[2] = 0xC01020;
    const QString good = WriteText(dir(), QStringLiteral("mine.vpl"), Vpl(mine));
    const QString bad = WriteText(dir(), QStringLiteral("bad.vpl"), "# x\n00 00 00\nFF FF\n");
    {
      ScriptedWindow window;
      duoframe::PaletteMenu& menu = *window.parts.palettes;
      QVERIFY(!menu.paletteFileAction->isVisible());
      // The file dialog takes its reply from answers, so the reply has to be there before the
      // action is triggered.
      window.answers.push_back(good);
      menu.loadPaletteFileAction->trigger();
      QCOMPARE(window.offeredNames.size(), 1);
      QCOMPARE(window.window.CurrentSettings().palette, mine);
      QVERIFY(menu.paletteFileAction->isVisible() && menu.paletteFileAction->isChecked());
      QCOMPARE(menu.paletteFileAction->text(), QStringLiteral("mine.vpl"));

      // A built-in palette is chosen first so that the refusal has something to preserve: neither
      // the earlier file nor the default may come back.
      menu.builtInActions[2]->trigger();  // pepto
      window.answers.push_back(bad);
      menu.loadPaletteFileAction->trigger();
      QCOMPARE(window.errors,
               QStringList{bad + QStringLiteral(":3: expected three hexadecimal values.")});
      QVERIFY(menu.builtInActions[2]->isChecked());
      QCOMPARE(window.window.CurrentSettings().palette, *duoframe::FindBuiltInPalette("pepto"));
      // The refused file has not taken the earlier one's place: the menu entry still brings back
      // mine.vpl.
      menu.paletteFileAction->trigger();  // the file loaded before, again
      QCOMPARE(window.window.CurrentSettings().palette, mine);
    }
    {
      duoframe::MainWindow formWindow;
      WindowParts form(formWindow);  // remembered
      QVERIFY(form.palettes->paletteFileAction->isChecked());
      QCOMPARE(form->CurrentSettings().palette, mine);
    }
    // The choice depends on the file still being there: a new window cannot restore it from the
    // remembered settings alone.
    QVERIFY(QFile::remove(good));
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);  // the file is gone: the default
    QVERIFY(form.palettes->builtInActions[0]->isChecked());
    QCOMPARE(form->CurrentSettings().palette, duoframe::kStandardPalette);
  }

  void AdjustColorsShowsAtOnceConvertsAndResets() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    duoframe::AdjustColorsDialog& dialog = *form.adjustments;
    QVERIFY(form.pictureMenu->actions().contains(dialog.adjustColorsAction));
    QVERIFY(!dialog.isVisible());
    dialog.adjustColorsAction->trigger();
    QVERIFY(dialog.isVisible());
    QVERIFY(form->CurrentSettings().adjustments.IsNeutral());

    window.Open(WriteBmp(dir(), QStringLiteral("pic.bmp"), QSize(320, 200), 90));
    form.convertAutomaticallyAction->trigger();
    dialog.saturation->setValue(-100);  // saturation: grey
    QCOMPARE(form->CurrentSettings().adjustments.saturation, -100);
    const QImage grey = Shown(form.sourceView);
    // Eight columns of row 100 are sampled, 30, 67 and so on up to 289. Equal red, green and blue
    // mean grey.
    for (int x = 30; x < 320; x += 37) {
      const QRgb p = grey.pixel(x, 100);
      QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    }
    // The conversion is of the grey picture.
    QTRY_COMPARE(form.document->ConvertedSettings().adjustments.saturation, -100);
    QCOMPARE(*form.document->previewBitmap, *PreviewFor(form, form->CurrentSettings()));
    // A conversion with default settings must look different, or the check above would also pass
    // with the adjustment ignored on both sides.
    QVERIFY(*form.document->previewBitmap != *PreviewFor(form, duoframe::ConvertSettings{}));
    // Compare puts the grey source, the picture converted, in the preview's place.
    form.previews->compareAction->setChecked(true);
    QCOMPARE(Shown(form.previewView), grey);
    form.previews->compareAction->setChecked(false);

    dialog.gamma->setValue(dialog.gamma->maximum());
    QCOMPARE(form->CurrentSettings().adjustments.gamma, 5.0);
    QCOMPARE(dialog.values[3]->text(), QStringLiteral("5.00"));
    dialog.resetButton->click();  // Reset
    QVERIFY(form->CurrentSettings().adjustments.IsNeutral());
    // With neutral adjustments the view shows the document's own bitmap unchanged.
    QCOMPARE(Shown(form.sourceView), duoframe::PictureImage(*form.document->sourceBitmap));
    QVERIFY(window.errors.isEmpty());
  }
};

QTEST_MAIN(ColorsTest)
#include "ui_colors_test.moc"
