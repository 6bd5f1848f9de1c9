// Started without a display, the desktop program says so in one line and
// ends with status 1 instead of aborting.

#include <QtTest>

class NoDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void SaysSoAndEnds() {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(DUOFRAME_PROGRAM), {});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardError(),
             QByteArray("duoframe: cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY); "
                        "duoframe-convert converts without one\n"));
    QVERIFY(program.readAllStandardOutput().isEmpty());
  }
};

QTEST_GUILESS_MAIN(NoDisplayTest)
#include "ui_no_display_test.moc"
