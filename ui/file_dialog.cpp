#include "file_dialog.h"

#include <QFileDialog>

namespace duoframe {

QStringList PictureFileFilters() {
  QStringList patterns;
  for (const char* suffix :
       {"bmp", "png", "jpg", "jpeg", "jpe", "gif", "tif", "tiff", "webp", "heic", "heif", "avif"}) {
    const QString lower = QString::fromLatin1(suffix);
    patterns << QStringLiteral("*.") + lower << QStringLiteral("*.") + lower.toUpper();
  }
  return {QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' '))),
          QStringLiteral("All files (*)")};
}

bool ExecuteFileDialog(FileDialog& dialog, QWidget* parent) {
  QFileDialog window(parent);
  const bool saving = dialog.kind == FileDialog::Kind::Save;
  window.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  window.setFileMode(QFileDialog::AnyFile);
  window.setOption(QFileDialog::DontConfirmOverwrite, saving);
  if (!dialog.Filters.isEmpty()) window.setNameFilters(dialog.Filters);
  if (!dialog.Folder.isEmpty()) window.setDirectory(dialog.Folder);
  if (!dialog.FileName.isEmpty()) window.selectFile(dialog.FileName);
  if (window.exec() != QDialog::Accepted) return false;
  const QStringList chosen = window.selectedFiles();
  if (chosen.isEmpty()) return false;
  dialog.FileName = chosen.front();
  return true;
}

}  // namespace duoframe
