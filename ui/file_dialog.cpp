/*
 * Runs Qt's file dialog from the settings in a FileDialog and writes the chosen path back into it.
 * The dialog does not ask about overwriting; a saving caller settles the final name, then calls
 * ConfirmReplaceBox if that file exists. PictureFileFilters supplies name filters for opening
 * pictures.
 */
#include "file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace duoframe {

QStringList PictureFileFilters() {
  QStringList patterns;
  for (const char* suffix :
       {"bmp", "png", "jpg", "jpeg", "jpe", "gif", "tif", "tiff", "webp", "heic", "heif", "avif"}) {
    const QString lower = QString::fromLatin1(suffix);
    // Both cases are listed: "bmp" gives *.bmp and *.BMP.
    patterns << QStringLiteral("*.") + lower << QStringLiteral("*.") + lower.toUpper();
  }
  QStringList ifliPatterns;
  for (const char* suffix : {"ifli", "prg", "gun", "fp2", "pp", "d64"}) {
    const QString lower = QString::fromLatin1(suffix);
    ifliPatterns << QStringLiteral("*.") + lower << QStringLiteral("*.") + lower.toUpper();
  }
  return {QStringLiteral("Pictures (%1)").arg((patterns + ifliPatterns).join(QLatin1Char(' '))),
          QStringLiteral("C64 IFLI pictures (%1)").arg(ifliPatterns.join(QLatin1Char(' '))),
          QStringLiteral("All files (*)")};
}

bool ExecuteFileDialog(FileDialog& dialog, QWidget* parent) {
  QFileDialog window(parent);
  const bool saving = dialog.kind == FileDialog::Kind::kSave;
  window.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Used for opening too, so the typed name of a missing file is returned and the caller has to
  // cope with it.
  window.setFileMode(QFileDialog::AnyFile);
  window.setOption(QFileDialog::DontConfirmOverwrite, saving);
  if (!dialog.filters.isEmpty()) window.setNameFilters(dialog.filters);
  if (!dialog.title.isEmpty()) window.setWindowTitle(dialog.title);
  if (!dialog.folder.isEmpty()) window.setDirectory(dialog.folder);
  // Comes after setDirectory, so that a folder within the file name wins over dialog.folder.
  if (!dialog.fileName.isEmpty()) window.selectFile(dialog.fileName);
  if (window.exec() != QDialog::Accepted) return false;
  const QStringList chosen = window.selectedFiles();
  if (chosen.isEmpty()) return false;
  dialog.fileName = chosen.front();
  return true;
}

bool ConfirmReplaceBox(QWidget* parent, const QString& path) {
  // Shows the name without its folder; any answer but Yes counts as No.
  const QString text = QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                           .arg(QDir::toNativeSeparators(QFileInfo(path).fileName()));
  return QMessageBox::warning(parent, QFileDialog::tr("Save As"), text,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace duoframe
