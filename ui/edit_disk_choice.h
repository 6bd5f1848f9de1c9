#pragma once
// Opening a D64 disk in the desktop program: the pictures on it listed to
// choose one from, which is then opened as "DISK.d64:NAME".
//
//   if (IsDiskImagePath(path)) path = ChooseDiskPicture(window, path, hooks);

#include <QString>

class QWidget;

namespace duoframe {

struct WindowHooks;

// A path ending in .d64 (any letter case), without a picture named after it.
bool IsDiskImagePath(const QString& path);

// Lists the disk's pictures and lets the user choose one: the path to open
// ("DISK.d64:NAME"), or empty when cancelled or when the disk holds none or
// cannot be read (said through `hooks`). A disk with one picture opens it
// without asking.
QString ChooseDiskPicture(QWidget* parent, const QString& diskPath, const WindowHooks& hooks);

}  // namespace duoframe
