#include "Unit1.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

#include "Unit2.h"
#include "adjust_colors_dialog.h"
#include "application_title.h"
#include "export_menu.h"
#include "extra_commands.h"
#include "growing_layout.h"
#include "error_display.h"
#include "keyboard_shortcuts.h"
#include "emulator.h"
#include "palette_menu.h"
#include "picture_box.h"
#include "picture_image.h"
#include "picture_menu.h"
#include "preview_choice.h"
#include "settings_store.h"
#include "status_panel.h"
#include "str_to_int.h"
#include "view_menu.h"

namespace duoframe {
namespace {

constexpr int kClientWidth = 696;
constexpr int kClientHeight = 445;  // below the menu bar, status bar included
constexpr int kStatusBarHeight = 19;
// The dithering frame and its choices reach a little wider than the other
// frames' spacing would suggest, so that "Floyd Steinberg" ends inside it.
constexpr int kRadioLeft = 12;
constexpr int kRadioGroupWidth = 118;

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QFrame* MakeBevel(QWidget* parent, const char* name, int left, int top, int width, int height) {
  QFrame* bevel = Named(new QFrame(parent), name);
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel->setGeometry(left, top, width, height);
  return bevel;
}

// A picture box: shows what was last drawn into it from its top-left corner,
// unscaled, and keeps its own copy of it.
QLabel* MakeImage(QWidget* parent, const char* name, int left, int top, int width, int height) {
  QLabel* image = Named(new PictureBox(parent), name);
  image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  image->setGeometry(left, top, width, height);
  return image;
}

QSlider* MakeTrackBar(QWidget* parent, const char* name, int top, QSlider::TickPosition ticks) {
  QSlider* slider = Named(new QSlider(Qt::Horizontal, parent), name);
  slider->setRange(-100, 100);
  slider->setValue(0);
  slider->setSingleStep(1);
  slider->setPageStep(2);
  slider->setTickInterval(1);
  slider->setTickPosition(ticks);
  slider->setGeometry(8, top, 150, 16);
  return slider;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int top) {
  QLineEdit* edit = Named(new QLineEdit(QStringLiteral("0"), parent), name);
  edit->setGeometry(160, top, 40, 21);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top) {
  QPushButton* button = Named(new QPushButton(QString::fromLatin1(caption), parent), name);
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setGeometry(left, top, 75, 25);
  return button;
}

QRadioButton* MakeRadioButton(QWidget* parent, const char* name, const char* caption, int top) {
  QRadioButton* button = Named(new QRadioButton(QString::fromLatin1(caption), parent), name);
  // A narrow gap before the caption, so that the longest one ends inside the
  // frame.
  button->setGeometry(kRadioLeft, top, 113, 17);
  button->setStyleSheet(QStringLiteral("QRadioButton { spacing: 3px; }"));
  return button;
}

// Draws a picture into a picture box, which keeps its own copy of it.
void DrawPicture(QLabel* box, const Picture& picture) {
  QImage image = PictureImage(picture);
  box->setPixmap(QPixmap::fromImage(std::move(image)));
  box->repaint();
}

// The channel edit boxes fall back to 0 where their text is not an integer.
constexpr std::int32_t kEditFallback = 0;

}  // namespace

TForm1::TForm1(QWidget* owner)
    : QMainWindow(owner),
      StartEmulator([this](const QString& emulator, QString& program) {
        return RunInEmulator(emulator, *Document, program);
      }),
      ShowNote([this](const QString& text) {
        QMessageBox::information(this, ApplicationTitle(), text);
      }),
      Document(new ConversionDocument(this)),
      ExecuteDialog([this](FileDialog& dialog) { return ExecuteFileDialog(dialog, this); }),
      ShowError([this](const QString& text) { ShowErrorBox(this, text); }),
      ConfirmReplace([this](const QString& path) { return ConfirmReplaceBox(this, path); }) {
  Document->Reframe(FramingSetting());
  BuildControls();
  BuildInterlaceControls();
  BuildViewMenu(*this);
  Previews = new PreviewChoice(*this);
  Palettes = new PaletteMenu(*this);
  Adjustments = new AdjustColorsDialog(*this);
  Document->SetPalette(Palettes->Current());
  connect(Palettes, &PaletteMenu::PaletteChanged, this, [this] {
    Document->SetPalette(Palettes->Current());
    ConversionSettingChanged();
  });
  connect(Adjustments, &AdjustColorsDialog::AdjustmentsChanged, this,
          &TForm1::ConversionSettingChanged);
  BuildExtraCommands(*this);
  Export1 = BuildExportMenu(*this);
  Layout = new GrowingLayout(
      centralWidget(), QSize(kClientWidth, kClientHeight - kStatusBarHeight),
      {Bevel1, static_cast<PictureBox*>(Image1), Bevel2, static_cast<PictureBox*>(Image2)});
  centralWidget()->setMinimumSize(Layout->MinimumSize());
  Layout->SetPalProportions(WindowSetting("palProportions", false).toBool());
  autoConvert_ = new QTimer(this);
  autoConvert_->setSingleShot(true);
  autoConvert_->setInterval(0);
  connect(autoConvert_, &QTimer::timeout, this,
          [this] { RunHandler(&TForm1::Button1Click, Button1); });
  BindHandlers();
  AddKeyboardShortcuts(*this);
  setAcceptDrops(true);
  Form2 = new TForm2(this);
  UpdateActions();
  restoreGeometry(WindowSetting("geometry").toByteArray());
}

// The controls go before the window's own parts do: their last signals (an
// edit box losing the focus, say) must not reach the handlers any more.
TForm1::~TForm1() {
  for (QObject* child : findChildren<QObject*>())
    QObject::disconnect(child, nullptr, this, nullptr);
}

void TForm1::BuildControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Duoframe C64 Image Converter - ") +
                 QString::fromUtf8(kMakersNotice));
  QFont windowFont(QStringLiteral("Sans Serif"));
  windowFont.setStyleHint(QFont::SansSerif);
  windowFont.setPixelSize(11);
  setFont(windowFont);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);

  Bevel3 = MakeBevel(client, "Bevel3", 40, 0, 616, 96);
  Bevel2 = MakeBevel(client, "Bevel2", 352, 104, 337, 217);
  Bevel1 = MakeBevel(client, "Bevel1", 8, 104, 337, 217);
  Image1 = MakeImage(client, "Image1", 16, 112, 320, 200);
  Image2 = MakeImage(client, "Image2", 360, 112, 320, 200);
  Image3 = MakeImage(client, "Image3", 48, 8, 600, 80);
  Image3->setPixmap(QPixmap(QStringLiteral(":/duoframe/banner.jpg")));

  // The status bar keeps to the bottom edge; its two panels are 300 and 400
  // pixels wide, whatever the window's width, and clip their text.
  StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
  StatusBar1->setSizeGripEnabled(true);
  StatusBar1->setFixedHeight(kStatusBarHeight);
  int panelLeft = 0;
  for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
    const int width = i == 0 ? 300 : 400;
    QLabel* panel = new StatusPanel(StatusBar1);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setGeometry(panelLeft, 0, width, kStatusBarHeight);
    StatusPanels[i] = panel;
    panelLeft += width;
  }
  if (auto* grip = StatusBar1->findChild<QSizeGrip*>()) grip->raise();
  setStatusBar(StatusBar1);

  ProgressBar1 = Named(new QProgressBar(client), "ProgressBar1");
  ProgressBar1->setRange(0, 200);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setGeometry(352, 328, 336, 16);

  // The frame holds no items: the two radio buttons sit on the window inside it.
  RadioGroup1 = Named(new QGroupBox(QStringLiteral("Dithering"), client), "RadioGroup1");
  RadioGroup1->setGeometry(8, 328, kRadioGroupWidth, 57);
  RadioButton1 = MakeRadioButton(client, "RadioButton1", "Floyd Steinberg", 344);
  RadioButton1->setChecked(true);
  RadioButton2 = MakeRadioButton(client, "RadioButton2", "Nearest Color", 360);

  GroupBox1 =
      Named(new QGroupBox(QStringLiteral("Color Channel Pre-adjustment"), client), "GroupBox1");
  GroupBox1->setGeometry(128, 328, 217, 89);
  TrackBar1 = MakeTrackBar(GroupBox1, "TrackBar1", 16, QSlider::NoTicks);
  TrackBar2 = MakeTrackBar(GroupBox1, "TrackBar2", 40, QSlider::TicksBelow);
  TrackBar3 = MakeTrackBar(GroupBox1, "TrackBar3", 64, QSlider::TicksBelow);
  Edit1 = MakeEdit(GroupBox1, "Edit1", 16);
  Edit2 = MakeEdit(GroupBox1, "Edit2", 40);
  Edit3 = MakeEdit(GroupBox1, "Edit3", 64);

  Button1 = MakeButton(client, "Button1", "Convert", 608, 352);
  Button2 = MakeButton(client, "Button2", "Defaults", 352, 368);
  // Below the controls, under the preview's column.
  PreviewLabel1 = Named(new QLabel(client), "PreviewLabel1");
  PreviewLabel1->setGeometry(352, 410, 336, 15);
  PreviewLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // No separators, shortcuts, check marks or disabled items; "About" on the
  // bar runs its command itself.
  MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
  File1 = Named(MainMenu1->addMenu(QStringLiteral("&File")), "File1");
  File1->menuAction()->setObjectName(QStringLiteral("File1"));
  Open1 = Named(File1->addAction(QStringLiteral("&Open Bitmap Image")), "Open1");
  SaveIFLIRawData1 =
      Named(File1->addAction(QStringLiteral("&Save IFLI Raw Data")), "SaveIFLIRawData1");
  SaveC64Executable1 =
      Named(File1->addAction(QStringLiteral("Save C64 E&xecutable")), "SaveC64Executable1");
  Quit1 = Named(File1->addAction(QStringLiteral("&Quit")), "Quit1");
  About1 = Named(MainMenu1->addAction(QStringLiteral("&About")), "About1");
  setMenuBar(MainMenu1);
  Picture1 = BuildPictureMenu(MainMenu1, About1, *Document);

  for (QWidget* frame : {static_cast<QWidget*>(RadioGroup1), static_cast<QWidget*>(GroupBox1)}) {
    frame->setFocusPolicy(Qt::NoFocus);
  }
  QWidget::setTabOrder(RadioButton1, RadioButton2);
  QWidget::setTabOrder(RadioButton2, TrackBar1);
  QWidget::setTabOrder(TrackBar1, TrackBar2);
  QWidget::setTabOrder(TrackBar2, TrackBar3);
  QWidget::setTabOrder(TrackBar3, Edit1);
  QWidget::setTabOrder(Edit1, Edit2);
  QWidget::setTabOrder(Edit2, Edit3);
  QWidget::setTabOrder(Edit3, Button1);
  QWidget::setTabOrder(Button1, Button2);

  // Tab reaches the dithering pair through its checked button only; the arrow
  // keys move between the two.
  const auto tabToCheckedRadioButton = [this] {
    for (QRadioButton* button : {RadioButton1, RadioButton2}) {
      button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
  };
  tabToCheckedRadioButton();
  connect(RadioButton1, &QRadioButton::toggled, this, tabToCheckedRadioButton);

  move(60, 52);
  const int menuHeight = MainMenu1->heightForWidth(kClientWidth);
  resize(kClientWidth,
         (menuHeight > 0 ? menuHeight : MainMenu1->sizeHint().height()) + kClientHeight);
}

