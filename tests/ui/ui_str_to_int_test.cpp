// The integer rule of the channel edit boxes: the settings' one number
// syntax.

#include <QtTest>

#include "duoframe/settings.h"

// Checks which texts ParseWholeNumber accepts and which value it gives for them. Qt Test pairs the
// two slots by name: Converts_data fills the table, then Converts runs once for each row, so a new
// case needs only a new row.
class StrToIntTest : public QObject {
  Q_OBJECT

 private slots:
  void Converts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("negative") << "-37" << true << -37;
    QTest::newRow("plus sign") << "+12" << true << 12;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("leading spaces") << "   12" << true << 12;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("0x hex lower") << "0x1f" << true << 31;
    QTest::newRow("0X hex") << "0X1F" << true << 31;
    QTest::newRow("x hex") << "x10" << true << 16;
    QTest::newRow("X hex") << "Xff" << true << 255;
    QTest::newRow("space before hex") << " $10" << true << 16;
    // Hex digits give the 32-bit pattern itself, so eight F digits read as -1, while decimal text
    // has to stay within the signed range.
    QTest::newRow("hex signed pattern") << "$FFFFFFFF" << true << -1;
    QTest::newRow("hex lowest") << "0x80000000" << true << int{INT32_MIN};
    // Nine digits need a 33rd bit.
    QTest::newRow("hex too wide") << "$100000000" << false << 0;
    QTest::newRow("largest") << "2147483647" << true << int{INT32_MAX};
    QTest::newRow("smallest") << "-2147483648" << true << int{INT32_MIN};
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("too small") << "-2147483649" << false << 0;
    // Too large for 64 bits as well, so a wider accumulator that wraps is caught too.
    QTest::newRow("far too large") << "99999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("spaces only") << "   " << false << 0;
    QTest::newRow("lone minus") << "-" << false << 0;
    QTest::newRow("lone plus") << "+" << false << 0;
    QTest::newRow("lone dollar") << "$" << false << 0;
    QTest::newRow("lone 0x") << "0x" << false << 0;
    // Spaces may lead but not follow, and a tab does not count as one.
    QTest::newRow("trailing space") << "12 " << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    // A sign goes with decimal digits only.
    QTest::newRow("signed hex") << "-$10" << false << 0;
    QTest::newRow("plus hex") << "+0x10" << false << 0;
    QTest::newRow("space after sign") << "- 5" << false << 0;
    QTest::newRow("tab before") << "\t5" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("bad hex digit") << "$1G" << false << 0;
    QTest::newRow("two signs") << "--5" << false << 0;
  }

  void Converts() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<std::int32_t> result = duoframe::ParseWholeNumber(text.toStdString());
    QCOMPARE(result.has_value(), valid);
    // Rejected rows carry 0 only as a filler. A failed QCOMPARE returns from the slot, so an empty
    // result is never dereferenced.
    if (valid) QCOMPARE(*result, value);
  }
};

QTEST_APPLESS_MAIN(StrToIntTest)
#include "ui_str_to_int_test.moc"
