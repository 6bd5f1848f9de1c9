#pragma once
// The edit mode's picture: the document's preview enlarged by a whole
// factor (every C64 pixel a sharp block) in a scrolling area, with the cell
// grid and the region marks drawn over it. The mouse paints through the
// edit controller; Ctrl+wheel zooms about the cursor, the middle button (or
// the wheel without Ctrl) pans.
//
//   auto* view = new EditView(parent, document, controller);
//   view->SetZoom(4);   view->ZoomToFit();   view->SetGrid(true);

#include <QImage>
#include <QScrollArea>

namespace duoframe {

class ConversionDocument;
class EditController;
class EditCanvas;

class EditView : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kMaxZoom = 32;

  EditView(QWidget* parent, const ConversionDocument& document, EditController& controller);

  int Zoom() const { return zoom_; }
  // Sets the factor (1..kMaxZoom), keeping the picture pixel at `anchor`
  // (viewport coordinates; the centre when none) where it is.
  void SetZoom(int zoom, QPoint anchor = QPoint(-1, -1));
  void ZoomIn() { SetZoom(zoom_ + 1); }
  void ZoomOut() { SetZoom(zoom_ - 1); }
  // The largest whole factor at which the whole picture fits.
  void ZoomToFit();
  bool Grid() const { return grid_; }
  void SetGrid(bool on);

 signals:
  // The cursor is over picture pixel (x, y); (-1, -1) when it left the picture.
  void CursorAt(int x, int y);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class EditCanvas;
  EditCanvas* canvas_;
  const ConversionDocument& document_;
  EditController& controller_;
  int zoom_ = 2;
  bool grid_ = true;
};

}  // namespace duoframe