void TForm1::BuildInterlaceControls() {
  QWidget* client = centralWidget();
  // Below the dithering frame, in the column of the other two choices; on
  // the window like them, so the three are one exclusive set.
  RadioButton3 = MakeRadioButton(client, "RadioButton3", "Interlace", 392);
  RadioButton3->setToolTip(
      QStringLiteral("Plans both frames together for the picture the eye sees"));

  // Between Defaults and Convert, below the progress bar.
  GroupBox2 = Named(new QGroupBox(QStringLiteral("Flicker Weight"), client), "GroupBox2");
  GroupBox2->setGeometry(436, 352, 164, 57);
  GroupBox2->setFocusPolicy(Qt::NoFocus);
  TrackBar4 = MakeTrackBar(GroupBox2, "TrackBar4", 24, QSlider::NoTicks);
  TrackBar4->setRange(0, kMaxFlickerWeight);
  TrackBar4->setValue(kDefaultFlickerWeight);
  TrackBar4->setPageStep(10);
  TrackBar4->setGeometry(8, 24, 108, 16);
  Edit4 = MakeEdit(GroupBox2, "Edit4", 22);
  Edit4->setText(QString::number(kDefaultFlickerWeight));
  Edit4->setGeometry(120, 22, 36, 21);
  const QString flickerHelp = QStringLiteral(
      "Interlace: how much a brightness difference between the two frames costs "
      "(0 = none; more gives less flicker)");
  for (QWidget* control : {static_cast<QWidget*>(TrackBar4), static_cast<QWidget*>(Edit4)}) {
    control->setToolTip(flickerHelp);
  }
  TrackBar4->setAccessibleName(QStringLiteral("Flicker weight"));
  Edit4->setAccessibleName(QStringLiteral("Flicker weight value"));
  GroupBox2->setEnabled(false);
  connect(RadioButton3, &QRadioButton::toggled, GroupBox2, &QWidget::setEnabled);

  const char* channels[] = {"Red", "Green", "Blue"};
  QSlider* sliders[] = {TrackBar1, TrackBar2, TrackBar3};
  QLineEdit* edits[] = {Edit1, Edit2, Edit3};
  for (int i = 0; i < 3; ++i) {
    const QString channel = QString::fromLatin1(channels[i]);
    QSlider* slider = sliders[i];
    slider->setToolTip(channel + QStringLiteral(" offset, -100 to 100"));
    slider->setAccessibleName(channel + QStringLiteral(" offset"));
    edits[i]->setToolTip(
        channel + QStringLiteral(" offset: a decimal value, or hexadecimal as $1F, x1F, 0x1F"));
    edits[i]->setAccessibleName(channel + QStringLiteral(" offset value"));
  }

  // Tab reaches the three choices through the checked one only.
  const auto tabToCheckedRadioButton = [this] {
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3}) {
      button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
  };
  tabToCheckedRadioButton();
  for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3}) {
    connect(button, &QRadioButton::toggled, this, tabToCheckedRadioButton);
  }

  // In the focus order after the channel boxes; skipped while disabled.
  QWidget::setTabOrder(Edit3, TrackBar4);
  QWidget::setTabOrder(TrackBar4, Edit4);
  QWidget::setTabOrder(Edit4, Button1);
}

