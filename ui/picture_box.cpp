#include "picture_box.h"

#include <cmath>

#include <QImage>
#include <QPainter>

namespace duoframe {

QPixmap PictureBox::Enlarged() const {
  const QPixmap picture = pixmap();
  if (picture.isNull()) return {};
  const qreal ratio = devicePixelRatioF();
  const QSize room = contentsRect().size();
  const QSize device(static_cast<int>(std::lround(room.width() * ratio)),
                     static_cast<int>(std::lround(room.height() * ratio)));
  if (enlargedFrom_ != picture.cacheKey() || enlarged_.size() != device) {
    // Nearest neighbour: every picture pixel a block of one colour.
    enlarged_ = QPixmap::fromImage(
        picture.toImage().scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    enlarged_.setDevicePixelRatio(ratio);
    enlargedFrom_ = picture.cacheKey();
  }
  return enlarged_;
}

QImage PictureBox::Shown() const {
  return Enlarged().toImage();
}

void PictureBox::paintEvent(QPaintEvent* event) {
  const QPixmap picture = pixmap();
  if (picture.isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setClipRect(contentsRect());
  if (contentsRect().size() == picture.size() && devicePixelRatioF() == 1.0) {
    painter.drawPixmap(contentsRect().topLeft(), picture);
  } else {
    painter.drawPixmap(contentsRect().topLeft(), Enlarged());
  }
}

}  // namespace duoframe
