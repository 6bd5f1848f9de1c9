#include "status_panel.h"

#include <algorithm>

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QToolTip>

namespace duoframe {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setTextFormat(Qt::PlainText);
}

QString StatusPanel::ShownText() const {
  int room = contentsRect().width() - 2 * margin();
  // The part of the panel that the status bar shows, left of its size grip.
  if (const QWidget* bar = parentWidget()) {
    int visible = bar->width() - x() - frameWidth() - margin();
    const QSizeGrip* grip = bar->findChild<QSizeGrip*>();
    if (grip != nullptr && grip->isVisible()) visible -= grip->width();
    room = std::min(room, visible);
  }
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, room);
}

void StatusPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect room = contentsRect().adjusted(margin(), 0, -margin(), 0);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, ShownText());
}

// The tooltip shows the whole text only when the panel shortens it.
bool StatusPanel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const QString shown = ShownText();
    if (shown != text()) {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QLabel::event(event);
}

}  // namespace duoframe