void TForm1::BindHandlers() {
  const auto bind = [this](auto* sender, auto signal, Handler handler) {
    connect(sender, signal, this, [this, sender, handler] { RunHandler(handler, sender); });
  };
  bind(TrackBar1, &QSlider::valueChanged, &TForm1::TrackBar1Change);
  bind(Edit1, &QLineEdit::textChanged, &TForm1::Edit1Change);
  bind(Edit2, &QLineEdit::textChanged, &TForm1::Edit2Change);
  bind(Edit3, &QLineEdit::textChanged, &TForm1::Edit3Change);
  bind(TrackBar2, &QSlider::valueChanged, &TForm1::TrackBar2Change);
  bind(TrackBar3, &QSlider::valueChanged, &TForm1::TrackBar3Change);
  bind(Quit1, &QAction::triggered, &TForm1::Quit1Click);
  bind(Open1, &QAction::triggered, &TForm1::Open1Click);
  bind(Button1, &QPushButton::clicked, &TForm1::Button1Click);
  bind(SaveIFLIRawData1, &QAction::triggered, &TForm1::SaveIFLIRawData1Click);
  bind(Button2, &QPushButton::clicked, &TForm1::Button2Click);
  bind(SaveC64Executable1, &QAction::triggered, &TForm1::SaveC64Executable1Click);
  bind(About1, &QAction::triggered, &TForm1::About1Click);
  bind(TrackBar4, &QSlider::valueChanged, &TForm1::TrackBar4Change);
  bind(Edit4, &QLineEdit::textChanged, &TForm1::Edit4Change);
  bind(Edit1, &QLineEdit::editingFinished, &TForm1::Edit1Exit);
  bind(Edit2, &QLineEdit::editingFinished, &TForm1::Edit2Exit);
  bind(Edit3, &QLineEdit::editingFinished, &TForm1::Edit3Exit);
  bind(Edit4, &QLineEdit::editingFinished, &TForm1::Edit4Exit);
  bind(ConvertAutomatically1, &QAction::toggled, &TForm1::ConvertAutomatically1Click);

  // Every change of a conversion setting may convert at once.
  for (QSlider* slider : {TrackBar1, TrackBar2, TrackBar3, TrackBar4}) {
    connect(slider, &QSlider::valueChanged, this, &TForm1::ConversionSettingChanged);
  }
  for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3}) {
    connect(button, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) ConversionSettingChanged();
    });
  }
  // A newly loaded or re-framed picture converts like a changed setting.
  connect(Document, &ConversionDocument::PictureChanged, this, &TForm1::ShowPicture);
  connect(this, &TForm1::SourcePictureChanged, this, &TForm1::ConversionSettingChanged);
  connect(Document, &ConversionDocument::Progress, ProgressBar1, &QProgressBar::setValue);
  connect(Document, &ConversionDocument::ConversionChanged, this, &TForm1::ShowConversion);
}

