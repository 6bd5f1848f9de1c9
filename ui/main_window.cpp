#include "main_window.h"

#include <exception>
#include <functional>
#include <utility>

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "about_box.h"
#include "adjust_colors_dialog.h"
#include "conversion_document.h"
#include "dithering_dialog.h"
#include "duoframe/settings.h"
#include "duoframe/settings_text.h"
#include "edit_disk_choice.h"
#include "edit_mode.h"
#include "edit_view.h"
#include "emulator.h"
#include "error_display.h"
#include "file_drop.h"
#include "palette_menu.h"
#include "picture_box.h"
#include "picture_menu.h"
#include "picture_panes.h"
#include "preview_choice.h"
#include "save_commands.h"
#include "setting_controls.h"
#include "settings_store.h"
#include "status_panel.h"

namespace duoframe {
namespace {

constexpr int kClientWidth = 696;
constexpr int kClientHeight = 445;  // below the menu bar, status bar included
constexpr int kStatusBarHeight = 19;
constexpr int kFirstPanelWidth = 300;
constexpr int kRememberDelayMs = 300;
// The spacing of the client area's parts.
constexpr QMargins kClientMargins(8, 0, 7, 2);
constexpr int kBannerMargin = 8;  // around the banner, its frame's line included
constexpr int kClientSpacing = 7;

const QString kCaption = QStringLiteral("Duoframe C64 Image Converter");
// What the empty preview says.
const QString kOpenHint =
    QStringLiteral("Open a picture (Ctrl+O),\nthen press Convert (Ctrl+Return)");
const QString kConvertHint = QStringLiteral("Press Convert (Ctrl+Return)");
// Settings files, as duoframe-convert --settings reads them.
const QString kSettingsExtension = QStringLiteral(".dfs");

QStringList SettingsFileFilters() {
  return {QStringLiteral("Duoframe settings (*%1)").arg(kSettingsExtension),
          QStringLiteral("All files (*)")};
}

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QAction* MakeAction(QObject* owner, const QString& caption, const char* name,
                    const QKeySequence& shortcut = {}) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  return action;
}

QMenu* MakeMenu(QWidget* parent, const char* caption, const char* name) {
  auto* menu = new QMenu(QString::fromUtf8(caption), parent);
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

QString Native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      document_(new ConversionDocument(this)),
      emulator_(new EmulatorLauncher(this)) {
  hooks_.executeDialog = [this](FileDialog& dialog) { return ExecuteFileDialog(dialog, this); };
  hooks_.showError = [this](const QString& text) { ShowErrorBox(this, text); };
  hooks_.showNote = [this](const QString& text) {
    QMessageBox::information(this, QString::fromLatin1(kErrorBoxTitle), text);
  };
  hooks_.confirmReplace = [this](const QString& path) { return ConfirmReplaceBox(this, path); };
  hooks_.askUnsaved = [this](const QString& picture) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kErrorBoxTitle),
                    QStringLiteral("The conversion of %1 has not been saved.").arg(picture),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setInformativeText(QStringLiteral("Save it as a C64 program before closing?"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
      case QMessageBox::Save:
        return UnsavedAnswer::kSave;
      case QMessageBox::Discard:
        return UnsavedAnswer::kDiscard;
      default:
        return UnsavedAnswer::kCancel;
    }
  };
  hooks_.startEmulator = [this](const QString& emulator, QString& program) {
    return emulator_->Start(emulator, *document_, program);
  };

  // The settings are written once a drag of a slider has come to rest, not
  // at every step of it (and at the latest when the window goes).
  remember_ = new QTimer(this);
  remember_->setSingleShot(true);
  remember_->setInterval(kRememberDelayMs);
  connect(remember_, &QTimer::timeout, this, [this] { RememberSettings(Settings()); });
  document_->Reframe(FramingSetting());
  CreateControls();
  CreateActions();
  CreateMenus();
  SetTabOrder();
  // The framing and the palette read theirs themselves.
  ShowSettings(RememberedSettings());
  editMode_->TrackSettings([this] { return Settings(); },
                           [this](const SettingsValue& value) { ApplySettings(value); });
  panes_->SetPalProportions(WindowSetting("palProportions", false).toBool());
  connect(previews_, &PreviewChoice::PalProportionsChanged, panes_,
          &PicturePanes::SetPalProportions);
  autoConvert_ = new QTimer(this);
  autoConvert_->setSingleShot(true);
  autoConvert_->setInterval(0);
  connect(autoConvert_, &QTimer::timeout, this, [this] { Run([this] { Convert(); }); });
  ConnectDocument();
  connect(emulator_, &EmulatorLauncher::Failed, this, [this](const QString& message) {
    statusPanels_[1]->setText(message);
    hooks_.showError(ErrorText(message.toStdString()));
  });
  setAcceptDrops(true);
  aboutBox_ = new AboutBox(this);
  UpdateActions();
  previews_->ShowPreview();
  restoreGeometry(WindowSetting("geometry").toByteArray());
  // Every control at its place before the window is first shown (the
  // preview's caption is shortened to its width, say).
  layout()->activate();
  for (QWidget* part : findChildren<QWidget*>()) {
    if (part->layout() != nullptr && !part->isWindow()) part->layout()->activate();
  }
}

// The controls go before the window's own parts do: their last signals (a
// number box losing the focus, say) must not reach the window any more.
MainWindow::~MainWindow() {
  if (remember_->isActive()) RememberSettings(Settings());
  for (QObject* child : findChildren<QObject*>())
    QObject::disconnect(child, nullptr, this, nullptr);
}

void MainWindow::CreateControls() {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  QFont windowFont(QStringLiteral("Sans Serif"));
  windowFont.setStyleHint(QFont::SansSerif);
  windowFont.setPixelSize(11);
  setFont(windowFont);

  // From the top: the banner, the picture panes taking the room the window
  // gives, the row of controls under them.
  auto* client = Named(new QWidget(this), "clientArea");
  setCentralWidget(client);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(kClientMargins);
  column->setSpacing(kClientSpacing);

  bannerFrame_ = MakePictureFrame(client, "bannerFrame");
  banner_ = MakePictureBox(bannerFrame_, "banner");
  banner_->setPixmap(QPixmap(QStringLiteral(":/duoframe/banner.jpg")));
  banner_->setFixedSize(banner_->pixmap().size());
  auto* bannerLayout = new QVBoxLayout(bannerFrame_);
  const int inside = kBannerMargin - bannerFrame_->frameWidth();
  bannerLayout->setContentsMargins(inside, inside, inside, inside);
  bannerLayout->addWidget(banner_);
  column->addWidget(bannerFrame_, 0, Qt::AlignHCenter);

  // Under it the stage: the pictures as large as its room allows, the row
  // of controls right under them (or, where that lets the pictures grow, a
  // column of them beside), the two centred in the room.
  stage_ = Named(new QWidget(client), "stage");
  stageLayout_ = new QBoxLayout(QBoxLayout::TopToBottom, stage_);
  stageLayout_->setContentsMargins(0, 0, 0, 0);
  stageLayout_->setSpacing(kClientSpacing);
  stageLayout_->addStretch(1);
  panes_ = new PicturePanes(stage_, *document_);
  stageLayout_->addWidget(panes_, 0, Qt::AlignCenter);
  controls_ = new SettingControls(stage_);
  progressBar_ = controls_->ProgressBar();
  convertButton_ = controls_->ConvertButton();
  defaultsButton_ = controls_->DefaultsButton();
  previewCaption_ = controls_->PreviewCaption();
  connect(panes_, &PicturePanes::ScaleChanged, this, &MainWindow::FitControlsWidth);
  FitControlsWidth();
  centred_ = new QBoxLayout(QBoxLayout::LeftToRight);
  centred_->addStretch(1);
  centred_->addWidget(controls_, 1000);
  centred_->addStretch(1);
  stageLayout_->addLayout(centred_);
  stageLayout_->addStretch(1);
  column->addWidget(stage_, 1);
  stage_->installEventFilter(this);

  // The status bar keeps to the bottom edge: the file loaded, then what
  // happened last across the rest of the width.
  auto* status = Named(new QStatusBar(this), "statusBar");
  status->setSizeGripEnabled(true);
  status->setFixedHeight(kStatusBarHeight);
  for (std::size_t i = 0; i < statusPanels_.size(); ++i) {
    QLabel* panel = new StatusPanel(status);
    panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
    statusPanels_[i] = panel;
  }
  statusPanels_[0]->setFixedWidth(kFirstPanelWidth);
  status->addWidget(statusPanels_[0]);
  // It shortens its text to the room it gets, so a long message never
  // widens the window.
  statusPanels_[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status->addWidget(statusPanels_[1], 1);
  setStatusBar(status);
  // Convert and Defaults keep their captions; their keys are in the tooltips.
  const auto addKeys = [this](QPushButton* button, const QList<QKeySequence>& keys) {
    QStringList names;
    for (const QKeySequence& key : keys) {
      auto* shortcut = new QShortcut(key, this);
      connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled()) button->click();
      });
      names << key.toString(QKeySequence::NativeText);
    }
    button->setToolTip(button->text() + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                       QStringLiteral(")"));
  };
  addKeys(convertButton_,
          {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
           QKeySequence(Qt::ALT | Qt::Key_C)});
  addKeys(defaultsButton_, {QKeySequence(Qt::ALT | Qt::Key_D)});

  connect(convertButton_, &QPushButton::clicked, this, [this] { Run([this] { Convert(); }); });
  connect(defaultsButton_, &QPushButton::clicked, controls_, &SettingControls::Reset);
  // Every change of a conversion setting may convert at once.
  connect(controls_, &SettingControls::Changed, this, &MainWindow::ConversionSettingChanged);

  move(60, 52);
}

