#pragma once
// Files dropped on the main window: one local file is opened as Open opens it.

#include <QString>

class QMimeData;

namespace duoframe {

// The path of the one local file that `data` carries; empty when it carries
// none, several, or anything but local files.
QString DroppedFilePath(const QMimeData* data);

}  // namespace duoframe
