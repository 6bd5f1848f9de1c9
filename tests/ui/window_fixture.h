#pragma once
// What the desktop program's tests share: a main window's parts found by
// their object names, a window whose boxes are scripted (the file dialogs
// answer from a queue and record what they offered; errors, notes and the
// replace and unsaved-work questions are recorded), pictures to open, and
// remembered settings forgotten between tests.

#include <array>
#include <deque>
#include <optional>

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QStringList>
#include <QtTest>

#include "about_box.h"
#include "adjust_colors_dialog.h"
#include "channel_control.h"
#include "conversion_document.h"
#include "dithering_dialog.h"
#include "main_window.h"
#include "palette_menu.h"
#include "picture_box.h"
#include "picture_panes.h"
#include "preview_choice.h"
#include "settings_store.h"

// A 24-bit BMP file of the given size: red rises with x, green with y, blue is `blue`.
inline QString WriteBmp(const QDir& folder, const QString& name, QSize size, int blue) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, blue));
  }
  const QString path = folder.filePath(name);
  if (!image.save(path, "BMP")) qFatal("cannot write %s", qPrintable(path));
  return path;
}

// Forgets what earlier windows remembered (the tests keep it in a folder of
// their own, set through XDG_CONFIG_HOME).
inline void ForgetRememberedSettings() {
  QSettings(QString::fromLatin1(duoframe::kSettingsOrganization),
            QString::fromLatin1(duoframe::kSettingsApplication))
      .clear();
}

// The object of type T named `name` in `window`; the test fails without it.
template <typename T>
T* Part(const QObject& window, const char* name) {
  T* part = window.findChild<T*>(QString::fromLatin1(name));
  if (part == nullptr) qFatal("the window has no %s", name);
  return part;
}

template <typename T>
T* Only(const QObject& window) {
  T* part = window.findChild<T*>();
  if (part == nullptr) qFatal("the window has no part of the type asked for");
  return part;
}

// The parts of a main window that tests drive and read.
struct WindowParts {
  explicit WindowParts(duoframe::MainWindow& mainWindow)
      : window(mainWindow),
        document(Only<duoframe::ConversionDocument>(window)),
        sourceView(Part<duoframe::PictureBox>(window, "sourceView")),
        previewView(Part<duoframe::PictureBox>(window, "previewView")),
        banner(Part<QLabel>(window, "banner")),
        sourceFrame(Part<QFrame>(window, "sourceFrame")),
        previewFrame(Part<QFrame>(window, "previewFrame")),
        bannerFrame(Part<QFrame>(window, "bannerFrame")),
        previewCaption(Part<QLabel>(window, "previewCaption")),
        statusPanels{Part<QLabel>(window, "statusPanel0"), Part<QLabel>(window, "statusPanel1")},
        statusBar(Part<QStatusBar>(window, "statusBar")),
        progressBar(Part<QProgressBar>(window, "progressBar")),
        floydSteinbergButton(Part<QRadioButton>(window, "floydSteinbergButton")),
        nearestColorButton(Part<QRadioButton>(window, "nearestColorButton")),
        interlaceButton(Part<QRadioButton>(window, "interlaceButton")),
        redOffset(Part<duoframe::ChannelControl>(window, "redOffset")),
        greenOffset(Part<duoframe::ChannelControl>(window, "greenOffset")),
        blueOffset(Part<duoframe::ChannelControl>(window, "blueOffset")),
        flickerWeight(Part<duoframe::ChannelControl>(window, "flickerWeight")),
        redSlider(redOffset->Slider()),
        greenSlider(greenOffset->Slider()),
        blueSlider(blueOffset->Slider()),
        flickerSlider(flickerWeight->Slider()),
        redBox(redOffset->Box()),
        greenBox(greenOffset->Box()),
        blueBox(blueOffset->Box()),
        flickerBox(flickerWeight->Box()),
        ditheringGroup(Part<QGroupBox>(window, "ditheringGroup")),
        channelGroup(Part<QGroupBox>(window, "channelGroup")),
        flickerGroup(Part<QGroupBox>(window, "flickerGroup")),
        convertButton(Part<QPushButton>(window, "convertButton")),
        defaultsButton(Part<QPushButton>(window, "defaultsButton")),
        menuBar(Part<QMenuBar>(window, "menuBar")),
        fileMenu(Part<QMenu>(window, "fileMenu")),
        openRecentMenu(Part<QMenu>(window, "openRecentMenu")),
        exportMenu(Part<QMenu>(window, "exportMenu")),
        editMenu(Part<QMenu>(window, "editMenu")),
        pictureMenu(Part<QMenu>(window, "pictureMenu")),
        viewMenu(Part<QMenu>(window, "viewMenu")),
        openAction(Part<QAction>(window, "openAction")),
        saveRawAction(Part<QAction>(window, "saveRawAction")),
        saveProgramAction(Part<QAction>(window, "saveProgramAction")),
        exportPreviewAction(Part<QAction>(window, "exportPreviewAction")),
        runInEmulatorAction(Part<QAction>(window, "runInEmulatorAction")),
        chooseEmulatorAction(Part<QAction>(window, "chooseEmulatorAction")),
        quitAction(Part<QAction>(window, "quitAction")),
        copyAction(Part<QAction>(window, "copyAction")),
        convertAutomaticallyAction(Part<QAction>(window, "convertAutomaticallyAction")),
        aboutAction(Part<QAction>(window, "aboutAction")),
        previews(Only<duoframe::PreviewChoice>(window)),
        palettes(Only<duoframe::PaletteMenu>(window)),
        adjustments(Only<duoframe::AdjustColorsDialog>(window)),
        dithering(Only<duoframe::DitheringDialog>(window)),
        panes(Only<duoframe::PicturePanes>(window)),
        aboutBox(Only<duoframe::AboutBox>(window)) {}

