#include "settings_store.h"

#include <QFileInfo>
#include <QSettings>

namespace duoframe {
namespace {

constexpr char kLastFolderKey[] = "files/lastFolder";
constexpr char kConvertAutomaticallyKey[] = "view/convertAutomatically";

QSettings Store() {
  return QSettings(QString::fromLatin1(kSettingsOrganization),
                   QString::fromLatin1(kSettingsApplication));
}

}  // namespace

QString LastFolder() {
  return Store().value(QString::fromLatin1(kLastFolderKey)).toString();
}

void RememberFolderOf(const QString& path) {
  Store().setValue(QString::fromLatin1(kLastFolderKey), QFileInfo(path).absolutePath());
}

bool ConvertAutomaticallySetting() {
  return Store().value(QString::fromLatin1(kConvertAutomaticallyKey), false).toBool();
}

void SetConvertAutomaticallySetting(bool on) {
  Store().setValue(QString::fromLatin1(kConvertAutomaticallyKey), on);
}

}  // namespace duoframe
