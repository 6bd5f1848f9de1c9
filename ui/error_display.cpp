/*
 * Turns an error message into display text and shows text in a modal box; the box takes its text
 * unchanged, so callers run it through ErrorText first.
 */
#include "error_display.h"

#include <string>

#include "duoframe/message.h"

namespace duoframe {

QString ErrorText(std::string_view message) {
  const std::string text = WithFullStop(std::string(message));
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromLatin1(kErrorBoxTitle), text,
                                           QMessageBox::Ok, parent);
  // Keeps Qt from reading tags in a message or path as rich text.
  box->setTextFormat(Qt::PlainText);
  return box;
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  MakeErrorBox(parent, text)->exec();
}

}  // namespace duoframe
