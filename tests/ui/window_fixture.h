#pragma once
// A main window whose file dialogs and error display are scripted: the
// dialogs answer from a queue and record the name they were opened with;
// the error display records the texts it was given.

#include <deque>
#include <optional>

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QStringList>

#include "Unit1.h"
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

struct ScriptedWindow {
  duoframe::TForm1 form;
  std::deque<std::optional<QString>> answers;  // a path to choose, or nullopt to cancel
  QStringList offeredNames;                    // the name each dialog opened with
  QStringList offeredFolders;                  // the folder each dialog started in
  QList<QStringList> offeredFilters;           // the filters each dialog offered
  QStringList errors;
  QStringList replaceQuestions;  // files the window asked to replace (answered Yes)

  ScriptedWindow() {
    form.ExecuteDialog = [this](duoframe::FileDialog& dialog) {
      offeredNames << dialog.FileName;
      offeredFolders << dialog.Folder;
      offeredFilters << dialog.Filters;
      if (answers.empty()) return false;
      const std::optional<QString> answer = answers.front();
      answers.pop_front();
      if (!answer) return false;
      dialog.FileName = *answer;
      return true;
    };
    form.ShowError = [this](const QString& text) { errors << text; };
    form.ConfirmReplace = [this](const QString& path) {
      replaceQuestions << path;
      return true;
    };
  }

  // Open Bitmap Image, choosing `path` (or cancelling).
  void Open(std::optional<QString> path) {
    answers.push_back(std::move(path));
    form.Open1->trigger();
  }
};
