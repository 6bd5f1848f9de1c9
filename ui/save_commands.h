#pragma once
// The commands that write the conversion, one row each: where the command
// sits (the File menu, or File > Export As), its caption, the dialog's title
// and filter. The file name extension comes from the output format; the
// dialog proposes the converted picture's name with it. A new form of
// output is one row here.

#include <span>

#include <QString>

#include "duoframe/output_formats.h"

namespace duoframe {

struct SaveCommand {
  OutputFormat format;
  bool inExportMenu;
  const char* caption;     // "&Gunpaint (.gun)..."
  const char* objectName;  // "exportGunpaintAction"
  const char* title;       // the save dialog's title
  const char* filterName;  // "Gunpaint pictures"; the pattern follows from the extension
  // True when the extension is added to a chosen name that lacks it.
  bool addsExtension;
};

std::span<const SaveCommand> SaveCommands();

// The extension of the command's files (".gun").
QString SaveExtension(const SaveCommand& command);
// The dialog's filters: the command's own ("Gunpaint pictures (*.gun)"),
// then all files.
QStringList SaveFilters(const SaveCommand& command);

}  // namespace duoframe
