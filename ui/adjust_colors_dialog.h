#pragma once
// Picture > Adjust Colors...: a small modeless dialog with sliders for
// brightness, contrast, saturation and gamma, and Reset. It reports every
// change; the window shows the adjusted source picture at once and, with
// Convert Automatically on, the preview; conversions use the adjusted
// picture.

#include <array>
#include <memory>

#include <QDialog>

#include "duoframe/color_adjustments.h"
#include "duoframe/picture.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;

namespace duoframe {


class AdjustColorsDialog : public QDialog {
  Q_OBJECT

 public:
  // Adds "Adjust Colors..." to `pictureMenu`; the dialog stays hidden until
  // it is chosen.
  AdjustColorsDialog(QWidget* window, QMenu* pictureMenu);

  QAction* adjustColorsAction;  // the Picture menu item
  QSlider* brightness;      // brightness, -100..100
  QSlider* contrast;      // contrast, -100..100
  QSlider* saturation;      // saturation, -100..100
  QSlider* gamma;      // gamma: position p gives 5^(p/100), 0.2..5.0
  std::array<QLabel*, 4> values;
  QPushButton* resetButton;  // Reset
  QPushButton* closeButton;  // Close

  ColorAdjustments Current() const;
  // Sets the sliders (gamma to the nearest position).
  void SetAdjustments(const ColorAdjustments& adjustments);

 signals:
  void AdjustmentsChanged();

 private:
  void SliderMoved();

};

}  // namespace duoframe
