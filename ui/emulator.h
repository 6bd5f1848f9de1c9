#pragma once
// Running the current conversion in a C64 emulator: VICE's x64sc (else x64),
// found on PATH or chosen once by the user and remembered. The emulator runs
// as a process of its own and stays when the program ends. One that cannot
// start, or ends with an error within its first two seconds, is reported
// with its exit status. The temporary programs are removed when their
// emulator ends, and the rest when the launcher goes (at the program's end).
//
//   auto* launcher = new EmulatorLauncher(window);
//   connect(launcher, &EmulatorLauncher::Failed, ...);   // "x64sc ended ..."
//   if (auto error = launcher->Start(FindEmulator(), document, program)) ...

#include <sys/types.h>

#include <vector>

#include <QObject>
#include <QString>

#include "conversion_document.h"

class QTimer;

namespace duoframe {

// The emulator to run: the one chosen by the user if it still exists, else
// x64sc, else x64 on PATH; empty when there is none.
QString FindEmulator();

class EmulatorLauncher : public QObject {
  Q_OBJECT

 public:
  explicit EmulatorLauncher(QObject* parent);
  ~EmulatorLauncher() override;

  // Writes the document's conversion as a C64 program to a new temporary
  // file and starts `emulator` on it with autostart. On success `program`
  // names the file.
  [[nodiscard]] DocumentError Start(const QString& emulator, const ConversionDocument& document,
                                    QString& program);

 signals:
  // An emulator ended with an error (or a signal) within two seconds of
  // its start: the message names it and how it ended.
  void Failed(const QString& message);

 private:
  struct Run {
    pid_t pid;
    QString emulator;
    QString program;
    qint64 startedMs;
  };
  void Poll();

  std::vector<Run> runs_;
  QTimer* poll_;
};

}  // namespace duoframe
