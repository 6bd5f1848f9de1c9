#pragma once
// A picture box: shows what was last drawn into it (its own 320x200 copy,
// pixmap()) filling the box. At the box's starting size that is the picture
// unscaled; in a larger box, or at fractional screen scales (1.5, say), the
// picture is enlarged without smoothing, so that every picture pixel stays a
// sharp block. The enlarged copy is made once per picture and size.

#include <QLabel>
#include <QPixmap>

namespace duoframe {

// Deliberately no Q_OBJECT: to the toolkit it stays a QLabel.
class PictureBox : public QLabel {
 public:
  using QLabel::QLabel;

  // The picture as shown, in device pixels; null before the first drawing.
  QImage Shown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap Enlarged() const;
  mutable QPixmap enlarged_;
  mutable qint64 enlargedFrom_ = 0;
};

}  // namespace duoframe
