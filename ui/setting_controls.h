#pragma once
// The main window's row of setting controls under the pictures, built from
// the settings table: the dithering choice (one radio button per conversion
// mode among the table's "dither" choices; the further dithers are Picture >
// Dithering...'s, and leave Floyd Steinberg checked), the red, green and blue offsets, the flicker
// weight (enabled while the interlace mode is chosen), with the progress bar,
// Defaults, Convert and the preview's caption beside them. Captions, ranges,
// defaults and help come from the table; the row only arranges them.
//
//   auto* row = new SettingControls(parent);
//   connect(row, &SettingControls::Changed, ...);   // a setting changed
//   row->Store(settings);                           // into a SettingsValue
//   row->Load(settings);                            // and back, silently
//
// The window gives Convert and Defaults their work and keys.

#include <vector>

#include <QList>
#include <QPair>
#include <QWidget>

#include "duoframe/engine.h"

class QBoxLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace duoframe {

class ChannelControl;
class SettingsValue;
struct SettingChoice;

class SettingControls : public QWidget {
  Q_OBJECT

 public:
  explicit SettingControls(QWidget* parent);

  QProgressBar* ProgressBar() const { return progressBar_; }
  QPushButton* ConvertButton() const { return convertButton_; }
  QPushButton* DefaultsButton() const { return defaultsButton_; }
  QLabel* PreviewCaption() const { return previewCaption_; }
  // Left to right, row by row: the checked dithering choice, each offset's
  // slider and box, Defaults, the flicker weight, Convert.
  QList<QWidget*> FocusOrder() const;

  // The mode checked, and checking one (as the user would: Changed follows
  // a change).
  ConversionMode Mode() const;
  void ChooseMode(ConversionMode mode);
  // The tooltip of the mode `dither` converts in names it, where it is a
  // further dither of that mode.
  void NameDither(const SettingChoice& dither);

  // Writes the row's settings (the mode, the offsets, the flicker weight)
  // into `settings`, and back; Load reports no change.
  void Store(SettingsValue& settings) const;
  void Load(const SettingsValue& settings);
  // The Defaults button's work: the row's settings at their defaults.
  void Reset();
  // Arranges the groups in a column instead of a row (beside the pictures
  // rather than under them).
  void SetColumn(bool column);
  bool IsColumn() const;
  // The size the controls take as a column, or as a row.
  QSize SizeHintAs(bool column) const;

 signals:
  // The user (or Reset) changed one of the row's settings.
  void Changed();

 private:
  void ShowDither(double number);

  QGroupBox* ditheringGroup_;
  QGroupBox* channelGroup_;
  QGroupBox* flickerGroup_;
  // One per choice of the table's entry.
  QList<QPair<QRadioButton*, const SettingChoice*>> ditherButtons_;
  // The offsets, then the flicker weight.
  std::vector<ChannelControl*> numberControls_;
  ChannelControl* flickerWeight_;
  QProgressBar* progressBar_;
  QPushButton* defaultsButton_;
  QPushButton* convertButton_;
  QLabel* previewCaption_;
  QBoxLayout* columns_;
  QSize hints_[2];  // as a row and as a column, worked out once
  bool loading_ = false;
};

}  // namespace duoframe
