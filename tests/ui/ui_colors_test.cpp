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

QImage Shown(const QLabel* box) {
  return box->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// The preview a converter of its own makes of the document's picture with
// `settings`.
std::unique_ptr<duoframe::Picture> PreviewFor(const duoframe::TForm1& form,
                                              const duoframe::ConvertSettings& settings) {
  duoframe::Converter converter(1);
  auto result = std::make_unique<duoframe::ConversionResult>();
  converter.Convert(*form.Document->SourceBitmap, settings, *result);
  return std::make_unique<duoframe::Picture>(result->preview);
}

QString WriteText(const QDir& dir, const QString& name, const QByteArray& text) {
  QFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) qFatal("cannot write");
  return file.fileName();
}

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
      ScriptedWindow window;
      duoframe::TForm1& form = window.form;
      duoframe::PaletteMenu& menu = *form.Palettes;
      const QList<QAction*> bar = form.MainMenu1->actions();
      QCOMPARE(bar[bar.indexOf(form.View1->menuAction()) - 1]->menu(), menu.Palette1);
      QVERIFY(menu.BuiltIn[0]->isChecked());
      QCOMPARE(form.CurrentSettings().palette, duoframe::kStandardPalette);
      QCOMPARE(menu.BuiltIn[1]->text().remove('&'), QStringLiteral("Colodore"));

      window.Open(WriteBmp(dir(), QStringLiteral("pic.bmp"), QSize(320, 200), 90));
      form.ConvertAutomatically1->trigger();
      QTRY_VERIFY(form.Document->HasConversion());
      QCOMPARE(*form.Document->PreviewBitmap, *PreviewFor(form, form.CurrentSettings()));
      const duoframe::Picture standard = *form.Document->PreviewBitmap;
      menu.BuiltIn[1]->trigger();
      QVERIFY(menu.BuiltIn[1]->isChecked() && !menu.BuiltIn[0]->isChecked());
      QCOMPARE(form.CurrentSettings().palette, colodore);
      QTRY_COMPARE(form.Document->ConvertedSettings().palette, colodore);
      QCOMPARE(*form.Document->PreviewBitmap, *PreviewFor(form, form.CurrentSettings()));
      QVERIFY(*form.Document->PreviewBitmap != standard);

      // What the C64 shows is drawn in the palette too.
      form.Previews->PreviewAsC64Shows1->trigger();
      auto a = std::make_unique<duoframe::Picture>(), b = std::make_unique<duoframe::Picture>();
      auto blend = std::make_unique<duoframe::Picture>();
      duoframe::RenderC64Frames(form.Document->IfliImage(), colodore, *a, *b);
      duoframe::BlendFrames(*a, *b, *blend);
      QCOMPARE(Shown(form.Image2), duoframe::PictureImage(*blend));

      // An IFLI picture opened now is shown in the palette.
      const duoframe::IfliImageBytes image = form.Document->IfliImage();
      const QByteArray bytes(reinterpret_cast<const char*>(image.data()),
                             static_cast<qsizetype>(image.size()));
      window.Open(WriteText(dir(), QStringLiteral("pic.ifli"), bytes));
      QVERIFY(form.Document->IsIfliPictureAsLoaded());
      QCOMPARE(*form.Document->PreviewBitmap, *blend);
      QVERIFY(window.errors.isEmpty());
    }
    duoframe::TForm1 again;
    QVERIFY(again.Palettes->BuiltIn[1]->isChecked());
    QCOMPARE(again.CurrentSettings().palette, colodore);
  }

  void PaletteFilesLoadOrAreRefusedChangingNothing() {
    duoframe::Palette mine = duoframe::kStandardPalette;
    mine[2] = 0xC01020;
    const QString good = WriteText(dir(), QStringLiteral("mine.vpl"), Vpl(mine));
    const QString bad = WriteText(dir(), QStringLiteral("bad.vpl"), "# x\n00 00 00\nFF FF\n");
    {
      ScriptedWindow window;
      duoframe::PaletteMenu& menu = *window.form.Palettes;
      QVERIFY(!menu.PaletteFile1->isVisible());
      window.answers.push_back(good);
      menu.LoadPaletteFile1->trigger();
      QCOMPARE(window.offeredNames.size(), 1);
      QCOMPARE(window.form.CurrentSettings().palette, mine);
      QVERIFY(menu.PaletteFile1->isVisible() && menu.PaletteFile1->isChecked());
      QCOMPARE(menu.PaletteFile1->text(), QStringLiteral("mine.vpl"));

      menu.BuiltIn[2]->trigger();  // pepto
      window.answers.push_back(bad);
      menu.LoadPaletteFile1->trigger();
      QCOMPARE(window.errors,
               QStringList{bad + QStringLiteral(":3: expected three hexadecimal values.")});
      QVERIFY(menu.BuiltIn[2]->isChecked());
      QCOMPARE(window.form.CurrentSettings().palette, *duoframe::FindBuiltInPalette("pepto"));
      menu.PaletteFile1->trigger();  // the file loaded before, again
      QCOMPARE(window.form.CurrentSettings().palette, mine);
    }
    {
      duoframe::TForm1 form;  // remembered
      QVERIFY(form.Palettes->PaletteFile1->isChecked());
      QCOMPARE(form.CurrentSettings().palette, mine);
    }
    QVERIFY(QFile::remove(good));
    duoframe::TForm1 form;  // the file is gone: the default
    QVERIFY(form.Palettes->BuiltIn[0]->isChecked());
    QCOMPARE(form.CurrentSettings().palette, duoframe::kStandardPalette);
  }

  void AdjustColorsShowsAtOnceConvertsAndResets() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    duoframe::AdjustColorsDialog& dialog = *form.Adjustments;
    QVERIFY(form.Picture1->actions().contains(dialog.AdjustColors1));
    QVERIFY(!dialog.isVisible());
    dialog.AdjustColors1->trigger();
    QVERIFY(dialog.isVisible());
    QVERIFY(form.CurrentSettings().adjustments.IsNeutral());

    window.Open(WriteBmp(dir(), QStringLiteral("pic.bmp"), QSize(320, 200), 90));
    form.ConvertAutomatically1->trigger();
    dialog.TrackBar3->setValue(-100);  // saturation: grey
    QCOMPARE(form.CurrentSettings().adjustments.saturation, -100);
    const QImage grey = Shown(form.Image1);
    for (int x = 30; x < 320; x += 37) {
      const QRgb p = grey.pixel(x, 100);
      QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    }
    // The conversion is of the grey picture.
    QTRY_COMPARE(form.Document->ConvertedSettings().adjustments.saturation, -100);
    QCOMPARE(*form.Document->PreviewBitmap, *PreviewFor(form, form.CurrentSettings()));
    QVERIFY(*form.Document->PreviewBitmap != *PreviewFor(form, duoframe::ConvertSettings{}));

    dialog.TrackBar4->setValue(dialog.TrackBar4->maximum());
    QCOMPARE(form.CurrentSettings().adjustments.gamma, 5.0);
    QCOMPARE(dialog.Values[3]->text(), QStringLiteral("5.00"));
    dialog.Button1->click();  // Reset
    QVERIFY(form.CurrentSettings().adjustments.IsNeutral());
    QCOMPARE(Shown(form.Image1), duoframe::PictureImage(*form.Document->SourceBitmap));
    QVERIFY(window.errors.isEmpty());
  }
};

QTEST_MAIN(ColorsTest)
#include "ui_colors_test.moc"
