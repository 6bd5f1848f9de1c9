/*
 * Shows the converted picture enlarged by a whole factor in a scrolling area, with the marks and
 * the cell grid drawn over it. The canvas turns mouse positions into picture pixels, passes
 * left-button strokes to the EditController and reports the cursor through CursorAt; the middle
 * button pans. Changes come back as signals from the document and the controller, which repaint
 * the canvas. The zoom factor belongs to the view, and the canvas must be resized whenever it
 * changes.
 */
#include "edit_view.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "conversion_document.h"
#include "edit_controller.h"
#include "picture_image.h"

namespace duoframe {

// The enlarged picture inside the scrolling area.
class EditCanvas : public QWidget {
 public:
  // Mouse tracking makes move events arrive with no button held, which CursorAt needs. The opaque
  // attribute skips clearing the background, which works because paintEvent covers the whole
  // canvas with the picture.
  EditCanvas(EditView& view) : QWidget(&view), view_(view) {
    setObjectName(QStringLiteral("editCanvas"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  void Resize() { resize(kPictureWidth * view_.zoom_, kPictureHeight * view_.zoom_); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const int z = view_.zoom_;
    const QImage image = PictureImage(*view_.document_.previewBitmap);
    // No smoothing, so each picture pixel stays a sharp square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, kPictureWidth * z, kPictureHeight * z), image);
    // The marks: locked red, detail green, no flicker blue, translucent.
    const EditMarks& marks = view_.controller_.Marks();
    const QRect dirty = event->rect();
    // Only pixels touching the repainted area are visited. At zoom 4 a dirty span from 10 to 21
    // gives the columns 2 to 5; the limits keep the mark index within the picture.
    const int x0 = std::max(dirty.left() / z, 0), x1 = std::min(dirty.right() / z, kPictureWidth - 1);
    const int y0 = std::max(dirty.top() / z, 0), y1 = std::min(dirty.bottom() / z, kPictureHeight - 1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const int i = y * kPictureWidth + x;
        int red = 0, green = 0, blue = 0;
        // An empty mark list means no pixel has that mark, and a detail weight of 1 is the normal
        // one. Marks on the same pixel mix their colours: locked and no flicker gives magenta.
        if (!marks.lock.empty() && marks.lock[i] != 0) red = 255;
        if (!marks.detail.empty() && marks.detail[i] != 1.0f) green = 255;
        if (!marks.noFlicker.empty() && marks.noFlicker[i] != 0) blue = 255;
        if (red + green + blue == 0) continue;
        painter.fillRect(x * z, y * z, z, z, QColor(red, green, blue, 70));
      }
    }
    if (view_.grid_ && z >= 2) {  // at 1:1 the lines would hide every eighth pixel
      painter.setPen(QColor(255, 255, 255, 60));
      for (int x = 8; x < kPictureWidth; x += 8) painter.drawLine(x * z, 0, x * z, kPictureHeight * z);
      for (int y = 8; y < kPictureHeight; y += 8) painter.drawLine(0, y * z, kPictureWidth * z, y * z);
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::MiddleButton) {
      // Panning uses global positions because scrolling moves the canvas itself under the cursor,
      // which would distort positions measured on it.
      panFrom_ = event->globalPosition().toPoint();
      panning_ = true;
      return;
    }
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = PixelAt(event->position());
    view_.controller_.Press(p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (panning_) {
      const QPoint now = event->globalPosition().toPoint();
      const QPoint delta = now - panFrom_;
      panFrom_ = now;
      // Subtracted so that the picture follows the hand: dragging right by 10 lowers the scroll
      // value by 10.
      view_.horizontalScrollBar()->setValue(view_.horizontalScrollBar()->value() - delta.x());
      view_.verticalScrollBar()->setValue(view_.verticalScrollBar()->value() - delta.y());
      return;
    }
    const QPoint p = PixelAt(event->position());
    const bool inside = p.x() >= 0 && p.x() < kPictureWidth && p.y() >= 0 && p.y() < kPictureHeight;
    emit view_.CursorAt(inside ? p.x() : -1, inside ? p.y() : -1);
    // Unlike CursorAt, a stroke gets the real pixel even outside the picture, where the held
    // button keeps the events coming.
    if (event->buttons() & Qt::LeftButton) view_.controller_.Move(p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::MiddleButton) panning_ = false;
    if (event->button() == Qt::LeftButton) view_.controller_.Release();
  }
  void leaveEvent(QEvent*) override { emit view_.CursorAt(-1, -1); }

 private:
  QPoint PixelAt(QPointF position) const {
    // Rounded down, not towards zero: at zoom 4 a position of -3 gives pixel -1, while a plain
    // cast would give 0 and count as inside.
    return {static_cast<int>(std::floor(position.x() / view_.zoom_)),
            static_cast<int>(std::floor(position.y() / view_.zoom_))};
  }

  EditView& view_;
  QPoint panFrom_;
  bool panning_ = false;
};

EditView::EditView(QWidget* parent, const ConversionDocument& document, EditController& controller)
    : QScrollArea(parent), document_(document), controller_(controller) {
  setObjectName(QStringLiteral("editView"));
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Dark);
  // No frame: the whole view is room for the picture's whole factors.
  setFrameShape(QFrame::NoFrame);
  canvas_ = new EditCanvas(*this);
  canvas_->Resize();
  // The scroll area takes ownership of the canvas and leaves its size alone, so Resize decides it.
  setWidget(canvas_);
  auto repaint = [this] { canvas_->update(); };
  connect(&document_, &ConversionDocument::ConversionChanged, this, repaint);
  connect(&document_, &ConversionDocument::ConversionEdited, this, repaint);
  connect(&controller_, &EditController::Changed, this, repaint);
}

// Changes the factor while keeping the picture point under `anchor` in place; a negative x means
// the middle of the viewport. With the canvas at -100, an anchor at 60 and zoom 2, the point is
// (60 + 100) / 2 = 80. At zoom 4 the scroll value becomes 80 * 4 - 60 = 260, which puts it at 60
// again.
void EditView::SetZoom(int zoom, QPoint anchor) {
  zoom = std::clamp(zoom, 1, kMaxZoom);
  if (zoom == zoom_) return;
  if (anchor.x() < 0) anchor = viewport()->rect().center();
  // The picture point under the anchor, in picture pixels.
  const double px = (anchor.x() - canvas_->x()) / static_cast<double>(zoom_);
  const double py = (anchor.y() - canvas_->y()) / static_cast<double>(zoom_);
  zoom_ = zoom;
  // Resized before the scroll bars are set, since their range follows the canvas size and would
  // cut off the new values.
  canvas_->Resize();
  horizontalScrollBar()->setValue(static_cast<int>(px * zoom_ - anchor.x()));
  verticalScrollBar()->setValue(static_cast<int>(py * zoom_ - anchor.y()));
  canvas_->update();
}

void EditView::ZoomToFit() {
  // The size without scroll bars, so that bars showing at the old zoom do not make the result
  // smaller. Room for 3.7 widths and 2.9 heights gives factor 2.
  const QSize room = maximumViewportSize();
  SetZoom(std::max(1, std::min(room.width() / kPictureWidth, room.height() / kPictureHeight)));
}

void EditView::SetGrid(bool on) {
  grid_ = on;
  canvas_->update();
}

void EditView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QScrollArea::wheelEvent(event);
    return;
  }
  // Qt reports 120 for one notch of a usual wheel, so each notch changes the factor by one, around
  // the cursor.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) SetZoom(zoom_ + steps, event->position().toPoint());
  event->accept();
}

}  // namespace duoframe
