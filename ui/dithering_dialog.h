#pragma once
// Picture > Dithering...: a small modeless dialog with the settings of the
// settings table's "Dithering" group beyond the window's three modes: the
// dither of the Floyd-Steinberg mode (its own error diffusion, or one of the
// further ones: Bayer, Atkinson, ...), the dither strength (a slider and a
// box), serpentine rows and the colour matching, and Reset. Captions,
// ranges, defaults and choices are the table's.
//
// Choosing a dither here checks the window's Floyd Steinberg (the mode the
// further dithers belong to; its tooltip then names the dither). The
// strength, serpentine and colour matching apply to the single-frame modes
// and are greyed out while Interlace is chosen.
//
//   auto* dialog = new DitheringDialog(window, pictureMenu, *settingControls);
//   row->Store(settings); dialog->Store(settings);   // after the row's
//   row->Load(settings);  dialog->Load(settings);

#include <vector>

#include <QDialog>
#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;

namespace duoframe {

class ChannelControl;
class SettingControls;
class SettingsValue;
struct Setting;

class DitheringDialog : public QDialog {
  Q_OBJECT

 public:
  // Adds "Dithering..." to `pictureMenu`; the dialog stays hidden until it
  // is chosen. `row` holds the mode.
  DitheringDialog(QWidget* window, QMenu* pictureMenu, SettingControls& row);

  QAction* ditheringAction;  // the Picture menu item
  QComboBox* dither;         // Floyd Steinberg and the further dithers
  ChannelControl* strength;
  QCheckBox* serpentine;
  QComboBox* colorMatch;
  QPushButton* resetButton;  // Reset
  QPushButton* closeButton;  // Close

  // Writes the dialog's settings into `settings`, which holds the row's
  // mode already: the dither chosen here where that mode is Floyd
  // Steinberg's.
  void Store(SettingsValue& settings) const;
  // Shows `settings` (a mode of its own shows Floyd Steinberg's own dither
  // here); reports no change.
  void Load(const SettingsValue& settings);

 signals:
  // The user (or Reset) changed one of the dialog's settings.
  void Changed();

 private:
  void ShowMode();
  void UserChanged();

  // One control per setting beside the dither, made for its kind.
  struct Row {
    const Setting* setting;
    QWidget* control;  // a ChannelControl, QCheckBox or QComboBox
  };

  SettingControls& row_;
  std::vector<Row> rows_;
  QList<QWidget*> singleFrame_;  // what the single-frame modes alone use
  bool loading_ = false;
};

}  // namespace duoframe
