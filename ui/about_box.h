#pragma once
// The About box: the maker's picture, the program's name, the maker's notice,
// the version, licence and homepage, and an OK button. Shown modally; the
// same box every time, nothing in it ever changes.
//
//   AboutBox about(mainWindow);   // hidden until shown
//   about.exec();

#include <QDialog>

namespace duoframe {

// The maker's notice, in the About box and the main window's caption (UTF-8).
inline constexpr char kMakersNotice[] = "\u00A9 2026 Duoframe developers";

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* owner = nullptr);
};

}  // namespace duoframe