// Every action of the window, with its keys; the menus only arrange them.
void MainWindow::CreateActions() {
  openAction_ = MakeAction(this, QStringLiteral("&Open Bitmap Image"), "openAction",
                           QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(openAction_, &QAction::triggered, this, [this] { Run([this] { OpenPicture(); }); });
  for (const SaveCommand& command : SaveCommands()) {
    QAction* action = MakeAction(this, QString::fromUtf8(command.caption), command.objectName);
    connect(action, &QAction::triggered, this,
            [this, &command] { Run([this, &command] { Save(command); }); });
    saveActions_ << action;
  }
  findChild<QAction*>(QStringLiteral("saveProgramAction"))
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  findChild<QAction*>(QStringLiteral("saveRawAction"))
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  exportPreviewAction_ =
      MakeAction(this, QStringLiteral("&Export Preview..."), "exportPreviewAction");
  connect(exportPreviewAction_, &QAction::triggered, this,
          [this] { Run([this] { ExportPreview(); }); });
  runInEmulatorAction_ = MakeAction(this, QStringLiteral("R&un in Emulator"), "runInEmulatorAction",
                                    QKeySequence(Qt::CTRL | Qt::Key_R));
  connect(runInEmulatorAction_, &QAction::triggered, this,
          [this] { Run([this] { RunInEmulator(); }); });
  chooseEmulatorAction_ =
      MakeAction(this, QStringLiteral("Choose E&mulator..."), "chooseEmulatorAction");
  connect(chooseEmulatorAction_, &QAction::triggered, this,
          [this] { Run([this] { ChooseEmulator(); }); });
  quitAction_ =
      MakeAction(this, QStringLiteral("&Quit"), "quitAction", QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(quitAction_, &QAction::triggered, this, [this] {
    RememberWindow();
    close();
  });
  copyAction_ = MakeAction(this, QStringLiteral("&Copy Preview"), "copyAction", QKeySequence::Copy);
  copyCommandLineAction_ =
      MakeAction(this, QStringLiteral("Copy Command &Line"), "copyCommandLineAction");
  copyCommandLineAction_->setToolTip(
      QStringLiteral("The duoframe-convert command that repeats the last save"));
  connect(copyCommandLineAction_, &QAction::triggered, this,
          [this] { Run([this] { CopyCommandLine(); }); });
  restoreAllDefaultsAction_ =
      MakeAction(this, QStringLiteral("&Restore Defaults"), "restoreAllDefaultsAction");
  restoreAllDefaultsAction_->setToolTip(
      QStringLiteral("Every setting, adjustments, palette and framing included, at its default"));
  connect(restoreAllDefaultsAction_, &QAction::triggered, this,
          [this] { Run([this] { RestoreAllDefaults(); }); });
  saveSettingsAction_ = MakeAction(this, QStringLiteral("&Save Settings..."), "saveSettingsAction");
  connect(saveSettingsAction_, &QAction::triggered, this,
          [this] { Run([this] { SaveSettings(); }); });
  loadSettingsAction_ = MakeAction(this, QStringLiteral("&Load Settings..."), "loadSettingsAction");
  connect(loadSettingsAction_, &QAction::triggered, this,
          [this] { Run([this] { LoadSettings(); }); });
  connect(copyAction_, &QAction::triggered, this, [this] { Run([this] { CopyPreview(); }); });
  convertAutomaticallyAction_ =
      MakeAction(this, QStringLiteral("Convert &Automatically"), "convertAutomaticallyAction");
  convertAutomaticallyAction_->setCheckable(true);
  convertAutomaticallyAction_->setChecked(ConvertAutomaticallySetting());
  convertAutomaticallyAction_->setToolTip(
      QStringLiteral("Convert at once whenever the mode, an offset or the flicker weight changes"));
  connect(convertAutomaticallyAction_, &QAction::toggled, this, [this](bool on) {
    SetConvertAutomaticallySetting(on);
    ConversionSettingChanged();
  });
  aboutAction_ =
      MakeAction(this, QStringLiteral("&About"), "aboutAction", QKeySequence(Qt::Key_F1));
  connect(aboutAction_, &QAction::triggered, this, [this] { ShowAbout(); });
  // The menu commands work from anywhere in the window.
  addActions({openAction_, exportPreviewAction_, runInEmulatorAction_, quitAction_, copyAction_,
              aboutAction_});
  addActions(saveActions_);
}

// The menu bar: File, Edit, Picture, Palette, View and About (which runs
// its command itself).
void MainWindow::CreateMenus() {
  QMenuBar* bar = Named(new QMenuBar(this), "menuBar");
  setMenuBar(bar);
  fileMenu_ = MakeMenu(bar, "&File", "fileMenu");
  bar->addMenu(fileMenu_);
  fileMenu_->addAction(openAction_);
  openRecentMenu_ = MakeMenu(fileMenu_, "Open &Recent", "openRecentMenu");
  fileMenu_->addMenu(openRecentMenu_);
  connect(openRecentMenu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
  FillRecentMenu();
  exportMenu_ = MakeMenu(fileMenu_, "Export &As", "exportMenu");
  for (std::size_t i = 0; i < SaveCommands().size(); ++i) {
    if (!SaveCommands()[i].inExportMenu) fileMenu_->addAction(saveActions_[static_cast<int>(i)]);
  }
  fileMenu_->addMenu(exportMenu_);
  for (std::size_t i = 0; i < SaveCommands().size(); ++i) {
    if (SaveCommands()[i].inExportMenu) exportMenu_->addAction(saveActions_[static_cast<int>(i)]);
  }
  fileMenu_->addAction(exportPreviewAction_);
  fileMenu_->addAction(runInEmulatorAction_);
  fileMenu_->addAction(chooseEmulatorAction_);
  fileMenu_->addAction(quitAction_);

  editMenu_ = MakeMenu(bar, "&Edit", "editMenu");
  bar->addMenu(editMenu_);
  editMenu_->addAction(copyAction_);
  editMenu_->addAction(copyCommandLineAction_);
  bar->addAction(aboutAction_);
  pictureMenu_ = BuildPictureMenu(bar, aboutAction_, *document_);
  viewMenu_ = MakeMenu(bar, "&View", "viewMenu");
  bar->insertMenu(aboutAction_, viewMenu_);
  viewMenu_->addAction(convertAutomaticallyAction_);
  settingsMenu_ = MakeMenu(bar, "&Settings", "settingsMenu");
  bar->insertMenu(aboutAction_, settingsMenu_);
  settingsMenu_->addAction(restoreAllDefaultsAction_);
  settingsMenu_->addAction(saveSettingsAction_);
  settingsMenu_->addAction(loadSettingsAction_);
  palettes_ = new PaletteMenu(this, bar, viewMenu_->menuAction(), hooks_, statusBar());
  document_->SetPalette(palettes_->Current());
  connect(palettes_, &PaletteMenu::PaletteChanged, this, [this] {
    document_->SetPalette(palettes_->Current());
    ConversionSettingChanged();
  });
  previews_ = new PreviewChoice(this, viewMenu_, *document_, *panes_, previewCaption_);
  editMode_ = new EditMode(this, panes_, editMenu_, *document_);
  editMode_->ShowPalette(palettes_->Current());
  connect(palettes_, &PaletteMenu::PaletteChanged, this,
          [this] { editMode_->ShowPalette(palettes_->Current()); });
  connect(findChild<QAction*>(QStringLiteral("editModeAction")), &QAction::toggled, this,
          &MainWindow::ArrangeStage);
  editMode_->SetFiles(
      {[this](FileDialog& dialog, const std::function<QString(const QString&)>& pathFor) {
         return ChooseSavePath(dialog, pathFor);
       },
       [this](FileDialog& dialog) {
         if (dialog.folder.isEmpty()) dialog.folder = LastFolder();
         if (!hooks_.executeDialog(dialog)) return false;
         RememberFolderOf(dialog.fileName);
         return true;
       },
       [this](const QString& text) { hooks_.showError(ErrorText(text.toStdString())); },
       [this](const QString& suffix) { return ProposedName(suffix); }});
  adjustments_ = new AdjustColorsDialog(this, pictureMenu_);
  connect(adjustments_, &AdjustColorsDialog::AdjustmentsChanged, this, [this] {
    panes_->SetAdjustments(adjustments_->Current());
    previews_->ShowPreview();  // a compare shows the source as adjusted
    ConversionSettingChanged();
  });
  dithering_ = new DitheringDialog(this, pictureMenu_, *controls_);
  connect(dithering_, &DitheringDialog::Changed, this, &MainWindow::ConversionSettingChanged);

  const int menuHeight = bar->heightForWidth(kClientWidth);
  resize(kClientWidth, (menuHeight > 0 ? menuHeight : bar->sizeHint().height()) + kClientHeight);
  // The starting size is the smallest, or what the controls need if more.
  centralWidget()->setMinimumSize(centralWidget()->minimumSizeHint().expandedTo(
      {kClientWidth, kClientHeight - kStatusBarHeight}));
}

// Left to right, row by row: the dithering choice, the three offsets (each
// slider, then its box), Defaults, the flicker weight, Convert.
void MainWindow::SetTabOrder() {
  const QList<QWidget*> order = controls_->FocusOrder();
  for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void MainWindow::ConnectDocument() {
  connect(document_, &ConversionDocument::PictureChanged, this, &MainWindow::ShowPicture);
  connect(document_, &ConversionDocument::Progress, progressBar_, &QProgressBar::setValue);
  connect(document_, &ConversionDocument::ConversionChanged, this, &MainWindow::ShowConversion);
  // A touch-up makes the saved conversion unsaved again: the title says so.
  connect(document_, &ConversionDocument::ConversionEdited, this, &MainWindow::UpdateActions);
}

template <typename Command>
void MainWindow::Run(Command command) {
  try {
    command();
  } catch (const std::exception& error) {
    hooks_.showError(ErrorText(error.what()));
  } catch (...) {
    hooks_.showError(ErrorText("Unexpected error"));
  }
}

// --- Commands ---------------------------------------------------------------

// The dialog opens with an empty name box and the picture filter chosen, in
// the folder of the loaded picture, else the one last used.
void MainWindow::OpenPicture() {
  FileDialog dialog{FileDialog::Kind::kOpen, {}, PictureFileFilters(), {}, {}};
  const QString loaded = document_->PicturePath();
  dialog.folder = loaded.isEmpty() ? LastFolder() : QFileInfo(loaded).absolutePath();
  if (!hooks_.executeDialog(dialog)) return;
  RememberFolderOf(dialog.fileName);
  OpenFile(dialog.fileName);
}

void MainWindow::OpenFile(const QString& chosen) {
  // A D64 disk: one of its pictures, chosen from a list.
  const QString path = IsDiskImagePath(chosen) ? ChooseDiskPicture(this, chosen, hooks_) : chosen;
  if (path.isEmpty()) return;
  if (DocumentError error = document_->Load(path)) {
    // The message names the file where the reader's own words do not.
    QString text = ErrorText(error->toStdString());
    if (!text.contains(QFileInfo(path).fileName())) text += QStringLiteral("\n\n") + Native(path);
    hooks_.showError(text);
    return;
  }
  AddRecentFile(path);
  // A decoder's warning (rows missing from a cut file, say) follows the name.
  QString loaded = QStringLiteral("Loaded ") + path;
  if (const SourcePicture* original = document_->Original(); original && !original->warning.empty())
    loaded += QStringLiteral(": ") + QString::fromStdString(original->warning);
  statusPanels_[0]->setText(loaded);
  // An IFLI picture is shown as it is; Convert Automatically leaves it so.
  if (document_->IsIfliPictureAsLoaded()) {
    autoConvert_->stop();
    convertedSettings_.reset();  // what it shows was converted by none
  }
  UpdateActions();
}

void MainWindow::OpenRecent(const QString& path) {
  if (!QFileInfo::exists(path)) {
    RemoveRecentFile(path);
    hooks_.showNote(QStringLiteral("%1 no longer exists; it is taken off the recent pictures.")
                        .arg(Native(path)));
    return;
  }
  RememberFolderOf(path);
  OpenFile(path);
}

// Lists the recent pictures each time the submenu opens.
void MainWindow::FillRecentMenu() {
  openRecentMenu_->clear();
  const QStringList files = RecentFilesSetting();
  for (int i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    QString caption = QFileInfo(path).fileName();
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* item = openRecentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
    item->setToolTip(Native(path));
    connect(item, &QAction::triggered, this,
            [this, path] { Run([this, path] { OpenRecent(path); }); });
  }
  if (files.isEmpty())
    openRecentMenu_->addAction(QStringLiteral("No Recent Pictures"))->setEnabled(false);
}

// Every mode converts on the document's worker; the row-by-row modes take
// about a millisecond and are done when this returns, while the interlace
// mode's result follows, the window staying responsive meanwhile.
void MainWindow::Convert() {
  if (!document_->HasPicture()) {
    statusPanels_[1]->setText(
        QStringLiteral("Nothing to convert yet: open a picture first (File > Open Bitmap Image)"));
    return;
  }
  const ConvertSettings settings = CurrentSettings();
  // The row-by-row modes are done before the window paints again; the
  // interlace mode's progress shows while it runs.
  if (settings.mode == ConversionMode::kInterlace) progressBar_->show();
  document_->Convert(settings);
  convertedSettings_ = Settings();
}

SettingsValue MainWindow::Settings() const {
  SettingsValue value;
  controls_->Store(value);
  dithering_->Store(value);  // after the row's mode
  adjustments_->Store(value);
  std::string ignored;  // a palette menu's choice is a name or a path
  value.Set(*FindSetting("palette"), {.text = palettes_->Choice().toStdString()}, ignored);
  SetFraming(document_->Framing(), value);
  // The form of the last save, for the command line and the settings file.
  if (lastSave_) SetOutputForm(lastSave_->format, value);
  return value;
}

void MainWindow::ShowSettings(const SettingsValue& value) {
  const bool before = applying_;
  applying_ = true;
  controls_->Load(value);
  dithering_->Load(value);
  adjustments_->Load(value);
  applying_ = before;
}

// Every control shows `value`; a palette file that no longer reads leaves
// the palette as it was and says so.
void MainWindow::ApplySettings(const SettingsValue& value) {
  applying_ = true;
  ShowSettings(value);
  EngineSettings engine;
  std::string ignored;
  ToEngineSettings(value, engine, ignored);
  SetFramingSetting(engine.framing);
  document_->Reframe(engine.framing);
  QString error;
  const bool paletteRead = palettes_->Choose(QString::fromStdString(value.Text("palette")), error);
  applying_ = false;
  if (!paletteRead) hooks_.showError(ErrorText(error.toStdString()));
  ConversionSettingChanged();
}

void MainWindow::RestoreAllDefaults() {
  ApplySettings(SettingsValue());
  statusPanels_[1]->setText(QStringLiteral("Every setting at its default"));
}

void MainWindow::SaveSettings() {
  const QString proposed =
      document_->HasConversion()
          ? ProposedName(kSettingsExtension)
          : QDir(LastFolder()).filePath(QStringLiteral("duoframe") + kSettingsExtension);
  FileDialog dialog{FileDialog::Kind::kSave, proposed, SettingsFileFilters(),
                    QFileInfo(proposed).absolutePath(), QStringLiteral("Save Settings")};
  const QString path = ChooseSavePath(
      dialog, [](const QString& chosen) { return WithExtension(chosen, kSettingsExtension); });
  if (path.isEmpty()) return;
  QSaveFile file(path);
  const QByteArray text = QByteArray::fromStdString(WriteSettingsText(Settings()));
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    hooks_.showError(ErrorText(
        QStringLiteral("Cannot write %1: %2").arg(Native(path), file.errorString()).toStdString()));
    return;
  }
  statusPanels_[1]->setText(QStringLiteral("Saved the settings to ") + path);
}

// A file that does not read changes nothing; the message names the line at
// fault.
void MainWindow::LoadSettings() {
  FileDialog dialog{FileDialog::Kind::kOpen,
                    {},
                    SettingsFileFilters(),
                    LastFolder(),
                    QStringLiteral("Load Settings")};
  if (!hooks_.executeDialog(dialog)) return;
  RememberFolderOf(dialog.fileName);
  QFile file(dialog.fileName);
  // A settings file is a few hundred bytes; a large file is none.
  constexpr qint64 kMostBytes = 1 << 20;
  if (!file.open(QIODevice::ReadOnly)) {
    hooks_.showError(ErrorText(QStringLiteral("Cannot read %1: %2")
                                   .arg(Native(dialog.fileName), file.errorString())
                                   .toStdString()));
    return;
  }
  if (file.size() > kMostBytes) {
    hooks_.showError(ErrorText(QStringLiteral("%1: more than 1 MB, not a settings file")
                                   .arg(Native(dialog.fileName))
                                   .toStdString()));
    return;
  }
  SettingsValue value = Settings();
  std::string error;
  if (!ReadSettingsText(file.readAll().toStdString(), Native(dialog.fileName).toStdString(), value,
                        error)) {
    hooks_.showError(ErrorText(error));
    return;
  }
  ApplySettings(value);
  statusPanels_[1]->setText(QStringLiteral("Loaded the settings of ") + dialog.fileName);
}

// The duoframe-convert command that writes what the last save wrote (or,
// before one, the C64 program beside the picture): with the settings of the
// conversion shown, which the controls may have left since.
QString MainWindow::CommandLine() const {
  SettingsValue settings = convertedSettings_ ? *convertedSettings_ : Settings();
  if (lastSave_) SetOutputForm(lastSave_->format, settings);
  std::vector<std::string> arguments;
  // The touch-up replays from its edit file.
  if (const QString edits = editMode_->EditsPath(); !edits.isEmpty())
    arguments = {"--edits", edits.toStdString()};
  if (lastSave_) arguments.insert(arguments.end(), {"-o", lastSave_->path.toStdString()});
  const QString input =
      document_->HasConversion() ? document_->ConvertedPath() : document_->PicturePath();
  if (!input.isEmpty()) arguments.push_back(input.toStdString());
  return QString::fromStdString(CommandLineText(settings, arguments));
}

void MainWindow::CopyCommandLine() {
  const QString command = CommandLine();
  QGuiApplication::clipboard()->setText(command);
  const bool editsLeftOut = editMode_->HasEdits() && editMode_->EditsPath().isEmpty();
  statusPanels_[1]->setText(
      QStringLiteral("Copied ") + command +
      (editsLeftOut ? QStringLiteral(" (without the touch-up: Save Edits first)") : QString()));
}

ConvertSettings MainWindow::CurrentSettings() const {
  EngineSettings engine;
  std::string ignored;
  ToEngineSettings(Settings(), engine, ignored);
  // A palette file's colours are the palette menu's, read when it was chosen.
  engine.convert.palette = palettes_->Current();
  return engine.convert;
}

QString MainWindow::ProposedName(const QString& suffix) const {
  const QFileInfo converted(document_->ConvertedPath());
  const QString folder = LastFolder().isEmpty() ? converted.absolutePath() : LastFolder();
  return QDir(folder).filePath(converted.completeBaseName() + suffix);
}

QString MainWindow::ChooseSavePath(FileDialog& dialog,
                                   const std::function<QString(const QString&)>& pathFor) {
  for (;;) {
    if (!hooks_.executeDialog(dialog)) return {};
    const QString path = pathFor(dialog.fileName);
    if (!QFileInfo::exists(path) || hooks_.confirmReplace(path)) {
      RememberFolderOf(path);
      return path;
    }
  }
}

// Each command proposes the converted picture's name with its own extension
// and offers its own filter.
void MainWindow::Save(const SaveCommand& command) {
  if (!document_->HasPicture() || !document_->HasConversion()) return;
  const QString proposed = ProposedName(ProposedSaveName(command, {}));
  FileDialog dialog{FileDialog::Kind::kSave, proposed, SaveFilters(command),
                    QFileInfo(proposed).absolutePath(), QString::fromLatin1(command.title)};
  const QString path = ChooseSavePath(
      dialog, [&command](const QString& chosen) { return SavePath(command, chosen); });
  if (path.isEmpty()) return;
  if (DocumentError error = document_->Save(path, command.format)) {
    hooks_.showError(ErrorText(error->toStdString()));
    return;
  }
  document_->MarkSaved();
  lastSave_ = LastSave{command.format, path};
  RememberSettings(Settings());
  statusPanels_[1]->setText(QStringLiteral("Saved ") + path);
  UpdateActions();
}

void MainWindow::ExportPreview() {
  const QImage shown = panes_->Preview()->Shown();
  if (shown.isNull() || !document_->HasConversion()) return;
  const QString proposed = ProposedName(QStringLiteral("-preview.png"));
  FileDialog dialog{FileDialog::Kind::kSave,
                    proposed,
                    {QStringLiteral("PNG picture (*.png)"), QStringLiteral("All files (*)")},
                    QFileInfo(proposed).absolutePath(),
                    QStringLiteral("Export Preview")};
  const QString path = ChooseSavePath(
      dialog, [](const QString& chosen) { return WithExtension(chosen, QStringLiteral(".png")); });
  if (path.isEmpty()) return;
  QSaveFile file(path);
  QImageWriter writer(&file, "png");
  if (!file.open(QIODevice::WriteOnly) || !writer.write(shown) || !file.commit()) {
    const QString reason =
        writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
    hooks_.showError(
        ErrorText(QStringLiteral("Cannot write %1: %2").arg(Native(path), reason).toStdString()));
    return;
  }
  statusPanels_[1]->setText(QStringLiteral("Exported ") + path);
}

void MainWindow::CopyPreview() {
  const QImage shown = panes_->Preview()->Shown();
  if (shown.isNull() || !document_->HasConversion()) return;
  QGuiApplication::clipboard()->setImage(shown);
  statusPanels_[1]->setText(
      QStringLiteral("Copied the preview (%1x%2)").arg(shown.width()).arg(shown.height()));
}

void MainWindow::RunInEmulator() {
  if (!document_->HasConversion()) return;
  const QString emulator = FindEmulator();
  if (emulator.isEmpty()) return;
  QString program;
  if (DocumentError error = hooks_.startEmulator(emulator, program)) {
    hooks_.showError(ErrorText(error->toStdString()));
    return;
  }
  statusPanels_[1]->setText(
      QStringLiteral("Started %1 on %2").arg(QFileInfo(emulator).fileName(), program));
}

void MainWindow::ChooseEmulator() {
  FileDialog dialog{FileDialog::Kind::kOpen,
                    {},
                    {QStringLiteral("All files (*)")},
                    {},
                    QStringLiteral("Choose Emulator")};
  const QString chosen = ChosenEmulatorSetting();
  dialog.folder = chosen.isEmpty() ? QStringLiteral("/usr/bin") : QFileInfo(chosen).absolutePath();
  if (!hooks_.executeDialog(dialog)) return;
  if (!QFileInfo(dialog.fileName).isExecutable()) {
    hooks_.showError(ErrorText(
        QStringLiteral("%1 is not a program").arg(Native(dialog.fileName)).toStdString()));
    return;
  }
  SetChosenEmulatorSetting(dialog.fileName);
  UpdateActions();
}

void MainWindow::ShowAbout() {
  aboutBox_->exec();
}

// --- Window events ----------------------------------------------------------

bool MainWindow::MaySetConversionAside() {
  if (!document_->HasConversion() || document_->IsSaved()) return true;
  switch (hooks_.askUnsaved(QFileInfo(document_->ConvertedPath()).fileName())) {
    case UnsavedAnswer::kDiscard:
      return true;
    case UnsavedAnswer::kCancel:
      return false;
    case UnsavedAnswer::kSave:
      for (const SaveCommand& command : SaveCommands()) {
        if (command.format == OutputFormat::kExecutable) Run([this, &command] { Save(command); });
      }
      return document_->IsSaved();
  }
  return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!MaySetConversionAside()) {
    event->ignore();
    return;
  }
  RememberWindow();
  QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFilePath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString path = DroppedFilePath(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  OpenFile(path);
}

// The stage's room, less the controls', is the pictures': with the row of
// controls under them, or with a column of them beside where the pictures
// grow larger so.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == stage_ && event->type() == QEvent::Resize) ArrangeStage();
  return QMainWindow::eventFilter(watched, event);
}

// In the edit mode the one picture of the edit view, with its texts beside
// it, decides where the controls go.
void MainWindow::ArrangeStage() {
  {
    const QSize under =
        stage_->size() - QSize(0, controls_->SizeHintAs(false).height() + kClientSpacing);
    const QSize beside =
        stage_->size() - QSize(controls_->SizeHintAs(true).width() + kClientSpacing, 0);
    const auto factor = [this](QSize room) {
      if (!editMode_->Active()) return panes_->FactorFor(room);
      room.rwidth() -= editMode_->SideWidth();
      return std::min(room.width() / kPictureWidth, room.height() / kPictureHeight);
    };
    const bool column = factor(beside) > factor(under);
    if (column != controls_->IsColumn()) {
      controls_->SetColumn(column);
      stageLayout_->setDirection(column ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
      centred_->setDirection(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }
    panes_->FitInto(column ? beside : under);
    FitControlsWidth();
    stage_->layout()->activate();  // at once, not when the event loop next lays out
  }
  if (editMode_->Active() && editMode_->View() != nullptr) editMode_->View()->ZoomToFit();
}

// A row spans the pictures' width; a column takes the room it needs.
void MainWindow::FitControlsWidth() {
  if (controls_->IsColumn()) {
    controls_->setMaximumSize(controls_->SizeHintAs(true));
  } else {
    controls_->setMaximumSize(
        std::max(panes_->PicturesWidth(), controls_->SizeHintAs(false).width()), QWIDGETSIZE_MAX);
  }
}

void MainWindow::RememberWindow() {
  SetWindowSetting("geometry", saveGeometry());
}

// --- Showing the document ---------------------------------------------------

// What status panel 1 says about the loaded picture: empty, an IFLI picture
// as it is, or cropped by the top-left framing.
QString MainWindow::PictureHint() const {
  const SourcePicture* original = document_->Original();
  if (original == nullptr) return {};
  if (document_->IsEmptyFile())
    return QStringLiteral("The file is empty (0 bytes): an empty white picture");
  if (document_->IsIfliPictureAsLoaded())
    return QStringLiteral("An IFLI picture, shown as a C64 shows it, not converted");
  const bool cropped = document_->Framing().framing == Framing::kTopLeft && original->width != 0 &&
                       original->height != 0 &&
                       (original->width != kPictureWidth || original->height != kPictureHeight);
  if (!cropped) return {};
  return QStringLiteral("%1x%2: top-left 320x200 used (Picture > Framing)")
      .arg(original->width)
      .arg(original->height);
}

// The document's picture, new or re-framed: shown, with a word on it; it
// converts like a changed setting.
void MainWindow::ShowPicture() {
  framingHint_ = PictureHint();
  statusPanels_[1]->setText(framingHint_);
  UpdateActions();
  previews_->ShowPreview();
  ConversionSettingChanged();
}

void MainWindow::ShowConversion() {
  progressBar_->setValue(0);
  progressBar_->hide();
  // An IFLI picture taken as it is has now been converted.
  if (const QString hint = PictureHint(); hint != framingHint_) {
    if (statusPanels_[1]->text() == framingHint_) statusPanels_[1]->setText(hint);
    framingHint_ = hint;
  }
  UpdateActions();
  previews_->ShowPreview();
}

// Enables the commands that need a conversion; names the loaded picture in
// the title (marked while its conversion is unsaved) and, until the next
// conversion, the one the preview and saves belong to in the status bar.
void MainWindow::UpdateActions() {
  const bool converted = document_->HasConversion();
  for (QAction* action : saveActions_) action->setEnabled(converted);
  exportMenu_->menuAction()->setEnabled(converted);
  exportPreviewAction_->setEnabled(converted);
  copyAction_->setEnabled(converted);
  copyCommandLineAction_->setEnabled(document_->HasPicture());
  UpdateEmulatorAction();
  setWindowModified(converted && !document_->IsSaved());
  previews_->SetEmptyText(document_->HasPicture() ? kConvertHint : kOpenHint);
  const QString loadedPath = document_->PicturePath();
  if (loadedPath.isEmpty()) {
    setWindowTitle(kCaption + QStringLiteral(" - ") + QString::fromUtf8(kMakersNotice));
    return;
  }
  const QString loaded = QFileInfo(loadedPath).fileName();
  const bool stale = document_->IsPreviewOfEarlierPicture();
  if (stale) {
    const QString earlier = QFileInfo(document_->ConvertedPath()).fileName();
    setWindowTitle(QStringLiteral("%1 (not converted) - %2").arg(loaded, kCaption));
    statusPanels_[1]->setText(
        QStringLiteral("Preview and Save are still of %1: Convert for %2").arg(earlier, loaded));
  } else {
    setWindowTitle(loaded + QStringLiteral("[*] - ") + kCaption);
    if (stale_) statusPanels_[1]->setText(framingHint_);
  }
  stale_ = stale;
}

// Enabled when there is a conversion and an emulator; its tooltip says why
// not otherwise.
void MainWindow::UpdateEmulatorAction() {
  const bool converted = document_->HasConversion();
  const QString emulator = FindEmulator();
  runInEmulatorAction_->setEnabled(converted && !emulator.isEmpty());
  runInEmulatorAction_->setToolTip(
      emulator.isEmpty() ? QStringLiteral("No C64 emulator found: install VICE (x64sc) or choose "
                                          "one with File > Choose Emulator")
      : !converted
          ? QStringLiteral("Convert a picture first")
          : QStringLiteral("Runs the conversion as a C64 program in %1").arg(Native(emulator)));
}

// With Convert Automatically on, converts once the current event is done,
// so that several changes at once convert once, with the newest settings.
void MainWindow::ConversionSettingChanged() {
  if (applying_) return;
  if (editMode_ != nullptr) editMode_->SettingsChanged();
  remember_->start();
  if (convertAutomaticallyAction_->isChecked()) autoConvert_->start();
}

}  // namespace duoframe
