#pragma once
// A main window whose file dialogs and error display are scripted: the
// dialogs answer from a queue and record the name they were opened with;
// the error display records the texts it was given.

#include <deque>
#include <optional>

#include <QStringList>

#include "Unit1.h"

struct ScriptedWindow {
  duoframe::TForm1 form;
  std::deque<std::optional<QString>> answers;  // a path to choose, or nullopt to cancel
  QStringList offeredNames;                    // the name each dialog opened with
  QStringList errors;

  ScriptedWindow() {
    form.ExecuteDialog = [this](duoframe::FileDialog& dialog) {
      offeredNames << dialog.FileName;
      if (answers.empty()) return false;
      const std::optional<QString> answer = answers.front();
      answers.pop_front();
      if (!answer) return false;
      dialog.FileName = *answer;
      return true;
    };
    form.ShowError = [this](const QString& text) { errors << text; };
  }

  // Open Bitmap Image, choosing `path` (or cancelling).
  void Open(std::optional<QString> path) {
    answers.push_back(std::move(path));
    form.Open1->trigger();
  }
};
