/*
 * Opens a dialog beside a window, without moving one already visible.
 */
#include "dialog_placement.h"

#include <algorithm>

#include <QDialog>
#include <QScreen>

namespace duoframe {

void ShowBeside(QDialog& dialog, const QWidget& window) {
  if (!dialog.isVisible()) {
    const QRect screen = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    dialog.adjustSize();
    // With screen.right() at 1919 and a dialog 300 wide, a window ending at 1800 gives 1619, not
    // 1808.
    const int left = std::min(frame.right() + 8, screen.right() - dialog.width());
    dialog.move(std::max(screen.left(), left), frame.top());
  }
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
}

}  // namespace duoframe
