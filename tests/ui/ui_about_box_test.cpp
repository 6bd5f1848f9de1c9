// The About box: its window and controls, and About showing the same box
// modally each time.

#include <QtTest>
#include <QtWidgets>

#include "Unit1.h"
#include "Unit2.h"

class AboutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void Window() {
    duoframe::TForm2 about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.pos(), QPoint(192, 107));
    QCOMPARE(about.size(), QSize(310, 128));
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QCOMPARE(about.font().pixelSize(), 11);
  }

  void Controls() {
    duoframe::TForm2 about;
    QCOMPARE(about.Bevel1->geometry(), QRect(8, 8, 96, 110));
    QCOMPARE(about.Image1->geometry(), QRect(16, 16, 80, 94));
    QCOMPARE(about.Image1->pixmap().size(), QSize(81, 95));
    QCOMPARE(about.Image1->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(about.Label1->geometry(), QRect(120, 32, 175, 16));
    QCOMPARE(about.Label1->text(), QStringLiteral("Duoframe V1"));
    QVERIFY(about.Label1->font().bold());
    QCOMPARE(about.Label1->font().pixelSize(), 13);
    QCOMPARE(about.Label2->geometry(), QRect(116, 48, 184, 13));
    QCOMPARE(about.Label2->text(), QString::fromUtf8(duoframe::kMakersNotice));
    QCOMPARE(about.Button1->geometry(), QRect(160, 72, 75, 25));
    QCOMPARE(about.Button1->text(), QStringLiteral("OK"));
    // The button is the only control that takes the keyboard focus.
    for (QWidget* control : about.findChildren<QWidget*>()) {
      QCOMPARE(control->focusPolicy() != Qt::NoFocus, control == about.Button1);
    }
  }

  void AboutShowsSameBoxModally() {
    duoframe::TForm1 form;
    form.show();
    duoframe::TForm2* const about = form.Form2;
    QVERIFY(about->isHidden());
    QList<QWidget*> shownModal;
    QList<int> results;
    // First closed with OK, then with the title bar's close button.
    const std::function<void()> closers[] = {[about] { about->Button1->click(); },
                                             [about] { about->close(); }};
    for (const auto& close : closers) {
      QTimer::singleShot(0, [&] {
        shownModal << QApplication::activeModalWidget();
        close();
      });
      form.About1->trigger();
      QVERIFY(about->isHidden());
      results << about->result();
    }
    QCOMPARE(shownModal, (QList<QWidget*>{about, about}));
    QCOMPARE(form.Form2, about);
    QCOMPARE(results, (QList<int>{QDialog::Accepted, QDialog::Rejected}));
  }
};

QTEST_MAIN(AboutBoxTest)
#include "ui_about_box_test.moc"
