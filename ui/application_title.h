#pragma once
// The application's title: the caption of error messages and the name the
// desktop shows for the program.

#include <QString>

namespace duoframe {

// The program file's name without its folder and without everything from its
// first "." on, its first letter as it is and every later letter in lower
// case: "/usr/bin/duoframe" gives "duoframe", "DUOFRAME.EXE" gives "Duoframe".
QString ApplicationTitle(const QString& programPath);

// The title of the running program, from its own file name.
QString ApplicationTitle();

}  // namespace duoframe
