#include "growing_layout.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QWidget>

#include "duoframe/framing.h"
#include "duoframe/picture.h"
#include "picture_box.h"

namespace duoframe {
namespace {

// The starting layout's measures: the pictures' frames are 8 pixels wider on
// the left and top and 9 on the right and bottom; 7 pixels lie between the
// two frames; the pictures' space runs from the banner's foot to the top of
// the controls.
constexpr int kFrameBefore = 8;
constexpr int kFrameExtra = 17;
constexpr int kFrameGap = 7;
constexpr int kOuterMargin = 8;

}  // namespace

GrowingLayout::GrowingLayout(QWidget* client, QSize startSize, const PictureFrames& frames)
    : QObject(client), client_(client), frames_(frames), start_(startSize) {
  for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    startGeometry_.insert(child, child->geometry());
  client->installEventFilter(this);
}

void GrowingLayout::SetPalProportions(bool on) {
  if (pal_ == on) return;
  pal_ = on;
  Apply();
  emit ScaleChanged();
}

QRect GrowingLayout::StartGeometry(QWidget* widget) {
  auto found = startGeometry_.find(widget);
  if (found == startGeometry_.end()) found = startGeometry_.insert(widget, widget->geometry());
  return *found;
}

bool GrowingLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) Apply();
  return false;
}

void GrowingLayout::Apply() {
  const QRect sourceFrame = StartGeometry(frames_.sourceFrame);
  const int spaceTop = sourceFrame.top();
  const int controlsTop = sourceFrame.bottom() + 1;
  const int dx = (client_->width() - start_.width()) / 2;
  const int dy = std::max(0, client_->height() - start_.height());
  const int spaceHeight = controlsTop + dy - spaceTop;
  const double aspect = pal_ ? PixelAspectRatio(PixelAspect::kPal) : 1.0;
  const auto pictureWidth = [aspect](int factor) {
    return static_cast<int>(std::lround(kPictureWidth * factor * aspect));
  };
  int factor = 1;
  while (2 * (pictureWidth(factor + 1) + kFrameExtra) + kFrameGap + 2 * kOuterMargin <=
             client_->width() &&
         kPictureHeight * (factor + 1) + kFrameExtra <= spaceHeight) {
    ++factor;
  }
  const QSize picture(pictureWidth(factor), kPictureHeight * factor);
  const QSize frame = picture + QSize(kFrameExtra, kFrameExtra);
  const int centre = start_.width() / 2 + dx;
  // The pictures with the controls right under them, centred in the room
  // below the banner.
  const int controlsHeight = start_.height() - controlsTop;
  const int room = client_->height() - spaceTop;
  const int top = spaceTop + std::max(0, room - frame.height() - controlsHeight) / 2;
  const int controlsDy = top + frame.height() - controlsTop;
  const QRect left(centre - kFrameGap / 2 - frame.width(), top, frame.width(), frame.height());
  const QRect right(centre + (kFrameGap + 1) / 2, top, frame.width(), frame.height());

  for (QWidget* child : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect start = StartGeometry(child);
    if (child == frames_.sourceFrame) {
      child->setGeometry(left);
    } else if (child == frames_.previewFrame) {
      child->setGeometry(right);
    } else if (child == frames_.source || child == frames_.preview) {
      const QRect& around = child == frames_.source ? left : right;
      child->setGeometry(QRect(around.topLeft() + QPoint(kFrameBefore, kFrameBefore), picture));
    } else if (start.top() < spaceTop) {
      child->setGeometry(start.translated(dx, 0));  // the banner
    } else {
      child->setGeometry(start.translated(dx, controlsDy));
    }
  }
  if (factor != factor_) {
    factor_ = factor;
    emit ScaleChanged();
  }
}

}  // namespace duoframe
