#pragma once
// What the desktop program remembers between runs: the folder last used in a
// file dialog and whether it converts automatically. Kept with QSettings
// under the organisation and application names set here.

#include <QString>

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

}  // namespace duoframe
