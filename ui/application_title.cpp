/*
 * Cuts a program file's name at its first dot and lowers all but its first letter; a name such as
 * .tool gives an empty title.
 */
#include "application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace duoframe {

QString ApplicationTitle(const QString& programPath) {
  QString name = QFileInfo(programPath).fileName();
  name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
  return ApplicationTitle(QCoreApplication::applicationFilePath());
}

}  // namespace duoframe
