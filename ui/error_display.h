#pragma once
// The error display: how an error that ends a command is shown to the user.

#include <memory>
#include <string_view>

#include <QMessageBox>
#include <QString>

namespace duoframe {

// The caption of the program's message boxes.
inline constexpr char kErrorBoxTitle[] = "Duoframe";

// The text shown for an error message: the message with a full stop
// appended unless it is empty or already ends in "." or a character that
// sorts before it.
QString ErrorText(std::string_view message);

// A message box with the error icon, the application's title as caption,
// `text` and a single OK button.
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& text);

// Shows MakeErrorBox modally and returns when the user has closed it.
void ShowErrorBox(QWidget* parent, const QString& text);

}  // namespace duoframe
