/*
 * Holds the table of save commands and derives file names, dialog filters and output settings from
 * its rows. Extensions come from the output format, while PlainFormOf() tells packed forms from
 * plain ones for both the proposed name and the settings.
 */
#include "save_commands.h"

#include <string>

#include <QFileInfo>
#include <QStringList>

namespace duoframe {
namespace {

// Each row follows the field order of SaveCommand. The last value is true for the C64 programs,
// whose extension is added even after another one.
constexpr SaveCommand kSaveCommands[] = {
    {OutputFormat::kRaw, false, "&Save IFLI Raw Data", "saveRawAction", "Save IFLI Raw Data",
     "IFLI raw data", false},
    {OutputFormat::kExecutable, false, "Save C64 E&xecutable", "saveProgramAction",
     "Save C64 Executable", "C64 program", true},
    {OutputFormat::kGunpaint, true, "&Gunpaint (.gun)...", "exportGunpaintAction",
     "Export As Gunpaint", "Gunpaint picture", false},
    {OutputFormat::kFunpaint, true, "&Funpaint II (.fp2)...", "exportFunpaintAction",
     "Export As Funpaint II", "Funpaint II picture", false},
    {OutputFormat::kPixelPerfect, true, "&Pixel Perfect (.pp)...", "exportPixelPerfectAction",
     "Export As Pixel Perfect", "Pixel Perfect picture", false},
    {OutputFormat::kDiskImage, true, "&D64 Disk Image (.d64)...", "exportDiskImageAction",
     "Export As D64 Disk Image", "D64 disk image", false},
    {OutputFormat::kPackedExecutable, true, "C64 Program, Pac&ked (any C64)...",
     "exportPackedProgramAction", "Export As C64 Program, Packed (any C64)", "C64 program", true},
    {OutputFormat::kPackedDiskImage, true, "D64 Disk &Image, Packed Program (.d64)...",
     "exportPackedDiskImageAction", "Export As D64 Disk Image of the Packed Program",
     "D64 disk image", false},
};

// The form whose packed form `format` is; `format` itself where it is none.
OutputFormat PlainFormOf(OutputFormat format) {
  for (const OutputFormatWord& word : kOutputFormatWords) {
    // PackedFormOf() is asked only for formats that have a packed form. kPackedDiskImage leads
    // back to kDiskImage, while kRaw matches nothing and is returned as it is.
    if (HasPackedForm(word.format) && PackedFormOf(word.format) == format) return word.format;
  }
  return format;
}

}  // namespace

std::span<const SaveCommand> SaveCommands() {
  // The table is static, so references to its rows stay valid throughout the program.
  return kSaveCommands;
}

QString SaveExtension(const SaveCommand& command) {
  const std::string_view extension = ExtensionOf(command.format);
  return QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size()));
}

QString ProposedSaveName(const SaveCommand& command, const QString& baseName) {
  const bool packed = PlainFormOf(command.format) != command.format;
  return baseName + (packed ? QStringLiteral("-packed") : QString()) + SaveExtension(command);
}

QString SavePath(const SaveCommand& command, const QString& chosen) {
  const QString extension = SaveExtension(command);
  if (!command.addsExtensionAlways) return WithExtension(chosen, extension);
  // Case is ignored: with ".prg", "PIC.PRG" stays as typed.
  return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
}

QString WithExtension(const QString& chosen, const QString& extension) {
  // Looks at the file name alone, so a dot in a folder's name does not count: "my.pics/sunset"
  // still gets its extension.
  return QFileInfo(chosen).fileName().contains(QLatin1Char('.')) ? chosen : chosen + extension;
}

void SetOutputForm(OutputFormat format, SettingsValue& value) {
  const OutputFormat plain = PlainFormOf(format);
  const bool packed = plain != format;
  std::string ignored;  // every form is one of the table's
  // Both settings are written every time, so a pack left on earlier is switched off by a plain
  // form. kPackedDiskImage gives the number of kDiskImage and pack 1.
  value.Set(*FindSetting("format"), {.number = static_cast<double>(plain)}, ignored);
  value.Set(*FindSetting("pack"), {.number = packed ? 1.0 : 0.0}, ignored);
}

QStringList SaveFilters(const SaveCommand& command) {
  return {QStringLiteral("%1 (*%2)")
              .arg(QString::fromLatin1(command.filterName), SaveExtension(command)),
          QStringLiteral("All files (*)")};
}

}  // namespace duoframe
