/*
 * Builds the dithering controls from the settings table and moves values between them and a
 * SettingsValue. The mode lives in the row of SettingControls, so Store expects settings the row
 * has filled first, and picking a dither here makes the row switch to Floyd Steinberg. A user's
 * change runs through UserChanged, which refreshes the greying and emits Changed. Load and the
 * Defaults handler set loading_, so that their own updates of the controls are not taken for the
 * user's.
 */
#include "dithering_dialog.h"

#include <string>
#include <string_view>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "channel_control.h"
#include "dialog_placement.h"
#include "dither_choices.h"
#include "duoframe/settings.h"
#include "object_names.h"
#include "setting_controls.h"

namespace duoframe {
namespace {

// The length goes along because a string_view need not end in a null.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The table's one-line help as a tooltip: a capital first.
QString Tip(std::string_view help) {
  QString tip = Text(help);
  if (!tip.isEmpty()) tip[0] = tip[0].toUpper();
  return tip;
}

// "ditherStrength" for the key "dither-strength".
QString ControlName(std::string_view key) { return CamelName(key, false); }

// Each item carries its choice's number as data, and the rest of the dialog goes by that rather
// than by index: a choice that `shown` leaves out shifts those after it, so with the second of
// three left out the third is item 1.
QComboBox* MakeChoiceBox(QWidget* parent, const Setting& setting,
                         bool (*shown)(const SettingChoice&)) {
  auto* box = new QComboBox(parent);
  box->setObjectName(ControlName(setting.key));
  box->setToolTip(Tip(setting.help));
  for (const SettingChoice& choice : setting.choices) {
    if (!shown(choice)) continue;
    box->addItem(Text(choice.caption), choice.number);
    box->setItemData(box->count() - 1, Tip(choice.help), Qt::ToolTipRole);
  }
  return box;
}

// A number without an item gives index -1; the box then keeps its selection, where setting -1
// would clear it.
void ShowChoice(QComboBox* box, double number) {
  const int index = box->findData(number);
  if (index >= 0) box->setCurrentIndex(index);
}

}  // namespace

DitheringDialog::DitheringDialog(QWidget* window, QMenu* pictureMenu, SettingControls& row)
    : QDialog(window), row_(row) {
  const Setting& ditherEntry = DitherEntry();
  setObjectName(QStringLiteral("ditheringDialog"));
  setWindowTitle(Text(ditherEntry.group));
  auto* grid = new QGridLayout;
  // The caption, the control and its unit; the single-frame settings' go
  // grey with them.
  const auto addRow = [this, grid](const Setting& setting, QWidget* control, bool singleFrame) {
    // rowCount() is one past the last row, so each call appends a row.
    const int line = grid->rowCount();
    auto* label = new QLabel(Text(setting.caption), this);
    label->setBuddy(control);
    grid->addWidget(label, line, 0);
    grid->addWidget(control, line, 1);
    if (singleFrame) singleFrame_ << label << control;
    if (setting.unit.empty()) return;
    auto* unit = new QLabel(Text(setting.unit), this);
    grid->addWidget(unit, line, 2);
    if (singleFrame) singleFrame_ << unit;
  };

  // The dithers of the Floyd-Steinberg mode; the other modes are the
  // window's.
  dither = MakeChoiceBox(this, ditherEntry, [](const SettingChoice& choice) {
    return DitherMode(choice.number) == ConversionMode::kFloydSteinberg;
  });
  addRow(ditherEntry, dither, false);
  // Connected only once the box is filled, as adding the first item already changes the current
  // index. The row switches mode before Changed goes out, so a listener that stores the row and
  // then the dialog gets the dither just picked.
  connect(dither, &QComboBox::currentIndexChanged, this, [this] {
    if (loading_) return;
    row_.ChooseMode(ConversionMode::kFloydSteinberg);
    UserChanged();
  });

  for (const Setting& setting : SettingsTable()) {
    // The dither entry has its row already and is skipped by address. Any other setting in the
    // group gets a control here, picked by its kind.
    if (setting.group != ditherEntry.group || &setting == &ditherEntry) continue;
    QWidget* control = nullptr;
    if (setting.kind == SettingKind::kFlag) {
      auto* check = new QCheckBox(Text(setting.caption), this);
      check->setObjectName(ControlName(setting.key));
      check->setToolTip(Tip(setting.help));
      // A check box shows its own caption, so it bypasses addRow, spans the control and unit
      // columns, and has to join singleFrame_ separately.
      grid->addWidget(check, grid->rowCount(), 1, 1, 2);
      connect(check, &QCheckBox::toggled, this, &DitheringDialog::UserChanged);
      singleFrame_ << check;
      control = check;
    } else if (setting.kind == SettingKind::kChoice) {
      auto* box = MakeChoiceBox(this, setting, [](const SettingChoice&) { return true; });
      addRow(setting, box, true);
      connect(box, &QComboBox::currentIndexChanged, this, &DitheringDialog::UserChanged);
      control = box;
    } else {
      const QByteArray name = ControlName(setting.key).toLatin1();
      auto* number = new ChannelControl(this, name.constData(), setting, false);
      number->Slider()->setPageStep(10);
      number->Slider()->setMinimumWidth(160);
      number->Slider()->setToolTip(Tip(setting.help) + QStringLiteral(", ") +
                                   Text(RangeText(setting)));
      number->Box()->setToolTip(Tip(setting.help));
      addRow(setting, number, true);
      connect(number, &ChannelControl::ValueChanged, this, &DitheringDialog::UserChanged);
      control = number;
    }
    rows_.push_back({&setting, control});
  }
  // Works only after rows_ is filled. A key the table lacks ends the program; a setting of another
  // kind would make the casts below give null.
  const auto controlOf = [this](std::string_view key) {
    for (const Row& line : rows_) {
      if (line.setting->key == key) return line.control;
    }
    qFatal("the settings table has no %s", key.data());
  };
  strength = qobject_cast<ChannelControl*>(controlOf("dither-strength"));
  serpentine = qobject_cast<QCheckBox*>(controlOf("serpentine"));
  colorMatch = qobject_cast<QComboBox*>(controlOf("color-match"));

  auto* buttons = new QDialogButtonBox(this);
  resetButton = buttons->addButton(QStringLiteral("&Reset"), QDialogButtonBox::ResetRole);
  closeButton = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  setLayout(layout);

  // Reset: the dialog's settings at their defaults, the mode as it is.
  connect(resetButton, &QPushButton::clicked, this, [this] {
    // The row writes its mode into the defaults before Load shows them. Load reports nothing, so
    // UserChanged follows to send one Changed for the whole reset.
    SettingsValue defaults;
    row_.Store(defaults);
    Load(defaults);
    UserChanged();
  });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);
  connect(&row_, &SettingControls::Changed, this, &DitheringDialog::ShowMode);
  // The row's Defaults sets the whole dither to its default, the one chosen
  // here included (the row reports the change).
  connect(row_.DefaultsButton(), &QPushButton::clicked, this, [this] {
    // Without loading_ the box's handler would switch the row to Floyd Steinberg and emit Changed
    // on top of the row's own report.
    loading_ = true;
    ShowChoice(dither, DefaultValue(DitherEntry()).number);
    loading_ = false;
    ShowMode();
  });
  Load(SettingsValue());

