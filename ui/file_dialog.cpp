#include "file_dialog.h"

#include <QFileDialog>

namespace duoframe {

bool ExecuteFileDialog(FileDialog& dialog, QWidget* parent) {
  QFileDialog window(parent);
  const bool saving = dialog.kind == FileDialog::Kind::Save;
  window.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  window.setFileMode(QFileDialog::AnyFile);
  window.setOption(QFileDialog::DontConfirmOverwrite, saving);
  if (!dialog.FileName.isEmpty()) window.selectFile(dialog.FileName);
  if (window.exec() != QDialog::Accepted) return false;
  const QStringList chosen = window.selectedFiles();
  if (chosen.isEmpty()) return false;
  dialog.FileName = chosen.front();
  return true;
}

}  // namespace duoframe
