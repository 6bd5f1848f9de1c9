#include "emulator.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "settings_store.h"

namespace duoframe {

QString FindEmulator() {
  const QString chosen = ChosenEmulatorSetting();
  if (!chosen.isEmpty() && QFileInfo(chosen).isExecutable()) return chosen;
  for (const char* name : {"x64sc", "x64"}) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!found.isEmpty()) return found;
  }
  return {};
}

DocumentError RunInEmulator(const QString& emulator, const ConversionDocument& document,
                            QString& program) {
  QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("duoframe-XXXXXX.prg")));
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
  if (!QProcess::startDetached(emulator, {QStringLiteral("-autostart"), path})) {
    QFile::remove(path);
    return QStringLiteral("Cannot start the emulator %1").arg(QDir::toNativeSeparators(emulator));
  }
  program = path;
  return std::nullopt;
}

}  // namespace duoframe