void TForm1::RunHandler(Handler handler, QObject* sender) {
  try {
    (this->*handler)(sender);
  } catch (const std::exception& error) {
    ShowError(ErrorText(error.what()));
  } catch (...) {
    ShowError(ErrorText("Unexpected error"));
  }
}

// Slider to edit box: the position in decimal ("-37", "0", "100"), except
// while the user types into the box: then the slider follows the box and the
// text stays as typed until editing ends.
void TForm1::ShowPosition(const QSlider* slider, QLineEdit* edit) {
  if (typingInto_ != edit) edit->setText(QString::number(slider->value()));
}
void TForm1::TrackBar1Change(QObject*) {
  ShowPosition(TrackBar1, Edit1);
}
void TForm1::TrackBar2Change(QObject*) {
  ShowPosition(TrackBar2, Edit2);
}
void TForm1::TrackBar3Change(QObject*) {
  ShowPosition(TrackBar3, Edit3);
}
void TForm1::TrackBar4Change(QObject*) {
  ShowPosition(TrackBar4, Edit4);
}

// Edit box to slider. The slider clamps to its range and raises its change
// only when its position really changes, so every exchange ends after at most
// one write-back into the box.
void TForm1::FollowBox(QSlider* slider, QLineEdit* edit, int fallback) {
  const QLineEdit* typingBefore = typingInto_;
  if (edit->hasFocus()) typingInto_ = edit;
  slider->setValue(StrToIntDef(edit->text().toStdString(), fallback));
  typingInto_ = typingBefore;
}
void TForm1::Edit1Change(QObject*) {
  FollowBox(TrackBar1, Edit1, kEditFallback);
}
void TForm1::Edit2Change(QObject*) {
  FollowBox(TrackBar2, Edit2, kEditFallback);
}
void TForm1::Edit3Change(QObject*) {
  FollowBox(TrackBar3, Edit3, kEditFallback);
}
void TForm1::Edit4Change(QObject*) {
  FollowBox(TrackBar4, Edit4, kDefaultFlickerWeight);
}

