#include "picture_box.h"

#include <QPainter>
#include <QPixmap>

namespace duoframe {

void PictureBox::paintEvent(QPaintEvent* event) {
  const QPixmap picture = pixmap();
  if (picture.isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setClipRect(contentsRect());
  painter.drawPixmap(contentsRect().topLeft(), picture);
}

}  // namespace duoframe
