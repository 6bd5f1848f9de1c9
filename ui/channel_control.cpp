/*
 * Keeps a slider and a number box in step, with the slider holding the value and the box only
 * text. A slider move passes through SliderMoved into the box, and a text change passes through
 * BoxEdited into the slider. The typing_ flag breaks that circle while the box has the focus, and
 * EditingEnded then replaces the typed text by the slider's position.
 */
#include "channel_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "duoframe/settings.h"

namespace duoframe {
namespace {

constexpr int kCaptionWidth = 14;
constexpr int kBoxWidth = 40;
constexpr int kBoxHeight = 21;

}  // namespace

// The control keeps a reference to `setting`, so the entry must outlive it.
ChannelControl::ChannelControl(QWidget* parent, const char* name, const Setting& setting,
                               bool showCaption)
    : QWidget(parent),
      setting_(setting),
      fallback_(static_cast<int>(DefaultValue(setting).number)) {
  setObjectName(QString::fromLatin1(name));
  const int minimum = static_cast<int>(setting.minimum);
  const int maximum = static_cast<int>(setting.maximum);
  const QString caption = showCaption ? QString::fromUtf8(setting.caption) : QString();
  caption_ = new QLabel(caption, this);
  caption_->setObjectName(QStringLiteral("caption"));
  caption_->setVisible(!caption.isEmpty());
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("slider"));
  slider_->setRange(minimum, maximum);
  slider_->setValue(fallback_);
  slider_->setSingleStep(1);
  slider_->setPageStep(2);
  slider_->setTickInterval(1);
  box_ = new QLineEdit(QString::number(slider_->value()), this);
  box_->setObjectName(QStringLiteral("box"));
  caption_->setBuddy(slider_);
  caption_->setFixedWidth(kCaptionWidth);
  box_->setFixedSize(kBoxWidth, kBoxHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(caption_);
  row->addWidget(slider_, 1);
  row->addWidget(box_);
  connect(slider_, &QSlider::valueChanged, this, &ChannelControl::SliderMoved);
  connect(box_, &QLineEdit::textChanged, this, &ChannelControl::BoxEdited);
  connect(box_, &QLineEdit::editingFinished, this, &ChannelControl::EditingEnded);
}

int ChannelControl::Value() const {
  return slider_->value();
}

void ChannelControl::SetValue(int value) {
  slider_->setValue(value);
}

void ChannelControl::Reset() {
  slider_->setValue(fallback_);
  // Needed when the slider already stands at the default: setValue then emits nothing, and a
  // leftover text would stay in the box.
  box_->setText(QString::number(slider_->value()));
}

void ChannelControl::SetText(const QString& text) {
  box_->setText(text);
}

QString ChannelControl::Text() const {
  return box_->text();
}

void ChannelControl::SetBoxWidth(int width) {
  box_->setFixedWidth(width);
}

// The position in decimal ("-37", "0", "100"), except while the box's own
// text moved the slider: then the text stays as typed.
void ChannelControl::SliderMoved() {
  if (!typing_) box_->setText(QString::number(slider_->value()));
  emit ValueChanged(slider_->value());
}

// The slider clamps to its range and moves only when its position really
// changes, so every exchange ends after at most one write-back into the box.
void ChannelControl::BoxEdited() {
  const bool typingBefore = typing_;
  // Only a focused box counts as typing. With a maximum of 100, a typed 500 moves the slider to
  // 100 and stays visible until editing ends; the same text from SetText on an unfocused box is
  // rewritten to 100 when the slider moves.
  if (box_->hasFocus()) typing_ = true;
  slider_->setValue(ParseWholeNumber(box_->text().toStdString()).value_or(fallback_));
  // Restored rather than cleared, so that a nested call leaves the outer call's flag standing.
  typing_ = typingBefore;
}

void ChannelControl::EditingEnded() {
  box_->setText(QString::number(slider_->value()));
}

}  // namespace duoframe