  ditheringAction =
      new QAction(QStringLiteral("&") + Text(ditherEntry.group) + QStringLiteral("..."), window);
  ditheringAction->setObjectName(QStringLiteral("ditheringAction"));
  pictureMenu->addAction(ditheringAction);
  connect(ditheringAction, &QAction::triggered, this,
          [this, window] { ShowBeside(*this, *window); });
}

void DitheringDialog::Store(SettingsValue& settings) const {
  std::string ignored;  // every control holds a value in range
  const Setting& ditherEntry = DitherEntry();
  // Under another mode the entry stays as the row wrote it; writing the box's choice would turn
  // Interlace, say, into a Floyd-Steinberg dither. The settings in rows_ are written in every
  // mode, greyed out or not.
  if (DitherMode(settings.Get(ditherEntry).number) == ConversionMode::kFloydSteinberg)
    settings.Set(ditherEntry, {.number = dither->currentData().toDouble()}, ignored);
  for (const Row& line : rows_) {
    double number = 0;
    if (auto* check = qobject_cast<QCheckBox*>(line.control)) {
      number = check->isChecked() ? 1 : 0;
    } else if (auto* box = qobject_cast<QComboBox*>(line.control)) {
      number = box->currentData().toDouble();
    } else {
      number = qobject_cast<ChannelControl*>(line.control)->Value();
    }
    settings.Set(*line.setting, {.number = number}, ignored);
  }
}

void DitheringDialog::Load(const SettingsValue& settings) {
  loading_ = true;
  const Setting& ditherEntry = DitherEntry();
  const double number = settings.Get(ditherEntry).number;
  // The box has no item for a mode such as Interlace, so the table's default stands in for it.
  ShowChoice(dither, DitherMode(number) == ConversionMode::kFloydSteinberg
                         ? number
                         : DefaultValue(ditherEntry).number);
  for (const Row& line : rows_) {
    const double value = settings.Get(*line.setting).number;
    if (auto* check = qobject_cast<QCheckBox*>(line.control)) {
      check->setChecked(value != 0);
    } else if (auto* box = qobject_cast<QComboBox*>(line.control)) {
      ShowChoice(box, value);
    } else {
      auto* control = qobject_cast<ChannelControl*>(line.control);
      control->SetValue(static_cast<int>(value));
      control->SetText(QString::number(control->Value()));
    }
  }
  // The greying waits until all controls hold their new values; UserChanged returned early for
  // each of them.
  loading_ = false;
  ShowMode();
}

// Greys out what the mode checked does not use; the mode's tooltip names the
// dither chosen here.
void DitheringDialog::ShowMode() {
  // Disabling a control leaves its value in place, so the user finds it unchanged after leaving
  // Interlace.
  const bool singleFrame = row_.Mode() != ConversionMode::kInterlace;
  for (QWidget* widget : singleFrame_) widget->setEnabled(singleFrame);
  const double chosen = dither->currentData().toDouble();
  for (const SettingChoice& choice : DitherEntry().choices) {
    // Comparing doubles with == is exact here, because the item's data was copied from the same
    // choice's number.
    if (choice.number == chosen) row_.NameDither(choice);
  }
}

// Qt sends toggled and currentIndexChanged whether the user or the code makes the change; loading_
// tells the two apart.
void DitheringDialog::UserChanged() {
  if (loading_) return;
  ShowMode();
  emit Changed();
}

}  // namespace duoframe
