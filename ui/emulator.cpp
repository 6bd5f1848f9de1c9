/*
 * Starts an emulator on a temporary program file and watches it until it ends. Start writes the
 * file, spawns the process, records both in runs_ and wakes the timer; Poll reaps ended children,
 * deletes their files and emits Failed for early errors. The timer runs only while runs_ has
 * entries, and the destructor deletes the files of those still listed.
 */
#include "emulator.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>

#include "settings_store.h"

extern char** environ;

namespace duoframe {
namespace {

// How long after its start an emulator's failure is reported.
constexpr qint64 kEarlyEndMs = 2000;
constexpr int kPollMs = 100;

// The status must come from a waitpid that returned the child's pid. A child that returned 1 gives
// "ended with exit status 1".
QString HowItEnded(int status) {
  if (WIFSIGNALED(status))
    return QStringLiteral("was ended by signal %1 (%2)")
        .arg(WTERMSIG(status))
        .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
  return QStringLiteral("ended with exit status %1").arg(WEXITSTATUS(status));
}

}  // namespace

QString FindEmulator() {
  const QString chosen = ChosenEmulatorSetting();
  if (!chosen.isEmpty() && QFileInfo(chosen).isExecutable()) return chosen;
  for (const char* name : {"x64sc", "x64"}) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!found.isEmpty()) return found;
  }
  return {};
}

EmulatorLauncher::EmulatorLauncher(QObject* parent) : QObject(parent), poll_(new QTimer(this)) {
  poll_->setInterval(kPollMs);
  connect(poll_, &QTimer::timeout, this, &EmulatorLauncher::Poll);
}

// Emulators still running stay; their programs go (they have read them).
EmulatorLauncher::~EmulatorLauncher() {
  for (const Run& run : runs_) QFile::remove(run.program);
}

DocumentError EmulatorLauncher::Start(const QString& emulator, const ConversionDocument& document,
                                      QString& program) {
  QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("duoframe-XXXXXX.prg")));
  // The file has to outlive this object, as the emulator reads it after Start returns, so the
  // failure paths below remove it by hand.
  file.setAutoRemove(false);
  if (!file.open()) {
    return QStringLiteral("Cannot create a temporary file in %1: %2")
        .arg(QDir::toNativeSeparators(QDir::tempPath()), file.errorString());
  }
  const QString path = file.fileName();
  file.close();
  if (DocumentError error = document.Save(path, OutputFormat::kExecutable)) {
    QFile::remove(path);
    return error;
  }
  const std::string command = QFile::encodeName(emulator).toStdString();
  const std::string argument = QFile::encodeName(path).toStdString();
  std::string autostart = "-autostart";
  char* argv[] = {const_cast<char*>(command.c_str()), autostart.data(),
                  const_cast<char*>(argument.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself instead of setting errno.
  if (const int error = posix_spawn(&pid, command.c_str(), nullptr, nullptr, argv, environ)) {
    QFile::remove(path);
    return QStringLiteral("Cannot start the emulator %1: %2")
        .arg(QDir::toNativeSeparators(emulator), QString::fromLocal8Bit(std::strerror(error)));
  }
  runs_.push_back({pid, emulator, path, QDateTime::currentMSecsSinceEpoch()});
  // Goes back to the short interval, which Poll may have stretched to 1000 ms for older emulators.
  poll_->start(kPollMs);
  program = path;
  return std::nullopt;
}

// Reaps the emulators that ended, removes their programs and reports those
// that failed early.
void EmulatorLauncher::Poll() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QStringList failures;
  bool young = false;
  for (auto run = runs_.begin(); run != runs_.end();) {
    int status = 0;
    const pid_t ended = waitpid(run->pid, &status, WNOHANG);
    if (ended == 0) {
      young = young || now - run->startedMs <= kEarlyEndMs;
      ++run;
      continue;
    }
    QFile::remove(run->program);
    // A waitpid error (-1) also drops the run, but leaves no meaningful status, so it is not
    // counted as a failure.
    const bool failed = ended == run->pid && (WIFSIGNALED(status) || WEXITSTATUS(status) != 0);
    // An end is noticed up to one poll late: an emulator that died after 1950 ms may be seen at
    // 2050 ms, which the extra 100 ms still admits.
    if (failed && now - run->startedMs <= kEarlyEndMs + kPollMs) {
      failures << QStringLiteral("The emulator %1 %2")
                      .arg(QDir::toNativeSeparators(run->emulator), HowItEnded(status));
    }
    run = runs_.erase(run);
  }
  // Past their first seconds, the emulators are looked at less often.
  if (runs_.empty()) poll_->stop();
  else poll_->setInterval(young ? kPollMs : 10 * kPollMs);
  // Emitted after the loop, so that a slot calling Start cannot grow runs_ under the iterator.
  for (const QString& failure : failures) emit Failed(failure);
}

}  // namespace duoframe
