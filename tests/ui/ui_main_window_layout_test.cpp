// The main window as the user meets it: its caption and starting size;
// every control present, visible, inside the window and clear of the others,
// at the starting size and enlarged (ctest runs this at screen scales 1 and
// 2 too); enlarged, the pictures growing in whole steps and the controls in
// one row across their width; the status bar across the width; the menu with
// unique access keys; texts that fit; the focus order.

#include <QtTest>
#include <QtWidgets>

#include "status_panel.h"
#include "edit_view.h"
#include "window_fixture.h"

namespace {

// The controls a user sees and uses in the client area: not the frames and
// group boxes that hold them, nor the parts of a channel control.
QList<QWidget*> Controls(const WindowParts& form) {
  QList<QWidget*> controls;
  for (QWidget* widget : form->centralWidget()->findChildren<QWidget*>()) {
    if (qobject_cast<QGroupBox*>(widget) || widget->parentWidget() == nullptr) continue;
    if (qobject_cast<duoframe::ChannelControl*>(widget->parentWidget())) continue;
    if (widget->objectName().endsWith(QStringLiteral("Frame"))) continue;
    if (widget->isWindow()) continue;
    // The panes and the row of controls only hold the others.
    if (widget->layout() && !qobject_cast<duoframe::ChannelControl*>(widget)) continue;
    controls << widget;
  }
  return controls;
}

QRect InClient(const WindowParts& form, const QWidget* widget) {
  return QRect(widget->mapTo(form->centralWidget(), QPoint(0, 0)), widget->size());
}

// Every control visible, inside the client area and overlapping no other.
void CheckControls(const WindowParts& form) {
  const QList<QWidget*> controls = Controls(form);
  QVERIFY(controls.size() >= 14);
  const QRect client = form->centralWidget()->rect();
  for (int i = 0; i < controls.size(); ++i) {
    const QWidget* control = controls[i];
    if (control == form.progressBar) continue;  // shown while converting
    const QString name = control->objectName();
    QVERIFY2(control->isVisible(), qPrintable(name));
    const QRect place = InClient(form, control);
    QVERIFY2(client.contains(place), qPrintable(name));
    for (int j = i + 1; j < controls.size(); ++j) {
      QVERIFY2(!place.intersects(InClient(form, controls[j])),
               qPrintable(name + QStringLiteral(" overlaps ") + controls[j]->objectName()));
    }
  }
}

}  // namespace

class MainWindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ForgetRememberedSettings(); }

  void CaptionAndStartingSize() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QCOMPARE(form->windowTitle(),
             QStringLiteral("Duoframe C64 Image Converter - \u00A9 2026 Duoframe developers"));
    // The client area below the menu bar is 696 x 445, the status bar included.
    QCOMPARE(form->width(), 696);
    QCOMPARE(form->height() - form.menuBar->height(), 445);
    QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);  // the window grows
    // A long message is shortened to its panel; the window keeps its width.
    form.statusPanels[1]->setText(QString(400, QLatin1Char('x')));
    QTest::qWait(20);
    QCOMPARE(form->width(), 696);
  }

  // In the edit mode the one picture takes the room the two panes had (and
  // the spacers around them): a larger whole factor than theirs.
  void EditViewTakesThePanesRoom() {
    QTemporaryDir folder;
    ScriptedWindow window;
    WindowParts& form = window.parts;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    window.Open(WriteBmp(QDir(folder.path()), "room.bmp", {320, 200}, 9));
    form.convertButton->click();
    form->resize(1500, 1000);
    QTRY_COMPARE(form->centralWidget()->width(), 1500);
    const int panesFactor = form.panes->Factor();
    Part<QAction>(form.window, "editModeAction")->trigger();
    auto* view = form->findChild<duoframe::EditView*>();
    QVERIFY(view != nullptr && view->isVisible());
    QVERIFY2(view->Zoom() > panesFactor, qPrintable(QString::number(view->Zoom())));
    Part<QAction>(form.window, "editModeAction")->trigger();
    QTRY_COMPARE(form.panes->Factor(), panesFactor);
    CheckControls(form);
  }

  void ControlsAreClearOfEachOther() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    CheckControls(form);
    QCOMPARE(form.panes->Factor(), 1);

    form->resize(1500, 1000);
    QTRY_COMPARE(form->centralWidget()->width(), 1500);
    CheckControls(form);
    // The pictures take the room, in whole steps, side by side.
    const int factor = form.panes->Factor();
    QVERIFY(factor >= 2);
    QCOMPARE(form.sourceView->size(), QSize(320, 200) * factor);
    QCOMPARE(form.previewView->size(), form.sourceView->size());
    const QRect source = InClient(form, form.sourceFrame), preview = InClient(form, form.previewFrame);
    QVERIFY(source.right() < preview.left());
    // The controls form one row under the pictures, across their width: the
    // dithering choice starts under the source's left edge, Convert ends
    // under the preview's right edge, with Defaults in between.
    QTRY_COMPARE(InClient(form, form.ditheringGroup).left(), source.left());
    const QRect dithering = InClient(form, form.ditheringGroup);
    const QRect defaults = InClient(form, form.defaultsButton);
    const QRect convert = InClient(form, form.convertButton);
    QCOMPARE(convert.right(), preview.right());
    for (const QWidget* control : Controls(form)) {
      const bool row = control != form.banner && control != form.sourceView &&
                       control != form.previewView && control->isVisible();
      if (row)
        QVERIFY2(InClient(form, control).top() > source.bottom(), qPrintable(control->objectName()));
    }
    QVERIFY(dithering.right() < defaults.left() && defaults.right() < convert.left());
    // The status bar reaches the right edge, its second panel the size grip.
    QCOMPARE(form.statusBar->width(), 1500);
    const QRect grip = form.statusBar->findChild<QSizeGrip*>()->geometry();
    const int panelRight = form.statusPanels[1]->geometry().right();
    QVERIFY(panelRight < grip.left() && grip.left() - panelRight <= 8);
  }

  // The progress bar shows while an interlace conversion runs, not when idle.
  void ProgressBarOnlyWhileConverting() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QVERIFY(!form.progressBar->isVisible());
    QTemporaryDir folder;
    window.Open(WriteBmp(QDir(folder.path()), "small.bmp", {320, 200}, 9));
    form.convertButton->click();
    QVERIFY(!form.progressBar->isVisible());
    form.interlaceButton->click();
    form.convertButton->click();
    QVERIFY(form.progressBar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!form.progressBar->isVisible(), 20000);
    QVERIFY(form.document->ConvertedSettings().mode == duoframe::ConversionMode::kInterlace);
  }

  void MenuCommandsAndAccessKeys() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    const QList<QAction*> bar = form.menuBar->actions();
    QStringList barCaptions;
    for (QAction* action : bar) barCaptions << action->text();
    QCOMPARE(barCaptions, QStringList({"&File", "&Edit", "&Picture", "Pa&lette", "&View", "&Settings", "&About"}));
    QCOMPARE(bar.last(), form.aboutAction);
    QStringList fileCaptions;
    for (QAction* action : form.fileMenu->actions()) fileCaptions << action->text();
    QCOMPARE(fileCaptions.mid(0, 4), QStringList({"&Open Bitmap Image", "Open &Recent",
                                                  "&Save IFLI Raw Data", "Save C64 E&xecutable"}));
    QCOMPARE(fileCaptions.last(), "&Quit");
    // No two items of a menu share an access key.
    QList<QMenu*> menus = {form.fileMenu, form.exportMenu, form.editMenu, form.pictureMenu,
                           form.viewMenu, form.palettes->paletteMenu,
                           form->findChild<QMenu*>("settingsMenu")};
    menus.append(nullptr);  // the bar itself
    for (QMenu* menu : menus) {
      QSet<QChar> keys;
      for (QAction* action : menu ? menu->actions() : bar) {
        const QString text = action->text();
        const qsizetype amp = text.indexOf(u'&');
        if (amp < 0 || amp + 1 >= text.size()) continue;
        const QChar key = text.at(amp + 1).toLower();
        QVERIFY2(!keys.contains(key), qPrintable(text));
        keys.insert(key);
      }
    }
    // The commands that need a conversion wait for one.
    for (QAction* action : {form.saveRawAction, form.saveProgramAction,
                            form.exportMenu->menuAction(), form.exportPreviewAction,
                            form.runInEmulatorAction, form.copyAction})
      QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
  }

  // Every caption fits its control and stays inside its frame; status texts
  // fit their panel left of the size grip (the ctest runs this at several
  // screen scales).
  void EveryTextFits() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    for (QAbstractButton* button : form->centralWidget()->findChildren<QAbstractButton*>()) {
      // A push button's size hint has a minimum width of the style's; its text
      // needs a margin on either side.
      const int needed = qobject_cast<QPushButton*>(button)
                             ? button->fontMetrics().horizontalAdvance(button->text()) + 12
                             : button->sizeHint().width();
      QVERIFY2(needed <= button->width(), qPrintable(button->objectName()));
    }
    for (QGroupBox* group : form->centralWidget()->findChildren<QGroupBox*>()) {
      const int title = group->fontMetrics().horizontalAdvance(group->title());
      QVERIFY2(title + 16 <= group->width(), qPrintable(group->objectName()));
    }
    // The dithering choices sit inside their frame.
    for (QRadioButton* button : {form.floydSteinbergButton, form.nearestColorButton, form.interlaceButton}) {
      const int right = button->x() + button->sizeHint().width();
      QVERIFY2(right < form.ditheringGroup->width() - 1,
               qPrintable(QStringLiteral("%1 ends at %2").arg(button->text()).arg(right)));
    }
    QTemporaryDir folder;
    window.Open(WriteBmp(QDir(folder.path()), "wide.bmp", {4000, 3000}, 1));
    for (QLabel* panel : form.statusPanels) {
      auto* status = dynamic_cast<duoframe::StatusPanel*>(panel);
      QVERIFY(status);
      // The framing hint is whole; a path may be shortened.
      if (panel == form.statusPanels[1]) QCOMPARE(status->ShownText(), status->text());
      const QRect visible = status->contentsRect().intersected(
          QRect(-status->x(), 0, form.statusBar->width() - 16, status->height()));
      QVERIFY2(status->fontMetrics().horizontalAdvance(status->ShownText()) <= visible.width(),
               qPrintable(status->text()));
    }
    // A text too long for its panel is shortened in the middle.
    form.statusPanels[1]->setText(QString(200, u'x') + "end");
    auto* second = dynamic_cast<duoframe::StatusPanel*>(form.statusPanels[1]);
    QVERIFY(second->ShownText().endsWith("end"));
    QVERIFY(second->ShownText().size() < 200);
  }

  // Tab goes left to right, row by row: the checked dithering choice, each
  // offset's slider and box, Defaults, the flicker weight (while enabled),
  // Convert.
  void FocusOrder() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    form->show();
    QApplication::setActiveWindow(&form.window);
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    const QList<QWidget*> order = {form.redSlider,  form.redBox,       form.greenSlider,
                                   form.greenBox,   form.blueSlider,   form.blueBox,
                                   form.defaultsButton, form.convertButton};
    for (QRadioButton* checked : {form.floydSteinbergButton, form.nearestColorButton}) {
      checked->setChecked(true);
      form.convertButton->setFocus();
      QTest::keyClick(&form.window, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), checked);
      for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
      }
    }
    // The arrow keys move within the choices.
    form.nearestColorButton->setFocus();
    QTest::keyClick(form.nearestColorButton, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), form.floydSteinbergButton);
    QVERIFY(form.floydSteinbergButton->isChecked());
  }
};

QTEST_MAIN(MainWindowLayoutTest)
#include "ui_main_window_layout_test.moc"