// Editing ended: the box shows its slider's position in decimal.
void TForm1::Edit1Exit(QObject*) {
  Edit1->setText(QString::number(TrackBar1->value()));
}
void TForm1::Edit2Exit(QObject*) {
  Edit2->setText(QString::number(TrackBar2->value()));
}
void TForm1::Edit3Exit(QObject*) {
  Edit3->setText(QString::number(TrackBar3->value()));
}
void TForm1::Edit4Exit(QObject*) {
  Edit4->setText(QString::number(TrackBar4->value()));
}

void TForm1::Quit1Click(QObject*) {
  RememberWindow();
  QCoreApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event) {
  RememberWindow();
  QMainWindow::closeEvent(event);
}

void TForm1::RememberWindow() {
  SetWindowSetting("geometry", saveGeometry());
}

// The dialog opens with an empty name box and the picture filter chosen, in
// the folder of the loaded picture, else the one last used.
void TForm1::Open1Click(QObject*) {
  OpenDialog1.FileName.clear();
  const QString loaded = Document->PicturePath();
  OpenDialog1.Folder = loaded.isEmpty() ? LastFolder() : QFileInfo(loaded).absolutePath();
  if (!ExecuteDialog(OpenDialog1)) return;
  RememberFolderOf(OpenDialog1.FileName);
  OpenFile(OpenDialog1.FileName);
}

