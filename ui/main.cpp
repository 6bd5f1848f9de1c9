// Start-up: the application object, the main window (which creates the About
// box hidden), the picture named on the command line, the message loop; the
// result is 0, or 1 when there is no display to open the window on.

#include <cstdio>
#include <cstring>
#include <exception>

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMetaObject>

#include "duoframe/huge_page_memory.h"
#include "main_window.h"
#include "error_display.h"
#include "settings_store.h"

namespace {

// With DUOFRAME_EXIT_WHEN_SHOWN set in the environment the program ends right
// after the main window's first paint: start-up timings use this.
class ExitWhenShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return false;
  }
};

// True when the toolkit would find no window system to open the window on:
// no X or Wayland display and no platform chosen in the environment or with
// -platform. The toolkit would end the program with a core dump.
bool NoDisplay(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
      return false;
  }
  return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
         qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (NoDisplay(argc, argv)) {
    std::fputs(
        "duoframe: cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY); "
        "duoframe-convert converts without one\n",
        stderr);
    return 1;
  }
  duoframe::UseHugePageWorkingMemory();
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QString::fromLatin1(duoframe::kSettingsOrganization));
  QApplication::setApplicationName(QString::fromLatin1(duoframe::kSettingsApplication));
  QApplication::setApplicationVersion(QStringLiteral(DUOFRAME_VERSION));
  // Matches duoframe.desktop, so that the desktop shows the program's icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("duoframe"));
  try {
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/duoframe/duoframe.png")));
    duoframe::MainWindow window;
    ExitWhenShown exitWhenShown;
    if (qEnvironmentVariableIsSet("DUOFRAME_EXIT_WHEN_SHOWN"))
      window.installEventFilter(&exitWhenShown);
    window.show();
    // `duoframe FILE` opens FILE as Open would, once the window is up.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
      const QString path = arguments.at(1);
      QMetaObject::invokeMethod(
          &window, [&window, path] { window.OpenFile(path); }, Qt::QueuedConnection);
    }
    QApplication::exec();
  } catch (const std::exception& error) {
    duoframe::ShowErrorBox(nullptr, duoframe::ErrorText(error.what()));
  }
  return 0;
}
