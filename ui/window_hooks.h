#pragma once
// What the main window asks of the world through boxes and processes, each
// replaceable so that tests answer instead of a user: the file dialogs, the
// error display, the replace and unsaved-work questions, notes, and starting
// the emulator. The main window fills every hook with the real box; a test
// sets the ones it scripts.
//
//   window.Hooks().showError = [&](const QString& text) { errors << text; };

#include <functional>

#include <QString>

#include "conversion_document.h"
#include "file_dialog.h"

namespace duoframe {

// The answer to "the conversion has not been saved".
enum class UnsavedAnswer { kSave, kDiscard, kCancel };

struct WindowHooks {
  // Runs a file dialog; true when the user confirmed a file.
  std::function<bool(FileDialog&)> executeDialog;
  // Shows the text of an error that ended a command.
  std::function<void(const QString& text)> showError;
  // Shows a note that is not an error (a recent file that is gone, say).
  std::function<void(const QString& text)> showNote;
  // Asks whether the existing file `path` may be replaced.
  std::function<bool(const QString& path)> confirmReplace;
  // Asks what becomes of the unsaved conversion of `picture` on closing.
  std::function<UnsavedAnswer(const QString& picture)> askUnsaved;
  // Writes the conversion as a C64 program and starts `emulator` on it; on
  // success `program` names the file.
  std::function<DocumentError(const QString& emulator, QString& program)> startEmulator;
};

}  // namespace duoframe
