#pragma once
// A picture box: shows what was last drawn into it (its own 320x200 copy,
// pixmap()) filling the box. At the factor 1 that is the picture
// unscaled; in a larger box, or at fractional screen scales (1.5, say), the
// picture is enlarged without smoothing, so that every picture pixel stays a
// sharp block. The enlargement is drawn straight into the window (no
// enlarged copy is made), and the box paints every pixel it covers, so that
// the window does not paint its background under it first.

#include <QLabel>
#include <QPixmap>

class QFrame;
class QPainter;

namespace duoframe {

// Deliberately no Q_OBJECT: to the toolkit it stays a QLabel.
class PictureBox : public QLabel {
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // The picture as shown, in device pixels; null before the first drawing.
  QImage Shown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Draws the picture enlarged to `target`, nearest neighbour.
  void DrawPicture(QPainter& painter, const QRect& target) const;
};

// A picture box named `name` in `parent`, its picture (or text) at the top
// left; and the sunken frame drawn around one. Layouts place both.
PictureBox* MakePictureBox(QWidget* parent, const char* name);
QFrame* MakePictureFrame(QWidget* parent, const char* name);

}  // namespace duoframe
