// The keyboard: the shortcuts of the commands, and values typed key by key
// into the offset boxes.

#include <QtTest>
#include <QtWidgets>

#include "window_fixture.h"

class KeyboardTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QDir dir() const { return QDir(folder_.path()); }

  static void Activate(WindowParts& form) {
    form->show();
    QApplication::setActiveWindow(&form.window);
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
  }

 private slots:
  void init() { ForgetRememberedSettings(); }

  void CommandShortcuts() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    Activate(form);
    const QString picture = WriteBmp(dir(), "keys.bmp", {320, 200}, 5);

    window.answers.push_back(picture);
    QTest::keyClick(&form.window, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(form.document->HasPicture());

    // Convert from the edit boxes too, where Return alone ends the editing.
    form.greenBox->setFocus();
    QTest::keyClick(form.greenBox, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(form.document->HasConversion());

    window.answers.push_back(dir().filePath("keys-exe"));
    QTest::keyClick(&form.window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(dir().filePath("keys-exe.prg")));
    window.answers.push_back(dir().filePath("keys.ifli"));
    QTest::keyClick(&form.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QFileInfo(dir().filePath("keys.ifli")).size(), qint64{33792});
    QVERIFY(window.errors.isEmpty());

    bool aboutShown = false;
    QTimer::singleShot(0, form.aboutBox, [&] {
      aboutShown = form.aboutBox->isVisible();
      form.aboutBox->accept();
    });
    QTest::keyClick(&form.window, Qt::Key_F1);
    QVERIFY(aboutShown);
  }

  // Convert and Defaults keep their captions and answer to Alt+C and Alt+D.
  void ButtonAltKeys() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    Activate(form);
    window.Open(WriteBmp(dir(), "alt.bmp", {320, 200}, 6));
    form.redSlider->setValue(40);
    QTest::keyClick(&form.window, Qt::Key_C, Qt::AltModifier);
    QVERIFY(form.document->HasConversion());
    QTest::keyClick(&form.window, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(form.redSlider->value(), 0);
    QCOMPARE(form.convertButton->text(), QStringLiteral("Convert"));
    QCOMPARE(form.defaultsButton->text(), QStringLiteral("Defaults"));
  }

  void QuitShortcutEndsTheLoop() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    Activate(form);
    QTimer::singleShot(0, &form.window, [&] { QTest::keyClick(&form.window, Qt::Key_Q, Qt::ControlModifier); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
  }

  // While the box has the focus its slider follows each keystroke and the
  // text stays as typed; when editing ends the box shows the slider's value.
  void TypedValue_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("dollar hex") << "$1F" << 31 << "31" << true;
    QTest::newRow("x hex") << "x1F" << 31 << "31" << false;
    QTest::newRow("0x hex") << "0x1F" << 31 << "31" << true;
    QTest::newRow("negative") << "-42" << -42 << "-42" << false;
    QTest::newRow("above range") << "150" << 100 << "100" << true;
    QTest::newRow("not a number") << "abc" << 0 << "0" << false;
  }

  void TypedValue() {
    QFETCH(QString, typed);
    QFETCH(int, position);
    QFETCH(QString, shown);
    QFETCH(bool, byReturn);
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    Activate(form);
    for (auto [slider, edit] :
         {std::pair{form.redSlider, form.redBox}, std::pair{form.blueSlider, form.blueBox}}) {
      slider->setValue(7);
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, typed);
      QCOMPARE(edit->text(), typed);
      QCOMPARE(slider->value(), position);
      if (byReturn) {
        QTest::keyClick(edit, Qt::Key_Return);
      } else {
        form.defaultsButton->setFocus();
      }
      QCOMPARE(edit->text(), shown);
      QCOMPARE(slider->value(), position);
    }
  }

  // A slider moved while its box has the focus still shows in the box once
  // editing ends.
  void SliderMovedWhileTyping() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    Activate(form);
    form.greenBox->setFocus();
    form.greenBox->selectAll();
    QTest::keyClicks(form.greenBox, QStringLiteral("$"));
    form.greenSlider->setValue(-9);
    QCOMPARE(form.greenBox->text(), QStringLiteral("-9"));
  }
};

QTEST_MAIN(KeyboardTest)
#include "ui_keyboard_test.moc"
