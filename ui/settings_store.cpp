/*
 * Keeps the program's remembered values in QSettings, opening a store for each access instead of
 * holding one. Folder, recent files, emulator and window values have keys of their own, while the
 * conversion settings are a single text entry. The framing and palette setters therefore read that
 * whole entry, change their part and write it all back.
 */
#include "settings_store.h"

#include <algorithm>
#include <string>

#include <QFileInfo>
#include <QSettings>

#include "duoframe/settings_text.h"

namespace duoframe {
namespace {

constexpr char kLastFolderKey[] = "files/lastFolder";
constexpr char kRecentFilesKey[] = "files/recent";
constexpr char kConvertAutomaticallyKey[] = "view/convertAutomatically";
constexpr char kConversionKey[] = "conversion/settings";
constexpr char kEmulatorKey[] = "emulator/program";

// QSettings can be neither copied nor moved; this works because the returned temporary is built
// directly in the caller. It lives until the end of the calling statement.
QSettings Store() {
  return QSettings(QString::fromLatin1(kSettingsOrganization),
                   QString::fromLatin1(kSettingsApplication));
}

QString Key(const char* key) {
  return QString::fromLatin1(key);
}

}  // namespace

QString LastFolder() {
  return Store().value(Key(kLastFolderKey)).toString();
}

void RememberFolderOf(const QString& path) {
  // absolutePath() leaves out the file name and resolves a relative path against the current
  // folder: "/a/b.png" is remembered as "/a".
  Store().setValue(Key(kLastFolderKey), QFileInfo(path).absolutePath());
}

bool ConvertAutomaticallySetting() {
  return Store().value(Key(kConvertAutomaticallyKey), false).toBool();
}

void SetConvertAutomaticallySetting(bool on) {
  Store().setValue(Key(kConvertAutomaticallyKey), on);
}

QStringList RecentFilesSetting() {
  QStringList files = Store().value(Key(kRecentFilesKey)).toStringList();
  // Null and empty strings compare equal in Qt, so this drops every empty entry, and does so
  // before the cap, lest one take a real file's place.
  files.removeAll(QString());
  while (files.size() > kMaxRecentFiles) files.removeLast();
  return files;
}

void AddRecentFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList files = RecentFilesSetting();
  // Taking out the old entry first moves a known file to the front without a duplicate. With eight
  // files stored, a new one makes nine and the oldest drops off.
  files.removeAll(absolute);
  files.prepend(absolute);
  while (files.size() > kMaxRecentFiles) files.removeLast();
  Store().setValue(Key(kRecentFilesKey), files);
}

void RemoveRecentFile(const QString& path) {
  QStringList files = RecentFilesSetting();
  // The path is compared as given, not made absolute as in AddRecentFile, so it must be spelled as
  // in the list.
  files.removeAll(path);
  Store().setValue(Key(kRecentFilesKey), files);
}

SettingsValue RememberedSettings() {
  SettingsValue value;
  std::string ignored;
  // What no longer reads (a setting since taken out, say) keeps its default.
  ReadSettingsText(Store().value(Key(kConversionKey)).toString().toStdString(), "", value, ignored);
  return value;
}

void RememberSettings(const SettingsValue& value) {
  Store().setValue(Key(kConversionKey), QString::fromStdString(WriteSettingsText(value)));
}

FramingSettings FramingSetting() {
  EngineSettings engine;
  std::string ignored;
  ToEngineSettings(RememberedSettings(), engine, ignored);
  return engine.framing;
}

void SetFramingSetting(const FramingSettings& framing) {
  // Starting from the remembered set keeps every other conversion setting as it was.
  SettingsValue value = RememberedSettings();
  SetFraming(framing, value);
  RememberSettings(value);
}

QString ChosenEmulatorSetting() {
  return Store().value(Key(kEmulatorKey)).toString();
}

void SetChosenEmulatorSetting(const QString& path) {
  Store().setValue(Key(kEmulatorKey), path);
}

QVariant WindowSetting(const char* key, const QVariant& fallback) {
  return Store().value(QStringLiteral("window/") + Key(key), fallback);
}

void SetWindowSetting(const char* key, const QVariant& value) {
  Store().setValue(QStringLiteral("window/") + Key(key), value);
}

QString PaletteSetting() {
  return QString::fromStdString(RememberedSettings().Text("palette"));
}

void SetPaletteSetting(const QString& nameOrPath) {
  SettingsValue value = RememberedSettings();
  std::string ignored;
  value.Set(*FindSetting("palette"), {.text = nameOrPath.toStdString()}, ignored);
  RememberSettings(value);
}

void SetFraming(const FramingSettings& framing, SettingsValue& value) {
  std::string ignored;  // a framing's values are all in range
  value.Set(*FindSetting("frame"), {.number = static_cast<double>(framing.framing)}, ignored);
  value.Set(*FindSetting("aspect"), {.number = static_cast<double>(framing.aspect)}, ignored);
  // One setting carries both crop coordinates: across in `number`, down in `second`.
  value.Set(*FindSetting("crop-at"), {.number = framing.cropX, .second = framing.cropY}, ignored);
}

}  // namespace duoframe
