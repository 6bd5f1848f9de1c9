#pragma once
// Picture > Adjust Colors...: a small modeless dialog with sliders for
// brightness, contrast, saturation and gamma, and Reset. Every change shows
// at once in the source picture and, with Convert Automatically on, in the
// preview; conversions use the adjusted picture.

#include <array>
#include <memory>

#include <QDialog>

#include "duoframe/color_adjustments.h"
#include "duoframe/picture.h"

class QAction;
class QLabel;
class QPushButton;
class QSlider;

namespace duoframe {

class TForm1;

class AdjustColorsDialog : public QDialog {
  Q_OBJECT

 public:
  // Adds "Adjust Colors..." to the window's Picture menu; the dialog stays
  // hidden until it is chosen.
  explicit AdjustColorsDialog(TForm1& form);

  QAction* AdjustColors1;  // the Picture menu item
  QSlider* TrackBar1;      // brightness, -100..100
  QSlider* TrackBar2;      // contrast, -100..100
  QSlider* TrackBar3;      // saturation, -100..100
  QSlider* TrackBar4;      // gamma: position p gives 5^(p/100), 0.2..5.0
  std::array<QLabel*, 4> Values;
  QPushButton* Button1;  // Reset
  QPushButton* Button2;  // Close

  ColorAdjustments Current() const;
  // Sets the sliders (gamma to the nearest position).
  void SetAdjustments(const ColorAdjustments& adjustments);

  // Shows the window's source picture as adjusted in Image1.
  void ShowSource();

 signals:
  void AdjustmentsChanged();

 private:
  void SliderMoved();

  TForm1& form_;
  std::unique_ptr<Picture> adjusted_;
};

}  // namespace duoframe
