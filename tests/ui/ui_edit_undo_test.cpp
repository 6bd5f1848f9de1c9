// The edit mode's Undo reaches far back: more than two hundred paints and a
// setting change among them are all taken back, in order, and brought back.
#include "duoframe/edit.h"
#include "edit_view.h"
#include "window_fixture.h"

class EditUndoTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;

 private slots:
  void init() { ForgetRememberedSettings(); }

  void UndoesTwoHundredFiftyStepsAndRedoesThem() {
    ScriptedWindow scripted;
    WindowParts& form = scripted.parts;
    duoframe::MainWindow* window = &scripted.window;
    window->resize(1000, 760);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->OpenFile(WriteBmp(QDir(folder_.path()), "far.bmp", {320, 200}, 90));
    form.convertButton->click();
    const duoframe::IfliImageBytes converted = form.document->IfliImage();
    Part<QAction>(*window, "editModeAction")->trigger();
    auto* canvas = Part<QWidget>(*window, "editCanvas");
    Only<duoframe::EditView>(*window)->SetZoom(2);

    // Each click a pixel of its own in a colour of its own; half way, a
    // setting changes.
    constexpr int kClicks = 250;
    for (int i = 0; i < kClicks; ++i) {
      if (i == kClicks / 2) form.nearestColorButton->click();
      const int x = 40 + (i % 125) * 2, y = 20 + (i / 125) * 40;
      Part<QAction>(*window, qPrintable(QStringLiteral("color%1").arg(1 + i % 15)))->trigger();
      QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(2 * x + 1, 2 * y + 1));
      QCOMPARE(duoframe::PixelColorAt(form.document->IfliImage(), x, y), 1 + i % 15);
    }
    const duoframe::IfliImageBytes painted = form.document->IfliImage();
    for (int i = 0; i <= kClicks; ++i) QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(form.document->IfliImage() == converted);
    QVERIFY(form.floydSteinbergButton->isChecked());
    for (int i = 0; i <= kClicks; ++i) QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(form.document->IfliImage() == painted);
    QVERIFY(form.nearestColorButton->isChecked());
  }
};

QTEST_MAIN(EditUndoTest)
#include "ui_edit_undo_test.moc"
