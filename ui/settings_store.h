#pragma once
// What the desktop program remembers between runs, kept with QSettings under
// the organisation and application names set here: the folder last used in a
// file dialog, the window's place, the recent pictures, the View and zoom
// choices, and every conversion setting (mode, offsets, flicker weight,
// colour adjustments, palette, framing, the last save's form), kept as the
// text of a settings file (settings_text.h).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "duoframe/framing.h"
#include "duoframe/settings.h"

namespace duoframe {

inline constexpr char kSettingsOrganization[] = "Duoframe";
inline constexpr char kSettingsApplication[] = "duoframe";

// The folder last used in an open or save dialog; empty before the first use.
QString LastFolder();
// Remembers the folder that holds `path`.
void RememberFolderOf(const QString& path);

// Whether every change of a conversion setting converts at once; off until
// the user turns it on.
bool ConvertAutomaticallySetting();
void SetConvertAutomaticallySetting(bool on);

// The pictures opened last, newest first, at most kMaxRecentFiles.
inline constexpr int kMaxRecentFiles = 8;
QStringList RecentFilesSetting();
// Puts `path` first; `remove` takes it out.
void AddRecentFile(const QString& path);
void RemoveRecentFile(const QString& path);

// Every conversion setting as last remembered; the defaults before the first.
SettingsValue RememberedSettings();
void RememberSettings(const SettingsValue& value);

// The framing's part of the remembered settings.
FramingSettings FramingSetting();
void SetFramingSetting(const FramingSettings& framing);
// Writes `framing` into the frame, aspect and crop-at settings of `value`.
void SetFraming(const FramingSettings& framing, SettingsValue& value);

// The palette chosen last: a built-in name or the full path of a .vpl file;
// empty before the first choice.
QString PaletteSetting();
void SetPaletteSetting(const QString& nameOrPath);

// The emulator the user chose, empty when none was chosen.
QString ChosenEmulatorSetting();
void SetChosenEmulatorSetting(const QString& path);

// A remembered value of the window's own (geometry, View menu and zoom
// choices) under `key`; `fallback` until one is remembered.
QVariant WindowSetting(const char* key, const QVariant& fallback = {});
void SetWindowSetting(const char* key, const QVariant& value);

}  // namespace duoframe
