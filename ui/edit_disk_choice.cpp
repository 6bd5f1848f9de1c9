/*
 * Asks which picture of a D64 disk image to open and turns the answer into a path.
 * ChooseDiskPicture reads the file, has its directory parsed and lists the pictures found; a
 * failure or a disk without pictures is told through the hooks and gives an empty path.
 */
#include "edit_disk_choice.h"

#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QStringList>

#include "duoframe/disk_reading.h"
#include "window_hooks.h"

namespace duoframe {

bool IsDiskImagePath(const QString& path) {
  return path.endsWith(QStringLiteral(".d64"), Qt::CaseInsensitive);
}

QString ChooseDiskPicture(QWidget* parent, const QString& diskPath, const WindowHooks& hooks) {
  QFile file(diskPath);
  if (!file.open(QIODevice::ReadOnly)) {
    hooks.showError(QStringLiteral("Cannot open file %1: %2").arg(diskPath, file.errorString()));
    return {};
  }
  // The read is capped one byte above the image size plus one byte a block, so a longer file still
  // shows as too long without being loaded whole.
  const QByteArray bytes = file.read(static_cast<qint64>(kDiskImageSize + kDiskBlocks + 1));
  // The span only borrows from `bytes`, which must outlive the last use of `disk`.
  const std::span<const std::uint8_t> disk(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           static_cast<std::size_t>(bytes.size()));
  DiskDirectory directory;
  std::string error;
  if (!ReadDiskDirectory(disk, directory, error)) {
    hooks.showError(QStringLiteral("Cannot read %1: %2").arg(diskPath, QString::fromStdString(error)));
    return {};
  }
  QStringList names;
  for (const DiskPicture& picture : DiskPictures(disk, directory)) names << QString::fromStdString(picture.name);
  if (names.isEmpty()) {
    hooks.showNote(QStringLiteral("%1 holds no IFLI picture.").arg(QFileInfo(diskPath).fileName()));
    return {};
  }
  QString name = names.front();
  if (names.size() > 1) {
    bool chosen = false;
    name = QInputDialog::getItem(parent, QStringLiteral("Open Picture from Disk"),
                                 QStringLiteral("Pictures on %1:").arg(QFileInfo(diskPath).fileName()), names,
                                 0, false, &chosen);
    if (!chosen) return {};
  }
  return diskPath + QStringLiteral(":") + name;
}

}  // namespace duoframe
