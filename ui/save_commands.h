#pragma once
// The commands that write the conversion, one row each: where the command
// sits (the File menu, or File > Export As), its caption, the dialog's title
// and filter. The file name extension comes from the output format; the
// dialog proposes the converted picture's name with it (and, for a packed
// form, "-packed" before it, so that no two forms propose the same name).
// Every save adds its extension to a name chosen without one. A new form
// of output is one row here.

#include <span>

#include <QString>

#include "duoframe/output_formats.h"
#include "duoframe/settings.h"

namespace duoframe {

struct SaveCommand {
  OutputFormat format;
  bool inExportMenu;
  const char* caption;     // "&Gunpaint (.gun)..."
  const char* objectName;  // "exportGunpaintAction"
  const char* title;       // the save dialog's title
  const char* filterName;  // "Gunpaint pictures"; the pattern follows from the extension
  // True when the extension is added to every chosen name that does not end
  // in it ("pic.bak" becomes "pic.bak.prg"); otherwise only to a name with
  // no extension at all ("pic" becomes "pic.gun", "pic.bin" stays).
  bool addsExtensionAlways;
};

std::span<const SaveCommand> SaveCommands();

// The extension of the command's files (".gun").
QString SaveExtension(const SaveCommand& command);
// The name the dialog proposes for a picture named `baseName` ("sunset.gun",
// "sunset-packed.prg").
QString ProposedSaveName(const SaveCommand& command, const QString& baseName);
// The file a save writes when `chosen` is the name typed: the extension
// added where the command's rule asks for it.
QString SavePath(const SaveCommand& command, const QString& chosen);
// `chosen` with `extension` added where its file name has no extension at
// all ("pic" -> "pic.png"; "pic.bmp" stays).
QString WithExtension(const QString& chosen, const QString& extension);
// Writes the form of `format` into the format and pack settings of `value`
// (the packed forms are prg and d64 with pack).
void SetOutputForm(OutputFormat format, SettingsValue& value);
// The dialog's filters: the command's own ("Gunpaint pictures (*.gun)"),
// then all files.
QStringList SaveFilters(const SaveCommand& command);

}  // namespace duoframe