void TForm1::OpenFile(const QString& path) {
  if (DocumentError error = Document->Load(path)) {
    ShowError(ErrorText(error->toStdString()));
    return;
  }
  AddRecentFile(path);
  StatusPanels[0]->setText(QStringLiteral("Loaded ") + path);
  // An IFLI picture is shown as it is; Convert Automatically leaves it so.
  if (Document->IsIfliPictureAsLoaded()) autoConvert_->stop();
  UpdateActions();
}

// What status panel 1 says about the loaded picture: empty, an IFLI picture
// as it is, or cropped by the top-left framing.
QString TForm1::PictureHint() const {
  const SourcePicture* original = Document->Original();
  if (original == nullptr) return {};
  if (Document->IsEmptyFile())
    return QStringLiteral("The file is empty (0 bytes): an empty white picture");
  if (Document->IsIfliPictureAsLoaded())
    return QStringLiteral("An IFLI picture, shown as a C64 shows it, not converted");
  const bool cropped = Document->Framing().framing == Framing::kTopLeft &&
                       original->width != 0 && original->height != 0 &&
                       (original->width != kPictureWidth || original->height != kPictureHeight);
  if (!cropped) return {};
  return QStringLiteral("%1x%2: top-left 320x200 used (Picture > Framing)")
      .arg(original->width)
      .arg(original->height);
}

// The document's picture, new or re-framed: shown, with a word on it.
void TForm1::ShowPicture() {
  DrawPicture(Image1, *Document->SourceBitmap);
  framingHint_ = PictureHint();
  StatusPanels[1]->setText(framingHint_);
  UpdateActions();
  Previews->ShowPreview();
  emit SourcePictureChanged();
}

ConvertSettings TForm1::CurrentSettings() const {
  ConvertSettings settings;
  settings.offsetRed = TrackBar1->value();
  settings.offsetGreen = TrackBar2->value();
  settings.offsetBlue = TrackBar3->value();
  settings.mode = RadioButton1->isChecked()   ? ConversionMode::kFloydSteinberg
                  : RadioButton3->isChecked() ? ConversionMode::kInterlace
                                              : ConversionMode::kNearestColor;
  settings.flickerWeight = TrackBar4->value();
  settings.palette = Palettes->Current();
  settings.adjustments = Adjustments->Current();
  return settings;
}

// Every mode converts on the document's worker; the row-by-row modes take
// about a millisecond and are done when this returns, while the interlace
// mode's result follows, the window staying responsive meanwhile.
void TForm1::Button1Click(QObject*) {
  Document->Convert(CurrentSettings());
}

void TForm1::ShowConversion() {
  ProgressBar1->setValue(0);
  // An IFLI picture taken as it is has now been converted.
  if (const QString hint = PictureHint(); hint != framingHint_) {
    if (StatusPanels[1]->text() == framingHint_) StatusPanels[1]->setText(hint);
    framingHint_ = hint;
  }
  UpdateActions();
  Previews->ShowPreview();
}

