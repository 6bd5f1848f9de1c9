#pragma once
// The main window: banner, source picture, preview, the dithering choice, the
// three channel sliders with their edit boxes, progress bar, Convert and
// Defaults, the File and About menu and the status bar; and its handlers.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QMainWindow>

#include "duoframe/engine.h"
#include "duoframe/framing.h"
#include "duoframe/picture.h"
#include "duoframe/source_picture.h"
#include "file_dialog.h"

class QAction;
class QDragEnterEvent;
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

class PreviewChoice;
class TForm2;
class ConversionRunner;
struct ConversionResult;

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

  // Loads the picture file at `path` as Open does after its dialog; an error
  // goes to the error display. For the command line and dropped files.
  void OpenFile(const QString& path);
  // A conversion setting changed (mode, offset, flicker weight, framing):
  // with Convert Automatically on, converts once the current event is done,
  // so that several changes at once convert once, with the newest settings.
  void ConversionSettingChanged();
  // The settings the controls hold now.
  ConvertSettings CurrentSettings() const;

  // The loaded picture (white until the first load) and the latest preview.
  std::unique_ptr<Picture> SourceBitmap;
  std::unique_ptr<Picture> PreviewBitmap;
  // 0 or 1; set by the first load and the first conversion, never cleared.
  std::int32_t ImageLoaded = 0;
  std::int32_t ImageConverted = 0;
  // The conversion engine and its working buffers, for the whole run. Its
  // IfliImage is the conversion that the save commands write.
  std::unique_ptr<Engine> ConversionEngine;
  // Runs the slow mode off the GUI thread; its newest result lands in
  // PreviewBitmap, Image2 and ConversionEngine->IfliImage.
  std::unique_ptr<ConversionRunner> Runner;

  // The loaded file as read (its own size), kept so that the Picture menu
  // re-frames it without reading the file again; empty before the first load.
  std::unique_ptr<SourcePicture> OriginalPicture;
  // How OriginalPicture becomes SourceBitmap; the Picture menu (picture_menu.cpp)
  // changes it through SetPictureFraming.
  FramingSettings PictureFraming;
  QMenu* Picture1;
  // Takes new framing settings and re-frames the loaded picture with them.
  void SetPictureFraming(const FramingSettings& settings);
  // Frames OriginalPicture into SourceBitmap, shows it in Image1, updates the
  // framing hint in status panel 1 and raises SourcePictureChanged. Does
  // nothing before the first load.
  void ReframePicture();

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
  // SourceBitmap holds a new picture: a file was loaded or re-framed.
  void SourcePictureChanged();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  using Handler = void (TForm1::*)(QObject*);
  // Runs a handler; an error escaping it ends it and goes to the error display.
  void RunHandler(Handler handler, QObject* sender);
  void BuildControls();
  void BuildInterlaceControls();
  void BindHandlers();
  void LoadPictureFile(const QString& path);
  void ApplyConversion(const ConversionResult& result);
  void ProposeSaveName(FileDialog& dialog, const char* suffix);
  // Runs the save dialog until it is cancelled or names a file that does not
  // exist yet or may be replaced; `suffix` goes on the chosen name. Returns
  // the path to write, empty when cancelled.
  QString ChooseSavePath(const char* proposedSuffix, const char* suffix);
  // Enables the commands that need a conversion; names the loaded picture
  // and, until the next conversion, the one the preview and saves belong to,
  // in the title and the status bar.
  void UpdateActions();

  // The box being typed into while its slider follows; its slider leaves the
  // text alone until editing ends.
  const QLineEdit* typingInto_ = nullptr;
  void FollowBox(QSlider* slider, QLineEdit* edit, int fallback);
  void ShowPosition(const QSlider* slider, QLineEdit* edit);
  // The loaded picture (counted, so that loading the same file again counts
  // as new) and the picture the newest conversion request was made from.
  QString loadedPath_;
  std::uint64_t loadSerial_ = 0;
  QString requestPath_;
  std::uint64_t requestSerial_ = 0;
  // The picture the latest conversion came from: what the preview shows and
  // the saves write.
  QString convertedPath_;
  std::uint64_t convertedSerial_ = 0;
  // The converted picture's path without its suffix; the save dialogs
  // propose it until a save after each newly loaded picture's conversion.
  QString pictureStem_;
  void NoteConversionOf(const QString& path, std::uint64_t serial);
  // What status panel 1 says about the framing of the loaded picture, and
  // whether it says instead that the preview is of an earlier picture.
  QString framingHint_;
  bool stale_ = false;
  QTimer* autoConvert_;
};

}  // namespace duoframe
