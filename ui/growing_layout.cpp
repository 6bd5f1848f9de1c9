#include "growing_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

GrowingLayout::GrowingLayout(QWidget* client, QSize startSize, const PictureFrames& frames,
                             const QList<QWidget*>& spanning)
    : QObject(client), client_(client), frames_(frames), start_(startSize), spanning_(spanning) {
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

// The controls under the pictures fall into groups side by side (a frame
// and what lies on it, a button); a control spanning several groups (the
// progress bar, the preview's caption) is not one of them. Enlarged, the
// row starts at the source picture's left edge and the groups share the
// width the pictures gained out equally between them, so that the last ends
// at the preview's right edge. Where the pictures are narrower than at the
// start (PAL proportions), the row only moves along with the window.
GrowingLayout::RowShifts GrowingLayout::SpreadRow(int rowLeft, int rowRight, int moved, int gained,
                                                 int spaceTop, int dx) {
  std::vector<std::pair<int, int>> groups;  // left and right of each group at the start
  for (QWidget* child : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect start = StartGeometry(child);
    if (start.top() < spaceTop || spanning_.contains(child) || child == frames_.sourceFrame ||
        child == frames_.previewFrame || child == frames_.source || child == frames_.preview ||
        start.right() < rowLeft || start.left() > rowRight)
      continue;
    groups.emplace_back(start.left(), start.right());
  }
  std::sort(groups.begin(), groups.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& group : groups) {
    if (!merged.empty() && group.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, group.second);
    else
      merged.push_back(group);
  }
  std::vector<int> shifts(merged.size(), dx);
  if (gained > 0 && merged.size() > 1) {
    const int gaps = static_cast<int>(merged.size()) - 1;
    for (int i = 0; i <= gaps; ++i) shifts[static_cast<std::size_t>(i)] = moved + gained * i / gaps;
  }
  // A control takes the shift of the group it starts in on its left and
  // that of the group it ends in on its right.
  RowShifts row;
  for (QWidget* child : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect start = StartGeometry(child);
    std::pair<int, int> shift{dx, dx};
    bool first = true;
    for (std::size_t i = 0; i < merged.size(); ++i) {
      if (start.right() < merged[i].first || start.left() > merged[i].second) continue;
      if (first) shift.first = shifts[i];
      first = false;
      shift.second = shifts[i];
    }
    row.insert(child, shift);
  }
  return row;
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

  const RowShifts row = SpreadRow(sourceFrame.left(), StartGeometry(frames_.previewFrame).right(),
                                 left.left() - sourceFrame.left(),
                                 (right.right() - left.left()) -
                                     (StartGeometry(frames_.previewFrame).right() - sourceFrame.left()),
                                 spaceTop, dx);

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
      const auto [shiftLeft, shiftRight] = row.value(child, {dx, dx});
      child->setGeometry(QRect(QPoint(start.left() + shiftLeft, start.top() + controlsDy),
                               QPoint(start.right() + shiftRight, start.bottom() + controlsDy)));
    }
  }
  if (factor != factor_) {
    factor_ = factor;
    emit ScaleChanged();
  }
}

}  // namespace duoframe
