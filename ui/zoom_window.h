#pragma once
// The zoom window: the preview enlarged by a whole factor (2x, 3x, 4x, or the
// largest that fits the window), pixels drawn as blocks without smoothing,
// optionally in the proportions of a PAL C64's pixels. Its choices are
// remembered between runs.

#include <QImage>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;

namespace duoframe {

class ZoomWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ZoomWindow(QWidget* owner);

  QComboBox* factorChoice;  // 2x, 3x, 4x, Fit
  QCheckBox* palProportions;  // PAL pixel proportions
  QScrollArea* scrollArea;
  QLabel* zoomedView;  // the enlarged picture

  // Shows `picture` (320x200); a null image shows nothing.
  void SetPicture(const QImage& picture);
  // The whole factor in use: the chosen one, or for Fit the largest (at
  // least 1) at which the picture fits the visible area.
  int Factor() const;
  // The enlarged picture as drawn.
  QImage Zoomed() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Redraw();
  QImage picture_;
};

}  // namespace duoframe
