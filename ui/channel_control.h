#pragma once
// One whole-number setting of the settings table as a label, a slider and a
// number box side by side (the red, green and blue offsets, the flicker
// weight): the caption, range and default are the table's. Slider and box
// follow each other: moving the slider writes its position into the box in
// decimal; typing into the box moves the slider to the number typed (the
// core's one number syntax: decimal, or hexadecimal as $1F, x1F, 0x1F),
// clamped to the slider's range, and a text that is no number gives the
// default. While the user types, the text stays as typed; when editing ends
// the box shows the slider's position.
//
//   auto* red = new ChannelControl(group, "redOffset", *FindSetting("red"));
//   groupLayout->addWidget(red);
//   connect(red, &ChannelControl::ValueChanged, ...);

#include <QWidget>

class QLabel;
class QLineEdit;
class QSlider;

namespace duoframe {

struct Setting;

class ChannelControl : public QWidget {
  Q_OBJECT

 public:
  // Without the caption the slider starts at the left edge.
  ChannelControl(QWidget* parent, const char* name, const Setting& setting,
                 bool showCaption = true);

  const Setting& Entry() const { return setting_; }
  int Value() const;
  // Moves the slider (clamped); the box follows.
  void SetValue(int value);
  // Back to the setting's default, slider and box.
  void Reset();
  // Sets the box's text as if typed in one step; the slider follows.
  void SetText(const QString& text);
  QString Text() const;
  // The width of the number box (40 pixels unless set); the slider takes the
  // rest of the control's width.
  void SetBoxWidth(int width);
  // The parts, for focus order, tooltips and keyboard tests.
  QSlider* Slider() const { return slider_; }
  QLineEdit* Box() const { return box_; }

 signals:
  // The slider's position changed (by the user, the box or SetValue).
  void ValueChanged(int value);

 private:
  void SliderMoved();
  void BoxEdited();
  void EditingEnded();

  const Setting& setting_;
  QLabel* caption_;
  QSlider* slider_;
  QLineEdit* box_;
  int fallback_;
  // True while the box's own text is moving the slider.
  bool typing_ = false;
};

}  // namespace duoframe
