// The main window as laid out: every control's kind, parent, position, size,
// caption and settings; the menu; the status bar; the focus order; resizing.

#include <QtTest>
#include <QtWidgets>

#include "palette_menu.h"
#include "status_panel.h"
#include "window_fixture.h"

namespace {

QString Caption(const QWidget* widget) {
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  return {};
}

}  // namespace

class MainWindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void Window() {
    duoframe::TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(),
             QStringLiteral("Duoframe C64 Image Converter - \u00A9 2026 Duoframe developers"));
    QCOMPARE(form.pos(), QPoint(60, 52));
    // The client area below the menu bar is 696 x 445, the status bar included.
    QCOMPARE(form.width(), 696);
    QCOMPARE(form.height() - form.MainMenu1->height(), 445);
    QCOMPARE(form.centralWidget()->geometry(), QRect(0, form.MainMenu1->height(), 696, 445 - 19));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);  // the window grows
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(QFontInfo(form.font()).styleHint(), QFont::SansSerif);
  }

  void Controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    const QString window = QStringLiteral("ClientArea");
    const QString group = QStringLiteral("GroupBox1");
    const auto row = [](const char* name, const char* kind, const QString& parent, QRect geometry,
                        const char* caption = "") {
      QTest::newRow(name) << name << kind << parent << geometry << caption;
    };
    row("Bevel3", "QFrame", window, {40, 0, 616, 96});
    row("Bevel2", "QFrame", window, {352, 104, 337, 217});
    row("Bevel1", "QFrame", window, {8, 104, 337, 217});
    row("Image1", "QLabel", window, {16, 112, 320, 200});
    row("Image2", "QLabel", window, {360, 112, 320, 200});
    row("Image3", "QLabel", window, {48, 8, 600, 80});
    row("ProgressBar1", "QProgressBar", window, {352, 328, 336, 16});
    // The dithering frame is a little wider and its choices further left, so
    // that their captions fit inside it.
    row("RadioGroup1", "QGroupBox", window, {8, 328, 118, 57}, "Dithering");
    row("RadioButton1", "QRadioButton", window, {12, 344, 113, 17}, "Floyd Steinberg");
    row("RadioButton2", "QRadioButton", window, {12, 360, 113, 17}, "Nearest Color");
    row("GroupBox1", "QGroupBox", window, {128, 328, 217, 89}, "Color Channel Pre-adjustment");
    row("TrackBar1", "QSlider", group, {8, 16, 150, 16});
    row("TrackBar2", "QSlider", group, {8, 40, 150, 16});
    row("TrackBar3", "QSlider", group, {8, 64, 150, 16});
    row("Edit1", "QLineEdit", group, {160, 16, 40, 21}, "0");
    row("Edit2", "QLineEdit", group, {160, 40, 40, 21}, "0");
    row("Edit3", "QLineEdit", group, {160, 64, 40, 21}, "0");
    row("Button1", "QPushButton", window, {608, 352, 75, 25}, "Convert");
    row("Button2", "QPushButton", window, {352, 368, 75, 25}, "Defaults");
  }

  void Controls() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    duoframe::TForm1 form;
    auto* widget = form.centralWidget()->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(Caption(widget), caption);
  }

  void PicturesAtStart() {
    duoframe::TForm1 form;
    QVERIFY(form.Image1->pixmap().isNull());
    QVERIFY(form.Image2->pixmap().isNull());
    QCOMPARE(form.Image3->pixmap().size(), QSize(600, 80));
    for (QLabel* image : {form.Image1, form.Image2, form.Image3}) {
      QVERIFY(!image->hasScaledContents());
      QCOMPARE(image->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }
    QCOMPARE(form.Document->ImageLoaded, 0);
    QCOMPARE(form.Document->ImageConverted, 0);
    for (duoframe::PixelWord pixel : *form.Document->SourceBitmap) QCOMPARE(pixel, 0x00FFFFFFu);
  }

  void Settings() {
    duoframe::TForm1 form;
    const std::pair<QSlider*, QSlider::TickPosition> sliders[] = {
        {form.TrackBar1, QSlider::NoTicks},
        {form.TrackBar2, QSlider::TicksBelow},
        {form.TrackBar3, QSlider::TicksBelow}};
    for (const auto& [slider, ticks] : sliders) {
      QCOMPARE(slider->orientation(), Qt::Horizontal);
      QCOMPARE(slider->minimum(), -100);
      QCOMPARE(slider->maximum(), 100);
      QCOMPARE(slider->value(), 0);
      QCOMPARE(slider->singleStep(), 1);
      QCOMPARE(slider->pageStep(), 2);
      QCOMPARE(slider->tickInterval(), 1);
      QCOMPARE(slider->tickPosition(), ticks);
    }
    for (QLineEdit* edit : {form.Edit1, form.Edit2, form.Edit3}) QVERIFY(!edit->validator());
    QCOMPARE(form.ProgressBar1->minimum(), 0);
    QCOMPARE(form.ProgressBar1->maximum(), 200);
    QCOMPARE(form.ProgressBar1->value(), 0);
    QVERIFY(form.RadioButton1->isChecked());
    QVERIFY(!form.RadioButton2->isChecked());
    form.RadioButton2->click();
    QVERIFY(!form.RadioButton1->isChecked());
    for (QPushButton* button : {form.Button1, form.Button2}) {
      QVERIFY(!button->isDefault());
      QVERIFY(!button->autoDefault());
    }
  }

  void Menu() {
    duoframe::TForm1 form;
    const QList<QAction*> bar = form.MainMenu1->actions();
    QCOMPARE(bar.size(), 6);
    QCOMPARE(bar[0]->menu(), form.File1);
    QCOMPARE(bar[0]->text(), QStringLiteral("&File"));
    QCOMPARE(bar[1]->menu(), form.EditMenu1);  // added beside the File menu
    QCOMPARE(bar[1]->text(), QStringLiteral("&Edit"));
    QCOMPARE(bar[2]->menu(), form.Picture1);
    QCOMPARE(bar[2]->text(), QStringLiteral("&Picture"));
    QCOMPARE(bar[3]->menu(), form.Palettes->Palette1);
    QCOMPARE(bar[3]->text(), QStringLiteral("Pa&lette"));
    QCOMPARE(bar[4]->menu(), form.View1);  // added before About
    QCOMPARE(bar[4]->text(), QStringLiteral("&View"));
    QCOMPARE(bar[5], form.About1);
    QCOMPARE(form.About1->text(), QStringLiteral("&About"));
    QVERIFY(!form.About1->menu());
    const QList<QAction*> file = form.File1->actions();
    // The first items in their order, the added ones among them.
    const QList<QAction*> expected = {form.Open1,
                                      form.OpenRecent1->menuAction(),
                                      form.SaveIFLIRawData1,
                                      form.SaveC64Executable1,
                                      form.Export1->menuAction(),
                                      form.ExportPreview1,
                                      form.RunInEmulator1,
                                      form.ChooseEmulator1,
                                      form.Quit1};
    QCOMPARE(file, expected);
    const QStringList captions = {"&Open Bitmap Image", "Open &Recent", "&Save IFLI Raw Data",
                                  "Save C64 E&xecutable"};
    for (int i = 0; i < captions.size(); ++i) QCOMPARE(file[i]->text(), captions[i]);
    QCOMPARE(form.Quit1->text(), "&Quit");
    // The commands that need a conversion wait for one.
    const QList<QAction*> needConversion = {form.SaveIFLIRawData1, form.SaveC64Executable1,
                                            form.Export1->menuAction(),
                                            form.ExportPreview1, form.RunInEmulator1};
    for (QAction* action : QList<QAction*>{form.Open1, form.SaveIFLIRawData1,
                                           form.SaveC64Executable1, form.Export1->menuAction(),
                                           form.Quit1, bar[0], bar[4]}) {
      QCOMPARE(action->isEnabled(), !needConversion.contains(action));
      QVERIFY(!action->isSeparator());
      QVERIFY(!action->isCheckable());
    }
    // The standard keys of a desktop program.
    const QList<std::pair<QAction*, QKeySequence>> keys = {
        {form.Open1, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {form.SaveIFLIRawData1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {form.SaveC64Executable1, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {form.Quit1, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {form.About1, QKeySequence(Qt::Key_F1)}};
    for (const auto& [action, key] : keys) QCOMPARE(action->shortcut(), key);
  }

  void StatusBarKeepsToBottomEdgeAndNothingElseMoves() {
    duoframe::TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int top = form.MainMenu1->height();
    QCOMPARE(form.StatusBar1->geometry(), QRect(0, top + 426, 696, 19));
    QVERIFY(form.StatusBar1->isSizeGripEnabled());
    QCOMPARE(form.StatusPanels[0]->geometry(), QRect(0, 0, 300, 19));
    QCOMPARE(form.StatusPanels[1]->geometry(), QRect(300, 0, 400, 19));
    QVERIFY(form.StatusPanels[0]->text().isEmpty());
    QVERIFY(form.StatusPanels[1]->text().isEmpty());

    form.resize(900, 700);
    QTRY_COMPARE(form.StatusBar1->geometry(), QRect(0, 700 - 19, 900, 19));
    QCOMPARE(form.StatusPanels[1]->geometry(), QRect(300, 0, 400, 19));
  }

  // Every caption fits its control and stays inside its frame; status texts
  // fit their panel left of the size grip (the ctest runs this at several
  // screen scales).
  void EveryTextFits() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (QAbstractButton* button : form.centralWidget()->findChildren<QAbstractButton*>()) {
      // A push button's size hint has a minimum width of the style's; its text
      // needs a margin on either side.
      const int needed = qobject_cast<QPushButton*>(button)
                             ? button->fontMetrics().horizontalAdvance(button->text()) + 12
                             : button->sizeHint().width();
      QVERIFY2(needed <= button->width(), qPrintable(button->objectName()));
    }
    for (QGroupBox* group : form.centralWidget()->findChildren<QGroupBox*>()) {
      const int title = group->fontMetrics().horizontalAdvance(group->title());
      QVERIFY2(title + 16 <= group->width(), qPrintable(group->objectName()));
    }
    // The dithering choices sit inside their frame.
    for (QRadioButton* button : {form.RadioButton1, form.RadioButton2, form.RadioButton3}) {
      const int right = button->x() + button->sizeHint().width();
      QVERIFY2(right < form.RadioGroup1->geometry().right() - 1,
               qPrintable(QStringLiteral("%1 ends at %2").arg(button->text()).arg(right)));
    }
    QTemporaryDir folder;
    window.Open(WriteBmp(QDir(folder.path()), "wide.bmp", {4000, 3000}, 1));
    for (QLabel* panel : form.StatusPanels) {
      auto* status = dynamic_cast<duoframe::StatusPanel*>(panel);
      QVERIFY(status);
      // The framing hint is whole; a path may be shortened.
      if (panel == form.StatusPanels[1]) QCOMPARE(status->ShownText(), status->text());
      const QRect visible = status->contentsRect().intersected(
          QRect(-status->x(), 0, form.StatusBar1->width() - 16, status->height()));
      QVERIFY2(status->fontMetrics().horizontalAdvance(status->ShownText()) <= visible.width(),
               qPrintable(status->text()));
    }
    // A text too long for its panel is shortened in the middle.
    form.StatusPanels[1]->setText(QString(200, u'x') + "end");
    auto* second = dynamic_cast<duoframe::StatusPanel*>(form.StatusPanels[1]);
    QVERIFY(second->ShownText().endsWith("end"));
    QVERIFY(second->ShownText().size() < 200);
  }

  void FocusOrder() {
    duoframe::TForm1 form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QList<QWidget*> order = {form.TrackBar1, form.TrackBar2, form.TrackBar3, form.Edit1,
                                   form.Edit2,     form.Edit3,     form.Button1,   form.Button2};
    for (QRadioButton* checked : {form.RadioButton1, form.RadioButton2}) {
      checked->setChecked(true);
      form.Button2->setFocus();
      QTest::keyClick(&form, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), checked);
      for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
      }
    }
    // The arrow keys move within the pair.
    form.RadioButton2->setFocus();
    QTest::keyClick(form.RadioButton2, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), form.RadioButton1);
    QVERIFY(form.RadioButton1->isChecked());
  }
};

QTEST_MAIN(MainWindowLayoutTest)
#include "ui_main_window_layout_test.moc"
