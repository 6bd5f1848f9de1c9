#pragma once
// The open and save dialogs as the main window uses them: a file name set
// before showing, a modal run that reports whether the user confirmed, and
// the chosen full path afterwards.

#include <QString>
#include <QStringList>

class QWidget;

namespace duoframe {

struct FileDialog {
  enum class Kind { kOpen, kSave };
  Kind kind = Kind::kOpen;
  // Offered when the dialog opens; the chosen full path after a confirmed run.
  QString fileName;
  // The filter list offered, first one chosen; none when empty.
  QStringList filters;
  // The folder the dialog starts in where fileName names none; empty for
  // the toolkit's choice.
  QString folder;
  // The dialog's title; empty for the toolkit's own.
  QString title;
};

// The open dialog's filters: every picture format the reader knows and the
// IFLI picture files, the IFLI picture files alone, then all files.
QStringList PictureFileFilters();

// Runs a Qt file dialog for `dialog` modally over `parent`. Nothing is
// configured beyond the file name, the filters (the first one chosen), the
// starting folder and the title: no default suffix. Any name may be typed, also
// one of a file that does not exist. The save dialog itself asks nothing
// before an existing file is named: the caller asks with ConfirmReplaceBox
// about the file it will really write. Returns true and stores the chosen
// path when the user confirms; a cancel changes nothing.
bool ExecuteFileDialog(FileDialog& dialog, QWidget* parent);

// The toolkit's question before a file is replaced ("... already exists. Do
// you want to replace it?", No by default); true when the user says Yes.
bool ConfirmReplaceBox(QWidget* parent, const QString& path);

}  // namespace duoframe