  duoframe::MainWindow* operator->() const { return &window; }

  duoframe::MainWindow& window;
  duoframe::ConversionDocument* document;
  duoframe::PictureBox* sourceView;
  duoframe::PictureBox* previewView;
  QLabel* banner;
  QFrame* sourceFrame;
  QFrame* previewFrame;
  QFrame* bannerFrame;
  QLabel* previewCaption;
  std::array<QLabel*, 2> statusPanels;
  QStatusBar* statusBar;
  QProgressBar* progressBar;
  QRadioButton* floydSteinbergButton;
  QRadioButton* nearestColorButton;
  QRadioButton* interlaceButton;
  duoframe::ChannelControl* redOffset;
  duoframe::ChannelControl* greenOffset;
  duoframe::ChannelControl* blueOffset;
  duoframe::ChannelControl* flickerWeight;
  QSlider* redSlider;
  QSlider* greenSlider;
  QSlider* blueSlider;
  QSlider* flickerSlider;
  QLineEdit* redBox;
  QLineEdit* greenBox;
  QLineEdit* blueBox;
  QLineEdit* flickerBox;
  QGroupBox* ditheringGroup;
  QGroupBox* channelGroup;
  QGroupBox* flickerGroup;
  QPushButton* convertButton;
  QPushButton* defaultsButton;
  QMenuBar* menuBar;
  QMenu* fileMenu;
  QMenu* openRecentMenu;
  QMenu* exportMenu;
  QMenu* editMenu;
  QMenu* pictureMenu;
  QMenu* viewMenu;
  QAction* openAction;
  QAction* saveRawAction;
  QAction* saveProgramAction;
  QAction* exportPreviewAction;
  QAction* runInEmulatorAction;
  QAction* chooseEmulatorAction;
  QAction* quitAction;
  QAction* copyAction;
  QAction* convertAutomaticallyAction;
  QAction* aboutAction;
  duoframe::PreviewChoice* previews;
  duoframe::PaletteMenu* palettes;
  duoframe::AdjustColorsDialog* adjustments;
  duoframe::DitheringDialog* dithering;
  duoframe::PicturePanes* panes;
  duoframe::AboutBox* aboutBox;
};

struct ScriptedWindow {
  duoframe::MainWindow window;
  WindowParts parts{window};
  std::deque<std::optional<QString>> answers;  // a path to choose, or nullopt to cancel
  QStringList offeredNames;                    // the name each dialog opened with
  QStringList offeredFolders;                  // the folder each dialog started in
  QList<QStringList> offeredFilters;           // the filters each dialog offered
  QStringList offeredTitles;                   // the title each dialog had
  QStringList errors;
  QStringList notes;
  QStringList replaceQuestions;  // files the window asked to replace (answered Yes)
  // The answer to the unsaved-work question, and the pictures it named.
  duoframe::UnsavedAnswer unsavedAnswer = duoframe::UnsavedAnswer::kDiscard;
  QStringList unsavedQuestions;

  ScriptedWindow() {
    duoframe::WindowHooks& hooks = window.Hooks();
    hooks.executeDialog = [this](duoframe::FileDialog& dialog) {
      offeredNames << dialog.fileName;
      offeredFolders << dialog.folder;
      offeredFilters << dialog.filters;
      offeredTitles << dialog.title;
      if (answers.empty()) return false;
      const std::optional<QString> answer = answers.front();
      answers.pop_front();
      if (!answer) return false;
      dialog.fileName = *answer;
      return true;
    };
    hooks.showError = [this](const QString& text) { errors << text; };
    hooks.showNote = [this](const QString& text) { notes << text; };
    hooks.confirmReplace = [this](const QString& path) {
      replaceQuestions << path;
      return true;
    };
    hooks.askUnsaved = [this](const QString& picture) {
      unsavedQuestions << picture;
      return unsavedAnswer;
    };
  }

  // Open Bitmap Image, choosing `path` (or cancelling).
  void Open(std::optional<QString> path) {
    answers.push_back(std::move(path));
    parts.openAction->trigger();
  }
};
