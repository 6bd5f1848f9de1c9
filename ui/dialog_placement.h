#pragma once
// Shows one of the window's small modeless dialogs (Adjust Colors,
// Dithering) and brings it to the front: a hidden one first moves beside the
// window, where the screen has room, so that both pictures stay in sight.
//
//   connect(action, &QAction::triggered, dialog, [=] { ShowBeside(*dialog, *window); });

class QDialog;
class QWidget;

namespace duoframe {

void ShowBeside(QDialog& dialog, const QWidget& window);

}  // namespace duoframe
