#include "settings_store.h"

#include <algorithm>

#include <QFileInfo>
#include <QSettings>

namespace duoframe {
namespace {

constexpr char kLastFolderKey[] = "files/lastFolder";
constexpr char kRecentFilesKey[] = "files/recent";
constexpr char kConvertAutomaticallyKey[] = "view/convertAutomatically";
constexpr char kFramingKey[] = "picture/framing";
constexpr char kAspectKey[] = "picture/aspect";
constexpr char kCropXKey[] = "picture/cropX";
constexpr char kCropYKey[] = "picture/cropY";
constexpr char kEmulatorKey[] = "emulator/program";
constexpr char kPaletteKey[] = "colors/palette";

QSettings Store() {
  return QSettings(QString::fromLatin1(kSettingsOrganization),
                   QString::fromLatin1(kSettingsApplication));
}

QString Key(const char* key) {
  return QString::fromLatin1(key);
}

// An enumeration read back, or `fallback` when the stored number names none.
template <typename Enum>
Enum EnumSetting(const QSettings& store, const char* key, Enum fallback, Enum last) {
  bool ok = false;
  const int value = store.value(Key(key)).toInt(&ok);
  if (!ok || value < 0 || value > static_cast<int>(last)) return fallback;
  return static_cast<Enum>(value);
}

}  // namespace

QString LastFolder() {
  return Store().value(Key(kLastFolderKey)).toString();
}

void RememberFolderOf(const QString& path) {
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
  files.removeAll(QString());
  while (files.size() > kMaxRecentFiles) files.removeLast();
  return files;
}

void AddRecentFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList files = RecentFilesSetting();
  files.removeAll(absolute);
  files.prepend(absolute);
  while (files.size() > kMaxRecentFiles) files.removeLast();
  Store().setValue(Key(kRecentFilesKey), files);
}

void RemoveRecentFile(const QString& path) {
  QStringList files = RecentFilesSetting();
  files.removeAll(path);
  Store().setValue(Key(kRecentFilesKey), files);
}

FramingSettings FramingSetting() {
  const QSettings store = Store();
  FramingSettings framing;
  framing.framing = EnumSetting(store, kFramingKey, framing.framing, Framing::kStretch);
  framing.aspect = EnumSetting(store, kAspectKey, framing.aspect, PixelAspect::kSquare);
  framing.cropX = std::clamp(store.value(Key(kCropXKey), framing.cropX).toDouble(), 0.0, 100.0);
  framing.cropY = std::clamp(store.value(Key(kCropYKey), framing.cropY).toDouble(), 0.0, 100.0);
  return framing;
}

void SetFramingSetting(const FramingSettings& framing) {
  QSettings store = Store();
  store.setValue(Key(kFramingKey), static_cast<int>(framing.framing));
  store.setValue(Key(kAspectKey), static_cast<int>(framing.aspect));
  store.setValue(Key(kCropXKey), framing.cropX);
  store.setValue(Key(kCropYKey), framing.cropY);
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
  return Store().value(Key(kPaletteKey)).toString();
}

void SetPaletteSetting(const QString& nameOrPath) {
  Store().setValue(Key(kPaletteKey), nameOrPath);
}

}  // namespace duoframe
