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

// QImage equality also depends on the pixel format, so the pixmap's image is brought to RGB32
// before it is compared.
QImage Shown(const QLabel* box) {
  return box->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// Loads a colourful picture straight into the window and converts it.
void LoadAndConvert(WindowParts& form, int blue) {
  // A picture holds 64000 pixels, so it is kept off the stack.
  auto picture = std::make_unique<duoframe::Picture>();
  for (int y = 0; y < 200; ++y) {
    // Red runs from 0 to 255 (319 * 4 / 5 = 255) and green from 40 to 239; blue wraps at 256, and
    // another `blue` gives a different picture.
    for (int x = 0; x < 320; ++x)
      (*picture)[y * 320 + x] = duoframe::MakePixel(x * 4 / 5, y + 40, (x + y + blue) % 256);
  }
  form.document->UsePicture(*picture);
  // Callers read the preview right afterwards, so they rely on the conversion being done when the
  // click returns.
  form.convertButton->click();
}

// Builds the expected picture from the converted data, not from the window: both frames are
// rendered and blended. It matches only while the window uses the standard palette.
QImage WhatTheC64Shows(const WindowParts& form) {
  auto a = std::make_unique<duoframe::Picture>(), b = std::make_unique<duoframe::Picture>();
  auto blend = std::make_unique<duoframe::Picture>();
  duoframe::RenderC64Frames(form.document->IfliImage(), duoframe::kStandardPalette, *a, *b);
  duoframe::BlendFrames(*a, *b, *blend);
  return duoframe::PictureImage(*blend);
}

}  // namespace

class ViewMenuTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test, so a view choice remembered by one cannot change the starting state of
  // the next.
  void init() { ForgetRememberedSettings(); }

  void MenuOffersTwoExclusivePreviewsAndZoom() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    duoframe::PreviewChoice& view = *form.previews;
    const QList<QAction*> bar = form.menuBar->actions();
    // Counted from the end, so menus added further left do not disturb the check.
    QCOMPARE(bar[bar.size() - 3]->menu(), form.viewMenu);
    QCOMPARE(bar.back(), form.aboutAction);
    const QList<QAction*> items = form.viewMenu->actions();
    QCOMPARE(items.size(), 8);
    QCOMPARE(items[0], form.convertAutomaticallyAction);
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[2], view.simpleBlendAction);
    QCOMPARE(items[3], view.asC64ShowsAction);
    QVERIFY(items[4]->isSeparator());
    QCOMPARE(items[5], view.compareAction);
    QCOMPARE(items[6], view.palProportionsAction);
    QCOMPARE(items[7], view.zoomAction);
    QCOMPARE(view.simpleBlendAction->text().remove('&'), "Simple Blend");
    QCOMPARE(view.asC64ShowsAction->text().remove('&'), "As a PAL C64 Shows It");
    QVERIFY(view.simpleBlendAction->isChecked());
    QVERIFY(!view.asC64ShowsAction->isChecked());
    view.asC64ShowsAction->trigger();
    QVERIFY(!view.simpleBlendAction->isChecked());
    view.asC64ShowsAction->trigger();  // exclusive: stays chosen
    QVERIFY(view.asC64ShowsAction->isChecked());
  }

  void ChoiceRedrawsThePreviewAtOnce() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    duoframe::PreviewChoice& view = *form.previews;
    view.asC64ShowsAction->trigger();
    QVERIFY(form.previewView->pixmap().isNull());  // nothing converted yet

    LoadAndConvert(form, 0);
    const QImage c64 = WhatTheC64Shows(form);
    QCOMPARE(Shown(form.previewView), c64);
    view.simpleBlendAction->trigger();
    const QImage planned = duoframe::PictureImage(*form.document->previewBitmap);
    QCOMPARE(Shown(form.previewView), planned);
    // Were the two pictures equal, the comparisons around this would pass even if the choice did
    // nothing.
    QVERIFY(planned != c64);  // the FLI-bug columns and the top rows differ at least
    view.asC64ShowsAction->trigger();
    QCOMPARE(Shown(form.previewView), c64);

    LoadAndConvert(form, 90);  // a new conversion keeps the choice
    QCOMPARE(Shown(form.previewView), WhatTheC64Shows(form));
    QVERIFY(window.errors.isEmpty());
  }

  void ZoomEnlargesWithoutSmoothingAndFollowsConversions() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    duoframe::ZoomWindow& zoom = *form.previews->zoom;
    LoadAndConvert(form, 0);
    QVERIFY(!zoom.isVisible());
    form.previews->zoomAction->trigger();
    QVERIFY(zoom.isVisible());
    QVERIFY(zoom.isWindow());

    // Simple Blend is still chosen here, so the zoom has to show the planned preview.
    const QImage preview = duoframe::PictureImage(*form.document->previewBitmap);
    for (int index = 0; index < 3; ++index) {
      zoom.factorChoice->setCurrentIndex(index);
      // Entries 0, 1 and 2 stand for factors 2, 3 and 4.
      const int factor = index + 2;
      QCOMPARE(zoom.Factor(), factor);
      const QImage zoomed = zoom.Zoomed().convertToFormat(QImage::Format_RGB32);
      QCOMPARE(zoomed.size(), QSize(320 * factor, 200 * factor));
      // Steps of 7 and 5 share no divisor with the factors, so the samples fall on every position
      // inside an enlarged pixel, edges included, where smoothing would show. At factor 4, x = 5
      // must equal preview column 1.
      for (int y = 0; y < zoomed.height(); y += 7) {
        for (int x = 0; x < zoomed.width(); x += 5) {
          QCOMPARE(zoomed.pixel(x, y), preview.pixel(x / factor, y / factor));
        }
      }
      QCOMPARE(zoom.zoomedView->pixmap().size(), zoomed.size());
    }
    zoom.palProportions->setChecked(true);                  // PAL proportions: narrower pixels
    // The loop left the factor at 4. Only the width shrinks: 1280 x 0.9365 = 1198.72, rounded to
    // 1199.
    QCOMPARE(zoom.Zoomed().size(), QSize(1199, 800));  // 4 x 320 x 0.9365

    zoom.factorChoice->setCurrentIndex(3);  // Fit
    zoom.palProportions->setChecked(false);
    zoom.resize(1100, 800);
    // Lets the resize reach the layout before the viewport is measured.
    QCoreApplication::processEvents();
    const QSize area = zoom.scrollArea->viewport()->size();
    // Fit takes the largest whole factor at which both sides fit, but at least 1: a viewport of
    // 1080 x 740 gives min(3, 3) = 3.
    QCOMPARE(zoom.Factor(), std::max(1, std::min(area.width() / 320, area.height() / 200)));

    // The window follows the choice and every conversion.
    form.previews->asC64ShowsAction->trigger();
    // Scaling down without smoothing picks one pixel from each enlarged block, which recovers the
    // 320x200 picture exactly. This needs the PAL proportions switched off, as done above.
    QCOMPARE(zoom.Zoomed().scaled(320, 200).convertToFormat(QImage::Format_RGB32),
             WhatTheC64Shows(form));
    LoadAndConvert(form, 90);
    QCOMPARE(zoom.Zoomed().scaled(320, 200).convertToFormat(QImage::Format_RGB32),
             WhatTheC64Shows(form));
  }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(ViewMenuTest)
#include "ui_view_menu_test.moc"
