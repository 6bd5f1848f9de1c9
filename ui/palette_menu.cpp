/*
 * Turns a palette name or file path into the current colours and keeps the menu's check mark, the
 * stored setting and the listeners in step with it. The remembered setting, a clicked item and the
 * file dialog all go through Choose, which alone changes choice_ and current_. ShowChoice then
 * derives the check mark from choice_, so a failed choice can be undone by calling it again.
 */
#include "palette_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "duoframe/message.h"
#include "duoframe/palette_reader.h"
#include "duoframe/settings.h"
#include "settings_store.h"
#include "window_hooks.h"

namespace duoframe {
namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString NameOf(const BuiltInPalette& entry) {
  return Text(entry.name);
}

// The settings table's word for a built-in palette, with its caption and help.
const SettingChoice& ChoiceOf(const BuiltInPalette& entry) {
  for (const SettingChoice& choice : FindSetting("palette")->choices) {
    if (choice.word == entry.name) return choice;
  }
  // qFatal ends the program, so a palette added to kBuiltInPalettes needs a choice with the same
  // word in the settings table.
  qFatal("the settings table has no palette %s", entry.name.data());
}

}  // namespace

// Holds `hooks` by reference: they must outlive the menu, and one replaced later takes effect at
// the next click.
PaletteMenu::PaletteMenu(QObject* owner, QMenuBar* bar, QAction* before, const WindowHooks& hooks,
                         QStatusBar* status)
    : QObject(owner), hooks_(hooks) {
  paletteMenu = new QMenu(Text(FindSetting("palette")->caption), bar);
  paletteMenu->setObjectName(QStringLiteral("paletteMenu"));
  paletteMenu->menuAction()->setObjectName(QStringLiteral("paletteMenu"));
  bar->insertMenu(before, paletteMenu);
  // The group is exclusive, so checking one item unchecks the others; ShowChoice relies on this
  // and never unchecks anything itself.
  group_ = new QActionGroup(this);
  for (std::size_t i = 0; i < builtInActions.size(); ++i) {
    const QString name = NameOf(kBuiltInPalettes[i]);
    const SettingChoice& choice = ChoiceOf(kBuiltInPalettes[i]);
    QAction* action = paletteMenu->addAction(Text(choice.caption));
    action->setToolTip(Text(choice.help));
    action->setObjectName(QStringLiteral("Palette_") + name);
    action->setCheckable(true);
    group_->addAction(action);
    connect(action, &QAction::triggered, this, [this, name] {
      QString ignored;
      Choose(name, ignored);
    });
    builtInActions[i] = action;
  }
  paletteMenu->addSeparator();
  paletteFileAction = paletteMenu->addAction(QString());
  paletteFileAction->setObjectName(QStringLiteral("paletteFileAction"));
  paletteFileAction->setCheckable(true);
  paletteFileAction->setVisible(false);
  group_->addAction(paletteFileAction);
  connect(paletteFileAction, &QAction::triggered, this, [this] {
    QString error;
    if (!Choose(paletteFileAction->data().toString(), error)) {
      // The click has already checked this item; since the failed Choose left choice_ alone, this
      // moves the mark back to the palette in use.
      ShowChoice();
      hooks_.showError(QString::fromStdString(WithFullStop(error.toStdString())));
    }
  });
  loadPaletteFileAction = paletteMenu->addAction(QStringLiteral("&Load Palette File..."));
  loadPaletteFileAction->setObjectName(QStringLiteral("loadPaletteFileAction"));
  connect(loadPaletteFileAction, &QAction::triggered, this, &PaletteMenu::LoadFileClick);

  QString error;
  // A PaletteChanged emitted here comes before the creator can connect, so it has to read
  // Current() afterwards. A failed load leaves the stored setting as it is, and the file is tried
  // again next run.
  const QString remembered = PaletteSetting();
  if (!remembered.isEmpty() && !Choose(remembered, error)) {
    status->showMessage(QStringLiteral("Standard palette: ") + error, 10000);
  }
  ShowChoice();
}

bool PaletteMenu::Choose(const QString& nameOrPath, QString& error) {
  // Loads into a local, so that a failure returns before any member, item or setting changes.
  Palette palette{};
  std::string message;
  if (!LoadPalette(nameOrPath.toStdString(), palette, message)) {
    error = QString::fromStdString(message);
    return false;
  }
  bool builtIn = false;
  for (const auto& entry : kBuiltInPalettes) builtIn = builtIn || NameOf(entry) == nameOrPath;
  // A full path keeps the stored choice valid when a later run starts in another folder.
  choice_ = builtIn ? nameOrPath : QFileInfo(nameOrPath).absoluteFilePath();
  if (!builtIn) {
    paletteFileAction->setData(choice_);
    // A single & in a menu text marks a shortcut letter, so "a&b.vpl" is set as "a&&b.vpl".
    paletteFileAction->setText(
        QFileInfo(choice_).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));
    paletteFileAction->setToolTip(choice_);
    paletteFileAction->setVisible(true);
  }
  SetPaletteSetting(choice_);
  ShowChoice();
  // Compares colours, not names: switching to a file with identical colours changes Choice()
  // without a signal. Emitting last lets listeners see the new choice and setting.
  if (palette != current_) {
    current_ = palette;
    emit PaletteChanged();
  }
  return true;
}

void PaletteMenu::ShowChoice() {
  for (std::size_t i = 0; i < builtInActions.size(); ++i) {
    if (NameOf(kBuiltInPalettes[i]) == choice_) builtInActions[i]->setChecked(true);
  }
  if (paletteFileAction->isVisible() && paletteFileAction->data().toString() == choice_)
    paletteFileAction->setChecked(true);
}

void PaletteMenu::LoadFileClick() {
  FileDialog dialog{FileDialog::Kind::kOpen,
                    {},
                    {QStringLiteral("VICE palette files (*.vpl)"), QStringLiteral("All files (*)")},
                    LastFolder(),
                    QStringLiteral("Load Palette File")};
  if (!hooks_.executeDialog(dialog)) return;
  // Remembered before the file is read, so the folder is kept even when the palette fails to load.
  RememberFolderOf(dialog.fileName);
  QString error;
  if (!Choose(dialog.fileName, error))
    hooks_.showError(QString::fromStdString(WithFullStop(error.toStdString())));
}

}  // namespace duoframe
