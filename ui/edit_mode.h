#pragma once
// The main window's edit mode: the touch-up tools in a tool bar (pencil,
// fill, colour picker, the lock, detail and no-flicker brushes, the brush
// size, the 16 colours, keys 0-9 and A-F), the zoomable edit view in the
// place of the picture panes, and the commands in the Edit and View menus
// (Edit Mode, Undo, Redo, Re-plan With Marks, Save Edits, Load Edits, and
// Zoom: in, out, to fit, 1:1, the cell grid). The edits go to the document, so that every save
// writes the touched-up picture and the unsaved question covers it.
//
//   editMode_ = new EditMode(this, panes_, editMenu_, *document_);

#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "duoframe/palette.h"
#include "duoframe/settings.h"

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;

namespace duoframe {

class ConversionDocument;
class EditController;
struct FileDialog;
class EditView;
class PicturePanes;

class EditMode : public QObject {
  Q_OBJECT

 public:
  EditMode(QMainWindow* window, PicturePanes* panes, QMenu* editMenu, ConversionDocument& document);

  EditController& Controller() const { return *controller_; }
  // Undo and Redo also take back the window's setting changes: `read` gives
  // the window's settings, `apply` shows settings again; the window calls
  // SettingsChanged after each change the user makes.
  void TrackSettings(std::function<SettingsValue()> read, std::function<void(const SettingsValue&)> apply);
  void SettingsChanged();
  void Undo();
  void Redo();
  // How the edit files are chosen, read about and failed: the window's own
  // dialogs and questions (a save asks before replacing a file and adds
  // ".txt" to a name without an extension).
  struct Files {
    std::function<QString(FileDialog&, const std::function<QString(const QString&)>&)> chooseSave;
    std::function<bool(FileDialog&)> chooseOpen;
    std::function<void(const QString&)> showError;
    // The name a save proposes: the picture's own with `suffix`, in the
    // folder last used.
    std::function<QString(const QString& suffix)> proposedName;
  };
  void SetFiles(Files files) { files_ = std::move(files); }
  // The edit file last saved or loaded while it still holds every edit made
  // since; empty when there is none (or no edits at all: HasEdits).
  QString EditsPath() const;
  bool HasEdits() const;
  EditView* View() const { return view_; }
  // The colour buttons show `palette`'s colours (the one the picture shows).
  void ShowPalette(const Palette& palette);
  // The width the texts beside the view take from its room.
  int SideWidth() const;
  bool Active() const;
  void SetActive(bool on);

 private:
  void CreateToolBar();
  void CreateActions(QMenu* editMenu);
  void ShowView(bool on);
  void Update();
  void ShowCursor(int x, int y);
  void SaveEdits();
  void LoadEdits();

  QMainWindow* window_;
  PicturePanes* panes_;
  ConversionDocument& document_;
  EditController* controller_;
  EditView* view_ = nullptr;  // while the edit mode is on
  bool grid_ = true;
  QToolBar* toolBar_;
  QWidget* info_;  // beside the view: the two texts below
  QLabel* cursorInfo_;
  QLabel* message_;
  QAction* modeAction_;
  QAction* undoAction_;
  QAction* redoAction_;
  QAction* replanAction_;
  QAction* saveEditsAction_;
  QAction* loadEditsAction_;
  QList<QAction*> modeActions_;  // enabled in the edit mode only
  QList<QAction*> colorActions_;
  // One timeline for Undo and Redo: the edit controller's steps and the
  // setting changes, in the order they were made.
  struct Step {
    bool settings = false;  // else a step of the edit controller
    SettingsValue before, after;
  };
  std::vector<Step> steps_;
  std::size_t done_ = 0;  // steps_[0..done_) are done
  std::function<SettingsValue()> readSettings_;
  std::function<void(const SettingsValue&)> applySettings_;
  SettingsValue lastSettings_;
  bool restoring_ = false;
  QElapsedTimer sinceSettings_;  // since the last setting change
  Files files_;
  QString editsPath_, editsPathText_;  // the edit file and the text it holds
  void AddStep(Step step);
};

}  // namespace duoframe
