/*
 * Builds a row of setting widgets from the settings table and moves their values to and from a
 * SettingsValue. The constructor creates the controls and fills two lists, the radio buttons
 * paired with their table choices and the number controls; the calls that read or set values walk
 * these lists. A change in a control comes out as Changed, except while Load has loading_ raised.
 * The outer layout holds three items in a fixed order, which SetColumn addresses by index when it
 * turns the row into a column.
 */
#include "setting_controls.h"

#include <string>
#include <string_view>

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "channel_control.h"
#include "dither_choices.h"
#include "duoframe/engine.h"
#include "duoframe/picture.h"
#include "duoframe/settings.h"

namespace duoframe {
namespace {

// The settings the row shows, by their keys in the settings table: the
// offsets in their group, then the flicker weight.
constexpr std::string_view kOffsetKeys[] = {"red", "green", "blue"};
constexpr std::string_view kFlickerKey = "flicker";

constexpr QMargins kGroupMargins(8, 0, 8, 4);  // the title above
constexpr int kGroupSpacing = 3;
constexpr int kRowSpacing = 7;
constexpr QSize kButtonSize(75, 25);
constexpr int kProgressBarHeight = 16;

QString Text(std::string_view text) {
  // The length goes along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The table's one-line help as a tooltip: a capital first.
QString Tip(std::string_view help) {
  QString tip = Text(help);
  if (!tip.isEmpty()) tip[0] = tip[0].toUpper();
  return tip;
}

// A key the table lacks ends the program in qFatal, so callers can use the reference without a
// check. The message prints key.data() with %s, so keys passed here must be null-terminated, as
// the literals above are.
const Setting& Entry(std::string_view key) {
  const Setting* setting = FindSetting(key);
  if (setting == nullptr) qFatal("the settings table has no %s", key.data());
  return *setting;
}

// "floydSteinbergButton" for the caption "Floyd Steinberg".
QString ButtonName(std::string_view caption) {
  QString name;
  // Only the first word gets a small initial, since `name` is empty just then; SkipEmptyParts
  // keeps doubled spaces from yielding empty words.
  for (const QString& word : Text(caption).split(QLatin1Char(' '), Qt::SkipEmptyParts))
    name += name.isEmpty() ? word.left(1).toLower() + word.mid(1) : word;
  return name + QStringLiteral("Button");
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // In a dialog Qt lets Enter press an auto-default button; both flags are cleared so that Enter
  // does not set off these by accident.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFixedSize(kButtonSize);
  return button;
}

QRadioButton* MakeRadioButton(QWidget* parent, const SettingChoice& choice) {
  auto* button = new QRadioButton(Text(choice.caption), parent);
  button->setObjectName(ButtonName(choice.caption));
  button->setToolTip(Tip(choice.help));
  // A narrow gap before the caption, so that the longest one ends inside the
  // frame.
  button->setStyleSheet(QStringLiteral("QRadioButton { spacing: 3px; }"));
  return button;
}

// The control of the whole-number setting `key`, named `key` + `suffix`
// ("redOffset"), its tooltips from the table's help and range.
ChannelControl* MakeNumberControl(QWidget* group, std::string_view key, const char* suffix,
                                  bool showCaption) {
  const Setting& setting = Entry(key);
  // The array owns the joined name, so constData() below stays valid throughout the ChannelControl
  // constructor.
  const QByteArray name = QByteArray(key.data(), static_cast<qsizetype>(key.size())) + suffix;
  auto* control = new ChannelControl(group, name.constData(), setting, showCaption);
  const QString help = Tip(setting.help);
  control->Slider()->setToolTip(help + QStringLiteral(", ") + Text(RangeText(setting)));
  control->Slider()->setAccessibleName(help);
  control->Box()->setToolTip(help +
                             QStringLiteral(": a decimal value, or hexadecimal as $1F, x1F, 0x1F"));
  control->Box()->setAccessibleName(help + QStringLiteral(" value"));
  return control;
}

// A group box whose items follow each other from top to bottom.
QGroupBox* MakeGroup(QWidget* parent, const char* name, std::string_view caption,
                     QVBoxLayout*& items) {
  auto* group = new QGroupBox(Text(caption), parent);
  group->setObjectName(QString::fromLatin1(name));
  // The layout goes back through `items`, overwriting the caller's pointer: a caller adds a
  // group's widgets before it makes the next group with the same variable.
  items = new QVBoxLayout(group);
  items->setContentsMargins(kGroupMargins);
  items->setSpacing(kGroupSpacing);
  group->setFocusPolicy(Qt::NoFocus);
  return group;
}

}  // namespace

SettingControls::SettingControls(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settingControls"));
  auto* columns = new QBoxLayout(QBoxLayout::LeftToRight, this);
  columns_ = columns;
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(kRowSpacing);

  QVBoxLayout* items = nullptr;
  const Setting& dither = DitherEntry();
  ditheringGroup_ = MakeGroup(this, "ditheringGroup", dither.group, items);
  QRadioButton* interlace = nullptr;
  // The modes only; the further dithers are Picture > Dithering...'s.
  for (const SettingChoice& choice : dither.choices) {
    if (!IsConversionMode(choice)) continue;
    QRadioButton* button = MakeRadioButton(ditheringGroup_, choice);
    // The address of the table's own choice is kept, not a copy: NameDither tells choices apart by
    // address.
    ditherButtons_.append({button, &choice});
    if (choice.number == static_cast<double>(ConversionMode::kInterlace)) interlace = button;
    items->addWidget(button);
  }
  items->addStretch(1);
  columns->addWidget(ditheringGroup_, 0, Qt::AlignTop);

  // The group's caption is read from the first offset's entry alone; the other offsets' entries
  // have no say in it.
  channelGroup_ = MakeGroup(this, "channelGroup", Entry(kOffsetKeys[0]).group, items);
  for (std::string_view key : kOffsetKeys) {
    ChannelControl* control = MakeNumberControl(channelGroup_, key, "Offset", true);
    // The first slider stands alone; the others show their steps below.
    control->Slider()->setTickPosition(numberControls_.empty() ? QSlider::NoTicks
                                                               : QSlider::TicksBelow);
    // Must come after the tick test above, which knows the first slider by the list still being
    // empty.
    numberControls_.push_back(control);
    items->addWidget(control);
  }
  columns->addWidget(channelGroup_, 1, Qt::AlignTop);

  auto* right = new QVBoxLayout;
  right->setSpacing(kGroupSpacing);
  // Shown while an interlace conversion runs; its room is kept meanwhile.
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->setRange(0, kPictureHeight);  // a conversion reports its rows
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  progressBar_->setFixedHeight(kProgressBarHeight);
  // sizePolicy() returns a copy, hence the write back. Without the retained size the buttons below
  // would move whenever the bar is shown or hidden.
  QSizePolicy keepRoom = progressBar_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  progressBar_->setSizePolicy(keepRoom);
  progressBar_->hide();
  right->addWidget(progressBar_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kRowSpacing);
  defaultsButton_ = MakeButton(this, "defaultsButton", "Defaults");
  buttons->addWidget(defaultsButton_, 0, Qt::AlignVCenter);
  flickerGroup_ = MakeGroup(this, "flickerGroup", Entry(kFlickerKey).group, items);
  flickerWeight_ = MakeNumberControl(flickerGroup_, kFlickerKey, "Weight", false);
  flickerWeight_->Slider()->setPageStep(10);
  flickerWeight_->SetBoxWidth(36);
  // In the same list as the offsets, so Store, Load and Reset cover the weight without a case of
  // their own. FocusOrder has to single it out.
  numberControls_.push_back(flickerWeight_);
  items->addWidget(flickerWeight_);
  // Starts disabled and follows the interlace button from here on. The connection precedes the
  // first ShowDither below, so an interlace default would enable the group as well. Disabling only
  // blocks input: Store still writes the weight in the other modes.
  flickerGroup_->setEnabled(false);
  connect(interlace, &QRadioButton::toggled, flickerGroup_, &QWidget::setEnabled);
  buttons->addWidget(flickerGroup_, 1);
  convertButton_ = MakeButton(this, "convertButton", "Convert");
  buttons->addWidget(convertButton_, 0, Qt::AlignTop);
  right->addLayout(buttons);

  // Under the preview's column.
  previewCaption_ = new QLabel(this);
  previewCaption_->setObjectName(QStringLiteral("previewCaption"));
  previewCaption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // It shortens its text to the room it gets, so the text asks for none.
  previewCaption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  right->addWidget(previewCaption_);
  right->addStretch(1);
  columns->addLayout(right, 2);

  for (ChannelControl* control : numberControls_) {
    connect(control, &ChannelControl::ValueChanged, this, [this] {
      // The flag is read when the signal arrives. Within one thread the slot runs inside the
      // setter that caused it, so loading_ is still raised when Load's own changes get here.
      if (!loading_) emit Changed();
    });
  }
  // Tab reaches the choices through the checked one only; the arrow keys
  // move between them.
  const auto tabToChecked = [this] {
    for (const auto& [button, choice] : ditherButtons_)
      button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  };
  // Checked before the buttons' toggled signals are connected below, so building the row emits no
  // Changed for the mode. For the same reason the focus policies need one call by hand.
  ShowDither(DefaultValue(dither).number);
  tabToChecked();
  for (const auto& [button, choice] : ditherButtons_) {
    // Changing the mode toggles two buttons, the old one off and the new one on; testing `checked`
    // makes that one Changed instead of two. tabToChecked is captured by copy because the local
    // lambda is gone once the constructor returns.
    connect(button, &QRadioButton::toggled, this, [this, tabToChecked](bool checked) {
      tabToChecked();
      if (checked && !loading_) emit Changed();
    });
  }
}

QList<QWidget*> SettingControls::FocusOrder() const {
  QList<QWidget*> order;
  // Every radio button is listed, though Tab stops only at the checked one: the others accept
  // focus by click alone. The list therefore stays right when the mode changes.
  for (const auto& [button, choice] : ditherButtons_) order << button;
  for (ChannelControl* control : numberControls_) {
    // The weight is held back here because Defaults comes between the offsets and it.
    if (control != flickerWeight_) order << control->Slider() << control->Box();
  }
  order << defaultsButton_ << flickerWeight_->Slider() << flickerWeight_->Box() << convertButton_;
  return order;
}

// Checks the mode `number` converts in: Floyd Steinberg's also for a
// further dither.
void SettingControls::ShowDither(double number) {
  ChooseMode(DitherMode(number));
}

ConversionMode SettingControls::Mode() const {
  for (const auto& [button, choice] : ditherButtons_) {
    if (button->isChecked()) return DitherMode(choice->number);
  }
  // Reached only with no button checked; the table's default mode then answers.
  return DitherMode(DefaultValue(DitherEntry()).number);
}

// The buttons share one parent and so exclude each other: checking one unchecks the last. Choosing
// the mode already checked toggles nothing and emits no Changed, and a mode without a button
// leaves the choice as it is.
void SettingControls::ChooseMode(ConversionMode mode) {
  for (const auto& [button, choice] : ditherButtons_) {
    if (DitherMode(choice->number) == mode) button->setChecked(true);
  }
}

// `dither` must be the table's own entry, because it is compared by address: a copy of a mode's
// choice would be taken for a further dither and named after "here:". The tooltip is built afresh
// from the help text each time, so names do not pile up, and the buttons of other modes keep
// theirs.
void SettingControls::NameDither(const SettingChoice& dither) {
  for (const auto& [button, choice] : ditherButtons_) {
    if (DitherMode(choice->number) != DitherMode(dither.number)) continue;
    button->setToolTip(choice == &dither
                           ? Tip(choice->help)
                           : Tip(choice->help) + QStringLiteral(", here: ") + Text(dither.help) +
                                 QStringLiteral(" (Picture > Dithering...)"));
  }
}

void SettingControls::Store(SettingsValue& settings) const {
  std::string ignored;  // the controls hold values in range only
  for (const auto& [button, choice] : ditherButtons_) {
    // Writes the checked button's own number, so a further dither held in `settings` is replaced
    // by the mode it converts in. With no button checked the dither entry is left alone.
    if (button->isChecked()) settings.Set(DitherEntry(), {.number = choice->number}, ignored);
  }
  for (const ChannelControl* control : numberControls_)
    settings.Set(control->Entry(), {.number = static_cast<double>(control->Value())}, ignored);
}

void SettingControls::Load(const SettingsValue& settings) {
  // Raised before the first control is touched and lowered after the last, so that no step in
  // between emits Changed.
  loading_ = true;
  ShowDither(settings.Number(DitherEntry().key));
  for (ChannelControl* control : numberControls_) {
    // The text is then made from Value(), not from the setting, so it shows the number the control
    // really holds.
    control->SetValue(static_cast<int>(settings.Get(control->Entry()).number));
    control->SetText(QString::number(control->Value()));
  }
  loading_ = false;
}

void SettingControls::SetColumn(bool column) {
  // SizeHintAs relies on this: asked for the arrangement already in place, its two calls change
  // nothing.
  if (column == IsColumn()) return;
  // The groups' alignment turns with the direction: at the top in a row, so that they keep their
  // own height, and at the left in a column, so that they keep their own width.
  columns_->setDirection(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  for (QWidget* group :
       {static_cast<QWidget*>(ditheringGroup_), static_cast<QWidget*>(channelGroup_)})
    columns_->setAlignment(group, column ? Qt::AlignLeft : Qt::AlignTop);
  // Across, the offsets and the right part share the extra width; down, no
  // part grows.
  columns_->setStretch(1, column ? 0 : 1);
  // Index 1 is the offsets' group and 2 the right part, in the order the constructor added them;
  // an item inserted before them would shift both. The row's factors 1 and 2 repeat the
  // constructor's. Index 0, the dithering group, has factor 0 either way.
  columns_->setStretch(2, column ? 0 : 2);
}

// The layout's direction is the only record of the arrangement, so there is no flag to keep in
// step with it.
bool SettingControls::IsColumn() const {
  return columns_->direction() == QBoxLayout::TopToBottom;
}

QSize SettingControls::SizeHintAs(bool column) const {
  QSize& hint = const_cast<QSize&>(hints_[column ? 1 : 0]);
  // A default QSize is invalid and counts as empty, which marks a hint not yet worked out. Asked
  // for the column while in a row, the code turns the layout, reads its hint and turns it back, so
  // the arrangement ends as it began. Later calls return the stored size.
  if (hint.isEmpty()) {
    auto* self = const_cast<SettingControls*>(this);
    const bool before = IsColumn();
    self->SetColumn(column);
    hint = columns_->sizeHint();
    self->SetColumn(before);
  }
  return hint;
}

// Unlike Load, this leaves loading_ down, so changes are reported, and one Reset may emit Changed
// several times.
void SettingControls::Reset() {
  for (ChannelControl* control : numberControls_) control->Reset();
  ShowDither(DefaultValue(DitherEntry()).number);
}

}  // namespace duoframe
