#pragma once
// Picture > Adjust Colors...: a small modeless dialog with a slider for each
// setting of the settings table's "Adjust Colors" group (brightness,
// contrast, saturation, gamma), each with the value it stands for beside it,
// and Reset. The sliders' ranges, defaults and captions are the table's; a
// real setting (gamma) moves in even steps of its logarithm and takes the
// value shown, at the table's precision. It reports every change; the window
// shows the adjusted source picture at once and, with Convert Automatically
// on, the preview; conversions use the adjusted picture.
//
//   auto* dialog = new AdjustColorsDialog(window, pictureMenu);
//   dialog->Store(settings);   // its settings into a SettingsValue
//   dialog->Load(settings);    // and back

#include <array>
#include <vector>

#include <QDialog>

#include "duoframe/color_adjustments.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;

namespace duoframe {

struct Setting;
class SettingsValue;

class AdjustColorsDialog : public QDialog {
  Q_OBJECT

 public:
  // Adds "Adjust Colors..." to `pictureMenu`; the dialog stays hidden until
  // it is chosen.
  AdjustColorsDialog(QWidget* window, QMenu* pictureMenu);

  QAction* adjustColorsAction;  // the Picture menu item
  QSlider* brightness;
  QSlider* contrast;
  QSlider* saturation;
  QSlider* gamma;
  std::array<QLabel*, 4> values;  // the value beside each slider, in that order
  QPushButton* resetButton;       // Reset
  QPushButton* closeButton;       // Close

  // The adjustments the sliders stand for.
  ColorAdjustments Current() const;
  // Writes the sliders' settings into `settings`.
  void Store(SettingsValue& settings) const;
  // Sets the sliders to the values in `settings` (a real to the nearest
  // position).
  void Load(const SettingsValue& settings);

 signals:
  void AdjustmentsChanged();

 private:
  struct Row {
    const Setting* setting;
    QSlider* slider;
    QLabel* value;
  };
  void SliderMoved();

  std::vector<Row> rows_;
};

}  // namespace duoframe