void TForm1::UpdateActions() {
  const bool converted = Document->HasConversion();
  SaveIFLIRawData1->setEnabled(converted);
  SaveC64Executable1->setEnabled(converted);
  ExportPreview1->setEnabled(converted);
  Export1->menuAction()->setEnabled(converted);
  Copy1->setEnabled(converted);
  UpdateEmulatorAction(*this);
  const QString title = QStringLiteral("Duoframe C64 Image Converter - ") +
                        QString::fromUtf8(kMakersNotice);
  const QString loadedPath = Document->PicturePath();
  if (loadedPath.isEmpty()) {
    setWindowTitle(title);
    return;
  }
  const QString loaded = QFileInfo(loadedPath).fileName();
  const bool stale = Document->IsPreviewOfEarlierPicture();
  if (stale) {
    const QString earlier = QFileInfo(Document->ConvertedPath()).fileName();
    setWindowTitle(QStringLiteral("%1 (preview still of %2) - %3").arg(loaded, earlier, title));
    StatusPanels[1]->setText(
        QStringLiteral("Preview and Save are still of %1: Convert for %2").arg(earlier, loaded));
  } else {
    setWindowTitle(loaded + QStringLiteral(" - ") + title);
    if (stale_) StatusPanels[1]->setText(framingHint_);
  }
  stale_ = stale;
}

QImage TForm1::ShownPreview() const {
  return static_cast<const PictureBox*>(Image2)->Shown();
}

void TForm1::ConversionSettingChanged() {
  if (ConvertAutomatically1->isChecked()) autoConvert_->start();
}

void TForm1::ConvertAutomatically1Click(QObject*) {
  SetConvertAutomaticallySetting(ConvertAutomatically1->isChecked());
  ConversionSettingChanged();
}

// Until a save after each newly loaded picture's first conversion, the save
// dialogs propose the converted picture's own name beside it (picture.ifli,
// or picture for picture.prg); after that the name last chosen. They start
// in the folder last used.
void TForm1::ProposeSaveName(FileDialog& dialog, const char* suffix) {
  dialog.Folder = LastFolder();
  if (!Document->HasNewName()) return;
  const QFileInfo file(Document->ConvertedPath());
  dialog.FileName =
      file.absoluteDir().filePath(file.completeBaseName()) + QString::fromLatin1(suffix);
}

QString TForm1::ChooseSavePath(const char* proposedSuffix, const char* suffix) {
  ProposeSaveName(SaveDialog1, proposedSuffix);
  for (;;) {
    if (!ExecuteDialog(SaveDialog1)) return {};
    const QString path = SaveDialog1.FileName + QString::fromLatin1(suffix);
    if (!QFileInfo::exists(path) || ConfirmReplace(path)) {
      RememberFolderOf(SaveDialog1.FileName);
      Document->TakeNewName();
      return path;
    }
  }
}

void TForm1::SaveAs(OutputFormat kind, const std::string& proposedSuffix,
                    const std::string& suffix) {
  if (!Document->HasPicture() || !Document->HasConversion()) return;
  const QString path = ChooseSavePath(proposedSuffix.c_str(), suffix.c_str());
  if (path.isEmpty()) return;
  if (DocumentError error = Document->Save(path, kind)) {
    ShowError(ErrorText(error->toStdString()));
    return;
  }
  StatusPanels[1]->setText(QStringLiteral("Saved ") + path);
}

void TForm1::SaveIFLIRawData1Click(QObject*) {
  SaveAs(OutputFormat::kRaw, std::string(ExtensionOf(OutputFormat::kRaw)), "");
}

// The suffix goes on every time; the dialog keeps the name without it.
void TForm1::SaveC64Executable1Click(QObject*) {
  SaveAs(OutputFormat::kExecutable, "", std::string(ExtensionOf(OutputFormat::kExecutable)));
}

// The name is taken as chosen, like the raw data's.
void TForm1::ExportClick(OutputFormat kind) {
  try {
    SaveAs(kind, std::string(ExtensionOf(kind)), "");
  } catch (const std::exception& error) {
    ShowError(ErrorText(error.what()));
  }
}

void TForm1::Button2Click(QObject*) {
  TrackBar1->setValue(0);
  TrackBar2->setValue(0);
  TrackBar3->setValue(0);
  Edit1->setText(QStringLiteral("0"));
  Edit2->setText(QStringLiteral("0"));
  Edit3->setText(QStringLiteral("0"));
  RadioButton1->setChecked(true);
  TrackBar4->setValue(kDefaultFlickerWeight);
  Edit4->setText(QString::number(kDefaultFlickerWeight));
}

void TForm1::About1Click(QObject*) {
  Form2->exec();
}

}  // namespace duoframe
