#pragma once
// A picture box: shows what was last drawn into it from its top-left corner,
// unscaled in window pixels. At fractional screen scales (1.5, say) the
// picture is enlarged to the screen without smoothing, so that every picture
// pixel stays a sharp block.

#include <QLabel>

namespace duoframe {

// Deliberately no Q_OBJECT: to the toolkit it stays a QLabel.
class PictureBox : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace duoframe
