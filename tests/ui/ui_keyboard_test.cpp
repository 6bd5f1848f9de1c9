// The keyboard: the shortcuts of the commands, and values typed key by key
// into the offset boxes.

#include <QtTest>
#include <QtWidgets>

#include "Unit2.h"
#include "window_fixture.h"

class KeyboardTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QDir dir() const { return QDir(folder_.path()); }

  static void Activate(duoframe::TForm1& form) {
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
  }

 private slots:
  void init() { ForgetRememberedSettings(); }

  void CommandShortcuts() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    Activate(form);
    const QString picture = WriteBmp(dir(), "keys.bmp", {320, 200}, 5);

    window.answers.push_back(picture);
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(form.Document->ImageLoaded, 1);

    // Convert from the edit boxes too, where Return alone ends the editing.
    form.Edit2->setFocus();
    QTest::keyClick(form.Edit2, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(form.Document->ImageConverted, 1);

    window.answers.push_back(dir().filePath("keys-exe"));
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(dir().filePath("keys-exe.prg")));
    window.answers.push_back(dir().filePath("keys.ifli"));
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QFileInfo(dir().filePath("keys.ifli")).size(), qint64{33792});
    QVERIFY(window.errors.isEmpty());

    bool aboutShown = false;
    QTimer::singleShot(0, form.Form2, [&] {
      aboutShown = form.Form2->isVisible();
      form.Form2->accept();
    });
    QTest::keyClick(&form, Qt::Key_F1);
    QVERIFY(aboutShown);
  }

  // Convert and Defaults keep their captions and answer to Alt+C and Alt+D.
  void ButtonAltKeys() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    Activate(form);
    window.Open(WriteBmp(dir(), "alt.bmp", {320, 200}, 6));
    form.TrackBar1->setValue(40);
    QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(form.Document->ImageConverted, 1);
    QTest::keyClick(&form, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(form.TrackBar1->value(), 0);
    QCOMPARE(form.Button1->text(), QStringLiteral("Convert"));
    QCOMPARE(form.Button2->text(), QStringLiteral("Defaults"));
  }

  void QuitShortcutEndsTheLoop() {
    duoframe::TForm1 form;
    Activate(form);
    QTimer::singleShot(0, &form, [&] { QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier); });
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
    duoframe::TForm1 form;
    Activate(form);
    for (auto [slider, edit] :
         {std::pair{form.TrackBar1, form.Edit1}, std::pair{form.TrackBar3, form.Edit3}}) {
      slider->setValue(7);
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, typed);
      QCOMPARE(edit->text(), typed);
      QCOMPARE(slider->value(), position);
      if (byReturn) {
        QTest::keyClick(edit, Qt::Key_Return);
      } else {
        form.Button2->setFocus();
      }
      QCOMPARE(edit->text(), shown);
      QCOMPARE(slider->value(), position);
    }
  }

  // A slider moved while its box has the focus still shows in the box once
  // editing ends.
  void SliderMovedWhileTyping() {
    duoframe::TForm1 form;
    Activate(form);
    form.Edit2->setFocus();
    form.Edit2->selectAll();
    QTest::keyClicks(form.Edit2, QStringLiteral("$"));
    form.TrackBar2->setValue(-9);
    QCOMPARE(form.Edit2->text(), QStringLiteral("-9"));
  }
};

QTEST_MAIN(KeyboardTest)
#include "ui_keyboard_test.moc"
