// The View menu: the choice between the preview as planned and what a PAL C64
// shows, and the zoom window that follows it.

#include <memory>

#include <QtTest>
#include <QtWidgets>

#include "duoframe/display.h"
#include "picture_image.h"
#include "preview_choice.h"
#include "window_fixture.h"
#include "zoom_window.h"

namespace {

QImage Shown(const QLabel* box) {
  return box->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// Loads a colourful picture straight into the window and converts it.
void LoadAndConvert(duoframe::TForm1& form, int blue) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      (*form.Document->SourceBitmap)[y * 320 + x] =
          duoframe::MakePixel(x * 4 / 5, y + 40, (x + y + blue) % 256);
    }
  }
  form.Document->ImageLoaded = 1;
  form.Button1->click();
}

QImage WhatTheC64Shows(const duoframe::TForm1& form) {
  auto a = std::make_unique<duoframe::Picture>(), b = std::make_unique<duoframe::Picture>();
  auto blend = std::make_unique<duoframe::Picture>();
  duoframe::RenderC64Frames(form.Document->IfliImage(), duoframe::kStandardPalette, *a, *b);
  duoframe::BlendFrames(*a, *b, *blend);
  return duoframe::PictureImage(*blend);
}

}  // namespace

class ViewMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ForgetRememberedSettings(); }

  void MenuOffersTwoExclusivePreviewsAndZoom() {
    duoframe::TForm1 form;
    duoframe::PreviewChoice& view = *form.Previews;
    const QList<QAction*> bar = form.MainMenu1->actions();
    QCOMPARE(bar[bar.size() - 2]->menu(), form.View1);
    QCOMPARE(bar.back(), form.About1);
    const QList<QAction*> items = form.View1->actions();
    QCOMPARE(items.size(), 8);
    QCOMPARE(items[0], form.ConvertAutomatically1);
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[2], view.PreviewSimpleBlend1);
    QCOMPARE(items[3], view.PreviewAsC64Shows1);
    QVERIFY(items[4]->isSeparator());
    QCOMPARE(items[5], view.Compare1);
    QCOMPARE(items[6], view.PalProportions1);
    QCOMPARE(items[7], view.Zoom1);
    QCOMPARE(view.PreviewSimpleBlend1->text().remove('&'), "Simple Blend");
    QCOMPARE(view.PreviewAsC64Shows1->text().remove('&'), "As a PAL C64 Shows It");
    QVERIFY(view.PreviewSimpleBlend1->isChecked());
    QVERIFY(!view.PreviewAsC64Shows1->isChecked());
    view.PreviewAsC64Shows1->trigger();
    QVERIFY(!view.PreviewSimpleBlend1->isChecked());
    view.PreviewAsC64Shows1->trigger();  // exclusive: stays chosen
    QVERIFY(view.PreviewAsC64Shows1->isChecked());
  }

  void ChoiceRedrawsThePreviewAtOnce() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    duoframe::PreviewChoice& view = *form.Previews;
    view.PreviewAsC64Shows1->trigger();
    QVERIFY(form.Image2->pixmap().isNull());  // nothing converted yet

    LoadAndConvert(form, 0);
    const QImage c64 = WhatTheC64Shows(form);
    QCOMPARE(Shown(form.Image2), c64);
    view.PreviewSimpleBlend1->trigger();
    const QImage planned = duoframe::PictureImage(*form.Document->PreviewBitmap);
    QCOMPARE(Shown(form.Image2), planned);
    QVERIFY(planned != c64);  // the FLI-bug columns and the top rows differ at least
    view.PreviewAsC64Shows1->trigger();
    QCOMPARE(Shown(form.Image2), c64);

    LoadAndConvert(form, 90);  // a new conversion keeps the choice
    QCOMPARE(Shown(form.Image2), WhatTheC64Shows(form));
    QVERIFY(window.errors.isEmpty());
  }

  void ZoomEnlargesWithoutSmoothingAndFollowsConversions() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    duoframe::ZoomWindow& zoom = *form.Previews->Zoom;
    LoadAndConvert(form, 0);
    QVERIFY(!zoom.isVisible());
    form.Previews->Zoom1->trigger();
    QVERIFY(zoom.isVisible());
    QVERIFY(zoom.isWindow());

    const QImage preview = duoframe::PictureImage(*form.Document->PreviewBitmap);
    for (int index = 0; index < 3; ++index) {
      zoom.ComboBox1->setCurrentIndex(index);
      const int factor = index + 2;
      QCOMPARE(zoom.Factor(), factor);
      const QImage zoomed = zoom.Zoomed().convertToFormat(QImage::Format_RGB32);
      QCOMPARE(zoomed.size(), QSize(320 * factor, 200 * factor));
      for (int y = 0; y < zoomed.height(); y += 7) {
        for (int x = 0; x < zoomed.width(); x += 5) {
          QCOMPARE(zoomed.pixel(x, y), preview.pixel(x / factor, y / factor));
        }
      }
      QCOMPARE(zoom.Image1->pixmap().size(), zoomed.size());
    }
    zoom.CheckBox1->setChecked(true);                  // PAL proportions: narrower pixels
    QCOMPARE(zoom.Zoomed().size(), QSize(1199, 800));  // 4 x 320 x 0.9365

    zoom.ComboBox1->setCurrentIndex(3);  // Fit
    zoom.CheckBox1->setChecked(false);
    zoom.resize(1100, 800);
    QCoreApplication::processEvents();
    const QSize area = zoom.ScrollBox1->viewport()->size();
    QCOMPARE(zoom.Factor(), std::max(1, std::min(area.width() / 320, area.height() / 200)));

    // The window follows the choice and every conversion.
    form.Previews->PreviewAsC64Shows1->trigger();
    QCOMPARE(zoom.Zoomed().scaled(320, 200).convertToFormat(QImage::Format_RGB32),
             WhatTheC64Shows(form));
    LoadAndConvert(form, 90);
    QCOMPARE(zoom.Zoomed().scaled(320, 200).convertToFormat(QImage::Format_RGB32),
             WhatTheC64Shows(form));
  }
};

QTEST_MAIN(ViewMenuTest)
#include "ui_view_menu_test.moc"
