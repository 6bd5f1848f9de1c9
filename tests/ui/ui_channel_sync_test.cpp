// Sliders and edit boxes in step, and Defaults.

#include <QtTest>
#include <QtWidgets>

#include "window_fixture.h"

namespace {

// Checks that each colour slider and its edit box follow each other in a main window, and what
// Defaults resets. Channel numbers the pairs 1, 2 and 3 for red, green and blue, so that one check
// can run on any of them. The rule behind the expected texts is that a box is rewritten when its
// slider moves: a text that leaves the slider where it was stays as typed. Defaults goes further
// and also rewrites a box whose slider is already at 0.
std::pair<QSlider*, QLineEdit*> Channel(WindowParts& form, int channel) {
  switch (channel) {
    case 1:
      return {form.redSlider, form.redBox};
    case 2:
      return {form.greenSlider, form.greenBox};
    default:
      return {form.blueSlider, form.blueBox};
  }
}

}  // namespace

class ChannelSyncTest : public QObject {
  Q_OBJECT

 private slots:
  void SliderWritesItsBox() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    form.greenSlider->setValue(-37);
    QCOMPARE(form.greenBox->text(), QStringLiteral("-37"));
    form.redSlider->setFocus();
    QTest::keyClick(form.redSlider, Qt::Key_Right);
    QCOMPARE(form.redBox->text(), QStringLiteral("1"));
    // Right made 1 out of 0; PageUp then adds a page step of 2.
    QTest::keyClick(form.redSlider, Qt::Key_PageUp);
    QCOMPARE(form.redBox->text(), QStringLiteral("3"));
    form.blueSlider->setValue(100);
    QCOMPARE(form.blueBox->text(), QStringLiteral("100"));
  }

  // The box's text changes in one step (a paste, or deleting the whole text).
  void BoxSetsItsSlider_data() {
    // start is the slider's position before the text arrives; position and shown are what slider
    // and box hold afterwards. start matters because it decides whether the slider moves: "150"
    // moves it from 20 to 100 and the box becomes "100", but from 100 nothing moves and "150"
    // stays.
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("shown");
    QTest::newRow("above range") << 1 << 20 << "150" << 100 << "100";
    QTest::newRow("above range at the limit") << 1 << 100 << "150" << 100 << "150";
    QTest::newRow("below range") << 3 << 0 << "-150" << -100 << "-100";
    QTest::newRow("in range") << 2 << 0 << "-37" << -37 << "-37";
    QTest::newRow("emptied red") << 1 << 20 << "" << 0 << "0";
    QTest::newRow("emptied red at 0") << 1 << 0 << "" << 0 << "";
    // All three boxes fall back to 0, so green and blue go to 0 as red does.
    QTest::newRow("emptied green") << 2 << 20 << "" << 0 << "0";
    QTest::newRow("emptied blue at 0") << 3 << 0 << "" << 0 << "";
    QTest::newRow("lone minus green") << 2 << 20 << "-" << 0 << "0";
    QTest::newRow("lone minus blue at 0") << 3 << 0 << "-" << 0 << "-";
    QTest::newRow("dollar hex") << 1 << 0 << "$1F" << 31 << "31";
    QTest::newRow("0x hex") << 2 << 0 << "0x1f" << 31 << "31";
    QTest::newRow("hex already there") << 3 << 31 << "$1F" << 31 << "$1F";
    // The digits are taken as a 32-bit pattern, which is -1 as a signed number. It lies in range,
    // so it is not cut to 100 as a large positive value would be.
    QTest::newRow("hex negative pattern") << 2 << 0 << "$FFFFFFFF" << -1 << "-1";
    QTest::newRow("leading space") << 1 << 0 << " 12" << 12 << "12";
    // A leading space is skipped, but a trailing one makes the text invalid. Invalid text counts
    // as 0, so the slider falls from 20 to 0 and the box follows.
    QTest::newRow("trailing space") << 2 << 20 << "12 " << 0 << "0";
    QTest::newRow("decimal point") << 3 << 20 << "1.5" << 0 << "0";
    QTest::newRow("signed hex") << 1 << 20 << "-$10" << 0 << "0";
    // A number that does not fit is a failed conversion and gives 0, unlike "150", which is a
    // valid number and is cut to the limit 100.
    QTest::newRow("too large for 32 bits") << 2 << 20 << "99999999999" << 0 << "0";
    QTest::newRow("letters at 0") << 1 << 0 << "abc" << 0 << "abc";
  }

  void BoxSetsItsSlider() {
    QFETCH(int, channel);
    QFETCH(int, start);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, shown);
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    auto [slider, edit] = Channel(form, channel);
    // This also writes the box, as the next check confirms, so the new text replaces a known one.
    slider->setValue(start);
    QCOMPARE(edit->text(), QString::number(start));
    edit->setText(text);
    QCOMPARE(slider->value(), position);
    QCOMPARE(edit->text(), shown);
  }

  // Typed key by key, each intermediate text is converted in turn; a negative
  // value can be typed into every box.
  void TypingNegativeValue() {
    for (int channel : {1, 2, 3}) {
      duoframe::MainWindow formWindow;
      WindowParts form(formWindow);
      auto [slider, edit] = Channel(form, channel);
      edit->setFocus();
      // With all selected, the first key replaces the "0". The lone "-" counts as 0, where the
      // slider already is, so the box keeps it, and "-4" and "-42" then convert as they stand. A
      // box rewritten at the first key would lose the minus.
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("-42"));
      QCOMPARE(edit->text(), QStringLiteral("-42"));
      QCOMPARE(slider->value(), -42);
    }
  }

  void DefaultsResetsChannelsAndDithering() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    form.redSlider->setValue(10);
    form.greenSlider->setValue(-20);
    form.blueSlider->setValue(100);
    form.nearestColorButton->setChecked(true);
    form.defaultsButton->click();
    for (int channel : {1, 2, 3}) {
      auto [slider, edit] = Channel(form, channel);
      QCOMPARE(slider->value(), 0);
      QCOMPARE(edit->text(), QStringLiteral("0"));
    }
    QVERIFY(form.floydSteinbergButton->isChecked());
    QVERIFY(!form.nearestColorButton->isChecked());
    // Defaults must neither open a file dialog nor report an error.
    QVERIFY(window.offeredNames.isEmpty());
    QVERIFY(window.errors.isEmpty());
  }

  // A slider set to the value it already has sends no valueChanged, so the usual path from slider
  // to box does not run. Defaults has to write the box itself, or "abc" would stay.
  void DefaultsRewritesBoxWhoseSliderIsAtZero() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    form.redBox->setText(QStringLiteral("abc"));
    QCOMPARE(form.redSlider->value(), 0);
    form.defaultsButton->click();
    QCOMPARE(form.redBox->text(), QStringLiteral("0"));
  }

  void DefaultsAtDefaultsRaisesNoChange() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    // The spies are attached once the window is built, so signals sent during its construction do
    // not count. A QSignalSpy can be neither copied nor moved, hence the pointers.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QSlider* slider : {form.redSlider, form.greenSlider, form.blueSlider}) {
      spies.push_back(std::make_unique<QSignalSpy>(slider, &QSlider::valueChanged));
    }
    for (QLineEdit* edit : {form.redBox, form.greenBox, form.blueBox}) {
      spies.push_back(std::make_unique<QSignalSpy>(edit, &QLineEdit::textChanged));
    }
    QSignalSpy radio(form.floydSteinbergButton, &QRadioButton::toggled);
    form.defaultsButton->click();
    for (const auto& spy : spies) QCOMPARE(spy->count(), 0);
    QCOMPARE(radio.count(), 0);
  }
};

QTEST_MAIN(ChannelSyncTest)
#include "ui_channel_sync_test.moc"
