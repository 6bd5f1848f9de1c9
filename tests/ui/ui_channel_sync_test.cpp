// Sliders and edit boxes in step, and Defaults.

#include <QtTest>
#include <QtWidgets>

#include "window_fixture.h"

namespace {

std::pair<QSlider*, QLineEdit*> Channel(duoframe::TForm1& form, int channel) {
  switch (channel) {
    case 1:
      return {form.TrackBar1, form.Edit1};
    case 2:
      return {form.TrackBar2, form.Edit2};
    default:
      return {form.TrackBar3, form.Edit3};
  }
}

}  // namespace

class ChannelSyncTest : public QObject {
  Q_OBJECT

 private slots:
  void SliderWritesItsBox() {
    duoframe::TForm1 form;
    form.TrackBar2->setValue(-37);
    QCOMPARE(form.Edit2->text(), QStringLiteral("-37"));
    form.TrackBar1->setFocus();
    QTest::keyClick(form.TrackBar1, Qt::Key_Right);
    QCOMPARE(form.Edit1->text(), QStringLiteral("1"));
    QTest::keyClick(form.TrackBar1, Qt::Key_PageUp);
    QCOMPARE(form.Edit1->text(), QStringLiteral("3"));
    form.TrackBar3->setValue(100);
    QCOMPARE(form.Edit3->text(), QStringLiteral("100"));
  }

  // The box's text changes in one step (a paste, or deleting the whole text).
  void BoxSetsItsSlider_data() {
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
    QTest::newRow("hex negative pattern") << 2 << 0 << "$FFFFFFFF" << -1 << "-1";
    QTest::newRow("leading space") << 1 << 0 << " 12" << 12 << "12";
    QTest::newRow("trailing space") << 2 << 20 << "12 " << 0 << "0";
    QTest::newRow("decimal point") << 3 << 20 << "1.5" << 0 << "0";
    QTest::newRow("signed hex") << 1 << 20 << "-$10" << 0 << "0";
    QTest::newRow("too large for 32 bits") << 2 << 20 << "99999999999" << 0 << "0";
    QTest::newRow("letters at 0") << 1 << 0 << "abc" << 0 << "abc";
  }

  void BoxSetsItsSlider() {
    QFETCH(int, channel);
    QFETCH(int, start);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, shown);
    duoframe::TForm1 form;
    auto [slider, edit] = Channel(form, channel);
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
      duoframe::TForm1 form;
      auto [slider, edit] = Channel(form, channel);
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("-42"));
      QCOMPARE(edit->text(), QStringLiteral("-42"));
      QCOMPARE(slider->value(), -42);
    }
  }

  void DefaultsResetsChannelsAndDithering() {
    ScriptedWindow window;
    duoframe::TForm1& form = window.form;
    form.TrackBar1->setValue(10);
    form.TrackBar2->setValue(-20);
    form.TrackBar3->setValue(100);
    form.RadioButton2->setChecked(true);
    form.Button2->click();
    for (int channel : {1, 2, 3}) {
      auto [slider, edit] = Channel(form, channel);
      QCOMPARE(slider->value(), 0);
      QCOMPARE(edit->text(), QStringLiteral("0"));
    }
    QVERIFY(form.RadioButton1->isChecked());
    QVERIFY(!form.RadioButton2->isChecked());
    QVERIFY(window.offeredNames.isEmpty());
    QVERIFY(window.errors.isEmpty());
  }

  void DefaultsRewritesBoxWhoseSliderIsAtZero() {
    duoframe::TForm1 form;
    form.Edit1->setText(QStringLiteral("abc"));
    QCOMPARE(form.TrackBar1->value(), 0);
    form.Button2->click();
    QCOMPARE(form.Edit1->text(), QStringLiteral("0"));
  }

  void DefaultsAtDefaultsRaisesNoChange() {
    duoframe::TForm1 form;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QSlider* slider : {form.TrackBar1, form.TrackBar2, form.TrackBar3}) {
      spies.push_back(std::make_unique<QSignalSpy>(slider, &QSlider::valueChanged));
    }
    for (QLineEdit* edit : {form.Edit1, form.Edit2, form.Edit3}) {
      spies.push_back(std::make_unique<QSignalSpy>(edit, &QLineEdit::textChanged));
    }
    QSignalSpy radio(form.RadioButton1, &QRadioButton::toggled);
    form.Button2->click();
    for (const auto& spy : spies) QCOMPARE(spy->count(), 0);
    QCOMPARE(radio.count(), 0);
  }
};

QTEST_MAIN(ChannelSyncTest)
#include "ui_channel_sync_test.moc"
