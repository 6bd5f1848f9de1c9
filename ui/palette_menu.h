#pragma once
// The main window's Palette menu: the colours the user's C64 shows, chosen
// from the built-in palettes or loaded from a .vpl file. The choice is
// remembered between runs and flows into every conversion, the preview and
// what the C64 shows.

#include <array>

#include <QObject>
#include <QString>

#include "duoframe/palette.h"

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QStatusBar;

namespace duoframe {

struct WindowHooks;

class PaletteMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the menu to the window's menu bar, before View, and chooses the
  // palette remembered from the last run (the default where there is none,
  // or where its file no longer reads).
  // `hooks` run the file dialog and show errors; `status` shows a note when
  // the remembered palette no longer reads.
  PaletteMenu(QObject* owner, QMenuBar* bar, QAction* before, const WindowHooks& hooks,
              QStatusBar* status);

  QMenu* paletteMenu;
  std::array<QAction*, kBuiltInPalettes.size()> builtInActions;  // in kBuiltInPalettes order
  QAction* paletteFileAction;      // the file loaded last; hidden until there is one
  QAction* loadPaletteFileAction;  // "Load Palette File..."

  const Palette& Current() const { return current_; }
  // The choice: a built-in palette's name or a .vpl file's full path.
  const QString& Choice() const { return choice_; }
  // Chooses a built-in palette by name or reads a .vpl file. A file that
  // cannot be read leaves everything as it was and returns the message.
  bool Choose(const QString& nameOrPath, QString& error);

 signals:
  // Current() holds another palette.
  void PaletteChanged();

 private:
  void LoadFileClick();
  void ShowChoice();

  const WindowHooks& hooks_;
  QActionGroup* group_;
  Palette current_ = kStandardPalette;
  QString choice_ = QString::fromLatin1(kBuiltInPalettes[0].name.data());
};

}  // namespace duoframe
