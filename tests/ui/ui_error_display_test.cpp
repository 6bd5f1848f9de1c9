// The error display: text with the full-stop rule, "Duoframe"
// as caption, the error icon and one OK button.

#include <QtTest>

#include "error_display.h"

// Checks the text and the message box that report errors to the user. One test runs a table of
// messages through ErrorText, comparing each result with the text expected on screen; the other
// builds a box with MakeErrorBox and reads its properties without showing it, so no click is
// needed.
class ErrorDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void AppendsFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Bitmap image is not valid"
                           << "Bitmap image is not valid.";
    QTest::newRow("has full stop") << "Stream read error."
                                   << "Stream read error.";
    // An empty message stays empty rather than turning into a lone full stop.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("exclamation") << "Oops!"
                                 << "Oops!";
    QTest::newRow("space") << "Trailing "
                           << "Trailing ";
    QTest::newRow("parenthesis") << "Code (5)"
                                 << "Code (5)";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("minus") << "a-"
                           << "a-";
    // With the "has full stop" row this pins the boundary on both sides: a final '.' (0x2E) is
    // left alone, while the very next character, '/' (0x2F), gets a full stop.
    QTest::newRow("slash sorts after") << "/tmp/x/"
                                       << "/tmp/x/.";
    QTest::newRow("digit") << "Code 5"
                           << "Code 5.";
  }

  void AppendsFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(duoframe::ErrorText(message.toStdString()), shown);
  }

  void BoxHasErrorIconCaptionAndOneOkButton() {
    const auto box = duoframe::MakeErrorBox(nullptr, QStringLiteral("Stream read error."));
    QCOMPARE(box->text(), QStringLiteral("Stream read error."));
    QCOMPARE(box->windowTitle(), QStringLiteral("Duoframe"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    // Counts custom buttons too, which standardButtons() would not reveal, so the two checks
    // together prove that OK is the only one.
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->standardButtons(), QMessageBox::Ok);
  }
};

QTEST_MAIN(ErrorDisplayTest)
#include "ui_error_display_test.moc"
