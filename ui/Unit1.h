#pragma once
// The main window: banner, source picture, preview, the dithering choice, the
// three channel sliders with their edit boxes, progress bar, Convert and
// Defaults, the File and About menu and the status bar; and its handlers.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QMainWindow>

#include "conversion_document.h"
#include "duoframe/engine.h"
#include "file_dialog.h"

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QImage;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QStatusBar;
class QTimer;

namespace duoframe {

class GrowingLayout;
class AdjustColorsDialog;
class PaletteMenu;
class PreviewChoice;
class TForm2;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* owner = nullptr);
  ~TForm1() override;

  // Controls. Positions are in the client area below the menu bar.
  QLabel* Image1;  // source picture
  QLabel* Image2;  // preview
  QLabel* Image3;  // banner
  FileDialog OpenDialog1{FileDialog::Kind::kOpen, {}, PictureFileFilters(), {}};
  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* Open1;
  QAction* SaveIFLIRawData1;
  QAction* SaveC64Executable1;
  QAction* Quit1;
  QAction* About1;
  QFrame* Bevel1;
  QFrame* Bevel2;
  QFrame* Bevel3;
  QStatusBar* StatusBar1;
  std::array<QLabel*, 2> StatusPanels;  // panel 0: the file last loaded; panel 1 stays empty
  QProgressBar* ProgressBar1;
  QGroupBox* RadioGroup1;
  QRadioButton* RadioButton1;  // Floyd-Steinberg
  QRadioButton* RadioButton2;  // nearest colour
  QGroupBox* GroupBox1;
  QSlider* TrackBar1;  // red offset
  QSlider* TrackBar2;  // green offset
  QSlider* TrackBar3;  // blue offset
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QPushButton* Button1;  // Convert
  FileDialog SaveDialog1{FileDialog::Kind::kSave, {}, {}, {}};
  QPushButton* Button2;  // Defaults

  // The interlace mode, which plans both frames together, and its flicker
  // weight (enabled while the mode is chosen).
  QRadioButton* RadioButton3;  // Interlace
  QGroupBox* GroupBox2;        // flicker weight
  QSlider* TrackBar4;          // 0..kMaxFlickerWeight
  QLineEdit* Edit4;
  // View menu, before About on the bar.
  QMenu* View1;
  QAction* ConvertAutomatically1;  // checkable, remembered between runs
  // The View menu's preview choice and zoom window (preview_choice.cpp).
  PreviewChoice* Previews;
  // The Palette menu (palette_menu.cpp) and Picture > Adjust Colors...
  // (adjust_colors_dialog.cpp); both flow into CurrentSettings().
  PaletteMenu* Palettes;
  AdjustColorsDialog* Adjustments;

  // Handlers; none of them looks at its sender.
  void TrackBar1Change(QObject* sender);
  void Edit1Change(QObject* sender);
  void Edit2Change(QObject* sender);
  void Edit3Change(QObject* sender);
  void TrackBar2Change(QObject* sender);
  void TrackBar3Change(QObject* sender);
  void Quit1Click(QObject* sender);
  void Open1Click(QObject* sender);
  void Button1Click(QObject* sender);
  void SaveIFLIRawData1Click(QObject* sender);
  void Button2Click(QObject* sender);
  void SaveC64Executable1Click(QObject* sender);
  void About1Click(QObject* sender);
  // The flicker weight's slider and box.
  void TrackBar4Change(QObject* sender);
  void Edit4Change(QObject* sender);
  // Editing of a box ended (Return or focus lost): its canonical value.
  void Edit1Exit(QObject* sender);
  void Edit2Exit(QObject* sender);
  void Edit3Exit(QObject* sender);
  void Edit4Exit(QObject* sender);
  void ConvertAutomatically1Click(QObject* sender);

  // Added beside the menu's first items: File > Open Recent, Export
  // Preview, Run in Emulator and Choose Emulator, Edit > Copy
  // (extra_commands.cpp).
  QMenu* OpenRecent1;
  QAction* ExportPreview1;
  QAction* RunInEmulator1;
  QAction* ChooseEmulator1;
  QMenu* EditMenu1;
  QAction* Copy1;
  void OpenRecentClick(const QString& path);
  void ExportPreview1Click(QObject* sender);
  void RunInEmulator1Click(QObject* sender);
  void ChooseEmulator1Click(QObject* sender);
  void Copy1Click(QObject* sender);
  // File > Export As (export_menu.cpp): the conversion in the editors' forms
  // or on a disk, chosen and written as the saves are.
  QMenu* Export1;
  void ExportClick(OutputFormat kind);
  // Starts the emulator for Run in Emulator; replaceable so that tests see
  // what would start.
  std::function<DocumentError(const QString& emulator, QString& program)> StartEmulator;
  // Shows a note that is not an error (a recent file that is gone, say).
  std::function<void(const QString&)> ShowNote;

  // Loads the picture file at `path` as Open does after its dialog; an error
  // goes to the error display. For the command line, dropped and recent files.
  void OpenFile(const QString& path);
  // A conversion setting changed (mode, offset, flicker weight, framing, a
  // new picture): with Convert Automatically on, converts once the current
  // event is done, so that several changes at once convert once, with the
  // newest settings.
  void ConversionSettingChanged();
  // The settings the controls hold now.
  ConvertSettings CurrentSettings() const;

  // The loaded picture, its framing and the latest conversion.
  ConversionDocument* Document;
  QMenu* Picture1;
  // Places the pictures and controls for the window's size.
  GrowingLayout* Layout;
  // Names what the preview box shows (which preview, of which picture).
  QLabel* PreviewLabel1;
  // The preview box's picture as shown (for Copy and Export Preview); null
  // before the first conversion.
  QImage ShownPreview() const;

  // The About box, created hidden with the window; the same box every time.
  TForm2* Form2;

  // Runs a file dialog; replaceable so that tests choose the files.
  std::function<bool(FileDialog&)> ExecuteDialog;
  // Shows the text of an error that ended a handler; replaceable so that
  // tests read the messages.
  std::function<void(const QString&)> ShowError;
  // Asks whether the existing file `path` may be replaced; replaceable so
  // that tests answer.
  std::function<bool(const QString& path)> ConfirmReplace;

 signals:
  // The document holds a new picture: a file was loaded or re-framed.
  void SourcePictureChanged();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  using Handler = void (TForm1::*)(QObject*);
  // Runs a handler; an error escaping it ends it and goes to the error display.
  void RunHandler(Handler handler, QObject* sender);
  void BuildControls();
  void BuildInterlaceControls();
  void BindHandlers();
  // Shows the document's new picture, or its new conversion.
  void ShowPicture();
  void ShowConversion();
  // Remembers the window's place and the View choices.
  void RememberWindow();
  void ProposeSaveName(FileDialog& dialog, const char* suffix);
  // Runs the save dialog until it is cancelled or names a file that does not
  // exist yet or may be replaced; `suffix` goes on the chosen name. Returns
  // the path to write, empty when cancelled.
  QString ChooseSavePath(const char* proposedSuffix, const char* suffix);
  // Chooses the file as above and writes the conversion there as `kind`.
  void SaveAs(OutputFormat kind, const std::string& proposedSuffix, const std::string& suffix);
  // Enables the commands that need a conversion; names the loaded picture
  // and, until the next conversion, the one the preview and saves belong to,
  // in the title and the status bar.
  void UpdateActions();

  // The box being typed into while its slider follows; its slider leaves the
  // text alone until editing ends.
  const QLineEdit* typingInto_ = nullptr;
  void FollowBox(QSlider* slider, QLineEdit* edit, int fallback);
  void ShowPosition(const QSlider* slider, QLineEdit* edit);
  // What status panel 1 says about the framing of the loaded picture, and
  // whether it says instead that the preview is of an earlier picture.
  QString framingHint_;
  QString PictureHint() const;
  bool stale_ = false;
  QTimer* autoConvert_;
};

}  // namespace duoframe
