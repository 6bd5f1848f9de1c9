#pragma once
// The main window: the banner; under it the stage, with the picture panes
// (PicturePanes: the source picture and its preview, as large as the room
// allows) and the row of setting controls under them (SettingControls: the
// dithering choice, the offsets, the flicker weight, progress bar, Convert
// and Defaults); the File, Edit, Picture, Palette, View, Settings and About
// menus and the status bar. It shows a ConversionDocument and turns commands
// into the document's work; every setting it holds is one SettingsValue
// (Settings()), remembered, saved and loaded as a settings file, and given
// as a duoframe-convert command line.
//
//   duoframe::MainWindow window;
//   window.show();
//   window.OpenFile(path);   // as File > Open does after its dialog
//
// Tests reach the controls by their object names (convertButton, redOffset,
// sourceView, saveProgramAction, ...) and script the boxes through Hooks().

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>

#include "duoframe/engine.h"
#include "duoframe/output_formats.h"
#include "duoframe/settings.h"
#include "window_hooks.h"

class QAction;
class QBoxLayout;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;

namespace duoframe {

class AboutBox;
class AdjustColorsDialog;
class DitheringDialog;
class ConversionDocument;
class EditMode;
class EmulatorLauncher;
class PaletteMenu;
class PicturePanes;
class PreviewChoice;
class SettingControls;
struct SaveCommand;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Loads the picture file at `path` as Open does after its dialog; an error
  // goes to the error display. For the command line, dropped and recent files.
  void OpenFile(const QString& path);
  // The conversion settings the controls hold now.
  ConvertSettings CurrentSettings() const;
  // Every setting the window holds (the controls, the colour adjustments,
  // the palette, the framing and the last save's form), as the settings
  // file and the command line have them.
  SettingsValue Settings() const;
  // The duoframe-convert command that repeats the last save (Edit > Copy
  // Command Line).
  QString CommandLine() const;
  // The boxes and processes the window uses; tests replace them.
  WindowHooks& Hooks() { return hooks_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void CreateActions();
  void CreateMenus();
  void ConnectDocument();
  void SetTabOrder();

  // Commands.
  void OpenPicture();
  void OpenRecent(const QString& path);
  void FillRecentMenu();
  void Convert();
  void RestoreAllDefaults();
  void SaveSettings();
  void LoadSettings();
  void CopyCommandLine();
  // Shows `value` in the row of controls and the colour adjustments.
  void ShowSettings(const SettingsValue& value);
  // Shows `value` everywhere, framing and palette included.
  void ApplySettings(const SettingsValue& value);

  void Save(const SaveCommand& command);
  void ExportPreview();
  void RunInEmulator();
  void ChooseEmulator();
  void CopyPreview();
  void ShowAbout();

  // Runs a command; an error escaping it ends it and goes to the error display.
  template <typename Command>
  void Run(Command command);
  // Asks for the file a save writes: the dialog proposes `proposed` and runs
  // until it is cancelled or names a file that does not exist or may be
  // replaced. Empty when cancelled.
  // `pathFor` gives the file written for a chosen name (an extension added).
  QString ChooseSavePath(FileDialog& dialog, const std::function<QString(const QString&)>& pathFor);
  // The converted picture's name with `suffix`, in the folder last used.
  QString ProposedName(const QString& suffix) const;
  // Asks about an unsaved conversion; false when the window is to stay.
  bool MaySetConversionAside();

  void ShowPicture();
  void ShowConversion();
  void UpdateActions();
  void UpdateEmulatorAction();
  void ConversionSettingChanged();
  QString PictureHint() const;
  void RememberWindow();
  void FitControlsWidth();
  void ArrangeStage();

  WindowHooks hooks_;
  ConversionDocument* document_;
  EmulatorLauncher* emulator_;

  QFrame* bannerFrame_;
  QLabel* banner_;
  QWidget* stage_;
  QBoxLayout* stageLayout_;  // the panes, then the controls: down or across
  QBoxLayout* centred_;  // the controls, centred across the other way             // the panes and
                         // the controls, centred below the banner
  PicturePanes* panes_;  // the two pictures
  SettingControls* controls_;  // the row of controls under them
  QLabel* previewCaption_;
  std::array<QLabel*, 2> statusPanels_;  // the file loaded; what happened last
  QProgressBar* progressBar_;
  QPushButton* convertButton_;
  QPushButton* defaultsButton_;

  QMenu* fileMenu_;
  QMenu* openRecentMenu_;
  QMenu* exportMenu_;
  QMenu* editMenu_;
  QMenu* pictureMenu_;
  QMenu* viewMenu_;
  QMenu* settingsMenu_;
  QAction* openAction_;
  QList<QAction*> saveActions_;  // every command that writes the conversion
  QAction* exportPreviewAction_;
  QAction* runInEmulatorAction_;
  QAction* chooseEmulatorAction_;
  QAction* quitAction_;
  QAction* copyAction_;
  QAction* copyCommandLineAction_;
  QAction* restoreAllDefaultsAction_;
  QAction* saveSettingsAction_;
  QAction* loadSettingsAction_;
  QAction* convertAutomaticallyAction_;
  QAction* aboutAction_;

  PreviewChoice* previews_;
  PaletteMenu* palettes_;
  AdjustColorsDialog* adjustments_;
  DitheringDialog* dithering_;  // Picture > Dithering...
  AboutBox* aboutBox_;
  EditMode* editMode_ = nullptr;
  QTimer* autoConvert_;
  QTimer* remember_;  // writes the settings when changes come to rest

  // What status panel 1 says about the framing of the loaded picture, and
  // whether it says instead that the preview is of an earlier picture.
  QString framingHint_;
  bool stale_ = false;
  // True while ApplySettings sets the controls: their changes are one.
  bool applying_ = false;
  // What the last save wrote, for the command line.
  struct LastSave {
    OutputFormat format;
    QString path;
  };
  std::optional<LastSave> lastSave_;
  // The settings of the conversion shown; none for an IFLI picture as loaded.
  std::optional<SettingsValue> convertedSettings_;
};

}  // namespace duoframe
