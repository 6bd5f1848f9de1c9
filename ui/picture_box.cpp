/*
 * Paints a label's pixmap stretched over its contents rectangle in hard-edged blocks. The window's
 * paint event and the off-screen copy made by Shown() both go through DrawPicture(), so the two
 * scale alike. Without a pixmap the label's own painting takes over and Shown() returns a null
 * image.
 */
#include "picture_box.h"

#include <cmath>

#include <QFrame>
#include <QImage>
#include <QPainter>

namespace duoframe {

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::DrawPicture(QPainter& painter, const QRect& target) const {
  // Nearest neighbour: every picture pixel a block of one colour.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawPixmap(target, pixmap());
}

QImage PictureBox::Shown() const {
  if (pixmap().isNull()) return {};
  const qreal ratio = devicePixelRatioF();
  const QSize room = contentsRect().size();
  // A room of 320x200 at a ratio of 1.5 gives an image of 480x300.
  QImage shown(static_cast<int>(std::lround(room.width() * ratio)),
               static_cast<int>(std::lround(room.height() * ratio)), QImage::Format_RGB32);
  // With the ratio set, the painter works in logical units, so the room goes in unscaled below.
  shown.setDevicePixelRatio(ratio);
  QPainter painter(&shown);
  DrawPicture(painter, QRect(QPoint(0, 0), room));
  return shown;
}

void PictureBox::paintEvent(QPaintEvent* event) {
  // Opaque to the window: what the picture leaves free shows the window's
  // background.
  QPainter painter(this);
  if (pixmap().isNull() || contentsRect() != rect())
    painter.fillRect(rect(), palette().brush(backgroundRole()));
  if (pixmap().isNull()) {
    // QLabel opens its own painter on this widget, and only one may be active at a time.
    painter.end();
    QLabel::paintEvent(event);  // its text, where it has one
    return;
  }
  DrawPicture(painter, contentsRect());
}

PictureBox* MakePictureBox(QWidget* parent, const char* name) {
  auto* box = new PictureBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return box;
}

QFrame* MakePictureFrame(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  return frame;
}

}  // namespace duoframe
