#pragma once
// The About box: the maker's picture, the program's name and version, the
// maker's notice and an OK button. Shown modally; nothing in it ever changes.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace duoframe {

// The maker's notice, in the About box and the main window's caption (UTF-8).
inline constexpr char kMakersNotice[] = "\u00A9 2026 Duoframe developers";

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* owner = nullptr);

  QFrame* Bevel1;
  QLabel* Image1;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* Button1;
};

}  // namespace duoframe
