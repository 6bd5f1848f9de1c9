// The About box: what it says, that OK is its only focus, and About showing
// the same box modally each time.

#include <QtTest>
#include <QtWidgets>

#include "window_fixture.h"

class AboutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void SaysNameVersionLicenceAndHomepage() {
    duoframe::AboutBox about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(Part<QLabel>(about, "programName")->text(), QStringLiteral("Duoframe V1"));
    QCOMPARE(Part<QLabel>(about, "makersNotice")->text(),
             QString::fromUtf8(duoframe::kMakersNotice));
    const QString version = Part<QLabel>(about, "versionAndLicence")->text();
    QVERIFY(version.contains(QStringLiteral(DUOFRAME_VERSION)));
    QVERIFY(version.contains(QStringLiteral("MIT")));
    QVERIFY(Part<QLabel>(about, "homepage")->text().contains(QStringLiteral("https://")));
    QCOMPARE(Part<QLabel>(about, "makerPicture")->pixmap().size(), QSize(81, 95));
    // The button is the only control that takes the keyboard focus.
    QPushButton* ok = Part<QPushButton>(about, "okButton");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    for (QWidget* control : about.findChildren<QWidget*>())
      QCOMPARE(control->focusPolicy() != Qt::NoFocus, control == ok);
    // Every text inside the box.
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    for (QLabel* label : about.findChildren<QLabel*>())
      QVERIFY2(about.rect().contains(label->geometry()), qPrintable(label->objectName()));
  }

  void AboutShowsSameBoxModally() {
    duoframe::MainWindow formWindow;
    WindowParts form(formWindow);
    form->show();
    duoframe::AboutBox* const about = form.aboutBox;
    QVERIFY(about->isHidden());
    QList<QWidget*> shownModal;
    QList<int> results;
    // First closed with OK, then with the title bar's close button.
    const std::function<void()> closers[] = {
        [about] { Part<QPushButton>(*about, "okButton")->click(); }, [about] { about->close(); }};
    for (const auto& close : closers) {
      QTimer::singleShot(0, [&] {
        shownModal << QApplication::activeModalWidget();
        close();
      });
      form.aboutAction->trigger();
      QVERIFY(about->isHidden());
      results << about->result();
    }
    QCOMPARE(shownModal, (QList<QWidget*>{about, about}));
    QCOMPARE(results, (QList<int>{QDialog::Accepted, QDialog::Rejected}));
  }
};

QTEST_MAIN(AboutBoxTest)
#include "ui_about_box_test.moc"
