/*
 * Adds commands for recent pictures, preview export, the emulator and copying to the main window's
 * menus and carries them out. BuildExtraCommands creates the actions and connects them to TForm1's
 * handlers; it needs File1, MainMenu1, Picture1, SaveIFLIRawData1 and Quit1 to exist already. The
 * copy, export and run handlers return quietly when there is nothing to work on and report success
 * in StatusPanels[1]; failures to write or start go to ShowError.
 */
#include "extra_commands.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>

#include "Unit1.h"
#include "emulator.h"
#include "error_display.h"
#include "settings_store.h"
#include "status_panel.h"

namespace duoframe {
namespace {

// Inserts directly in front of `before`, so successive calls with the same one appear in call
// order. The menu owns the action.
QAction* AddAction(QMenu* menu, QAction* before, const char* caption, const char* name) {
  auto* action = new QAction(QString::fromUtf8(caption), menu);
  action->setObjectName(QString::fromLatin1(name));
  menu->insertAction(before, action);
  return action;
}

// Lists the recent pictures each time the submenu opens.
void FillRecentMenu(TForm1& form) {
  QMenu* menu = form.OpenRecent1;
  menu->clear();
  const QStringList files = RecentFilesSetting();
  for (int i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    QString caption = QFileInfo(path).fileName();
    // A single & would mark a shortcut letter; doubled, it is shown as itself: "a&b.png" becomes
    // "a&&b.png".
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The number goes in first and the file name last, so a %1 within a name is not replaced. The
    // first entry reads "&1 cat.png", with 1 as its key.
    QAction* item = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
    item->setToolTip(QDir::toNativeSeparators(path));
    item->setStatusTip(QDir::toNativeSeparators(path));
    QObject::connect(item, &QAction::triggered, &form, [&form, path] { form.OpenRecentClick(path); });
  }
  if (files.isEmpty()) menu->addAction(QStringLiteral("No Recent Pictures"))->setEnabled(false);
}

}  // namespace

void BuildExtraCommands(TForm1& form) {
  form.OpenRecent1 = new QMenu(QStringLiteral("Open &Recent"), form.File1);
  form.OpenRecent1->setObjectName(QStringLiteral("OpenRecent1"));
  form.OpenRecent1->menuAction()->setObjectName(QStringLiteral("OpenRecent1"));
  form.File1->insertMenu(form.SaveIFLIRawData1, form.OpenRecent1);
  QObject::connect(form.OpenRecent1, &QMenu::aboutToShow, &form, [&form] { FillRecentMenu(form); });
  // Filled once now as well, so the submenu is not empty before its first opening.
  FillRecentMenu(form);

  form.ExportPreview1 = AddAction(form.File1, form.Quit1, "&Export Preview...", "ExportPreview1");
  form.RunInEmulator1 = AddAction(form.File1, form.Quit1, "&Run in Emulator", "RunInEmulator1");
  form.RunInEmulator1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  form.ChooseEmulator1 =
      AddAction(form.File1, form.Quit1, "Choose E&mulator...", "ChooseEmulator1");

  form.EditMenu1 = new QMenu(QStringLiteral("&Edit"), form.MainMenu1);
  form.EditMenu1->setObjectName(QStringLiteral("EditMenu1"));
  form.EditMenu1->menuAction()->setObjectName(QStringLiteral("EditMenu1"));
  // Right after File on the bar, as usual.
  form.MainMenu1->insertMenu(form.Picture1->menuAction(), form.EditMenu1);
  form.Copy1 = form.EditMenu1->addAction(QStringLiteral("&Copy Preview"));
  form.Copy1->setObjectName(QStringLiteral("Copy1"));
  form.Copy1->setShortcut(QKeySequence::Copy);

  // Work from anywhere in the window, like the other menu commands.
  form.addActions({form.ExportPreview1, form.RunInEmulator1, form.Copy1});
  QObject::connect(form.ExportPreview1, &QAction::triggered, &form,
                   [&form] { form.ExportPreview1Click(form.ExportPreview1); });
  QObject::connect(form.RunInEmulator1, &QAction::triggered, &form,
                   [&form] { form.RunInEmulator1Click(form.RunInEmulator1); });
  QObject::connect(form.ChooseEmulator1, &QAction::triggered, &form,
                   [&form] { form.ChooseEmulator1Click(form.ChooseEmulator1); });
  QObject::connect(form.Copy1, &QAction::triggered, &form,
                   [&form] { form.Copy1Click(form.Copy1); });
}

// FindEmulator looks at the setting and PATH on each call, so this must run again when the
// conversion or the chosen emulator changes. A missing emulator is named before a missing
// conversion.
void UpdateEmulatorAction(TForm1& form) {
  const bool converted = form.Document->HasConversion();
  const bool found = !FindEmulator().isEmpty();
  form.RunInEmulator1->setEnabled(converted && found);
  form.RunInEmulator1->setToolTip(
      !found ? QStringLiteral("No C64 emulator found: install VICE (x64sc) or choose one with "
                              "File > Choose Emulator")
      : !converted ? QStringLiteral("Convert a picture first")
                   : QStringLiteral("Runs the conversion as a C64 program in %1")
                         .arg(QDir::toNativeSeparators(FindEmulator())));
}

// The entry may be stale, as files are not checked when the submenu is filled; a vanished one is
// taken off the list here and nothing is opened.
void TForm1::OpenRecentClick(const QString& path) {
  if (!QFileInfo::exists(path)) {
    RemoveRecentFile(path);
    ShowNote(QStringLiteral("%1 no longer exists; it is taken off the recent pictures.")
                 .arg(QDir::toNativeSeparators(path)));
    return;
  }
  RememberFolderOf(path);
  OpenFile(path);
}

void TForm1::Copy1Click(QObject*) {
  const QImage shown = ShownPreview();
  if (shown.isNull()) return;
  QGuiApplication::clipboard()->setImage(shown);
  StatusPanels[1]->setText(QStringLiteral("Copied the preview (%1x%2)")
                               .arg(shown.width())
                               .arg(shown.height()));
}

void TForm1::ExportPreview1Click(QObject*) {
  const QImage shown = ShownPreview();
  if (shown.isNull()) return;
  FileDialog dialog{FileDialog::Kind::kSave, {}, {QStringLiteral("PNG pictures (*.png)")}, {}};
  dialog.Folder = LastFolder();
  const QFileInfo converted(Document->ConvertedPath());
  // Proposes a name beside the converted picture, dropping only the last suffix: /a/cat.v2.png
  // gives /a/cat.v2-preview.png.
  dialog.FileName = converted.absoluteDir().filePath(converted.completeBaseName() +
                                                     QStringLiteral("-preview.png"));
  QString path;
  // Repeats until a name is settled or the dialog is cancelled. The suffix is added before the
  // existence test, so typing "cat" asks about cat.png, the file really written; answering No
  // brings the dialog back.
  for (;;) {
    if (!ExecuteDialog(dialog)) return;
    path = dialog.FileName;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    if (!QFileInfo::exists(path) || ConfirmReplace(path)) break;
  }
  RememberFolderOf(path);
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed write
  // leaves an existing picture as it was.
  QSaveFile file(path);
  QImageWriter writer(&file, "png");
  if (!file.open(QIODevice::WriteOnly) || !writer.write(shown) || !file.commit()) {
    // The writer still holds UnknownError when opening or committing failed; then the file has the
    // reason.
    const QString reason = writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                          : file.errorString();
    ShowError(ErrorText(QStringLiteral("Cannot write %1: %2")
                            .arg(QDir::toNativeSeparators(path), reason)
                            .toStdString()));
    return;
  }
  StatusPanels[1]->setText(QStringLiteral("Exported ") + path);
}

// An emulator can disappear after the action was enabled, hence the second look before starting
// it.
void TForm1::RunInEmulator1Click(QObject*) {
  if (!Document->HasConversion()) return;
  const QString emulator = FindEmulator();
  if (emulator.isEmpty()) return;
  QString program;
  if (DocumentError error = StartEmulator(emulator, program)) {
    ShowError(ErrorText(error->toStdString()));
    return;
  }
  StatusPanels[1]->setText(QStringLiteral("Started %1 on %2")
                               .arg(QFileInfo(emulator).fileName(), program));
}

void TForm1::ChooseEmulator1Click(QObject*) {
  FileDialog dialog{FileDialog::Kind::kOpen, {}, {QStringLiteral("All files (*)")}, {}};
  const QString chosen = ChosenEmulatorSetting();
  dialog.Folder = chosen.isEmpty() ? QStringLiteral("/usr/bin") : QFileInfo(chosen).absolutePath();
  if (!ExecuteDialog(dialog)) return;
  // A rejected choice leaves the earlier setting in force.
  if (!QFileInfo(dialog.FileName).isExecutable()) {
    ShowError(ErrorText(QStringLiteral("%1 is not a program")
                            .arg(QDir::toNativeSeparators(dialog.FileName))
                            .toStdString()));
    return;
  }
  SetChosenEmulatorSetting(dialog.FileName);
  // Comes after the setting is stored, because FindEmulator reads it anew on each call.
  UpdateActions();
}

}  // namespace duoframe
