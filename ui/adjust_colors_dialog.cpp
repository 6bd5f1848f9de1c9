/*
 * Builds a row of label, slider and value text for each setting of the group and converts between
 * slider positions and setting values. The slider positions are the only copy of the adjustments:
 * Store, Current and the value texts read them afresh through ValueAt, while Load sets them
 * through PositionOf. User moves and Load both end in SliderMoved, which rewrites the texts and
 * emits AdjustmentsChanged. The rows must exist before the slider members are looked up and the
 * first Load runs.
 */
#include "adjust_colors_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "dialog_placement.h"
#include "duoframe/settings.h"

namespace duoframe {
namespace {

// The group of the settings table the dialog shows, and its title.
constexpr char kGroup[] = "Adjust Colors";
// A real setting's slider runs from -kRealSteps to kRealSteps.
constexpr int kRealSteps = 100;

// The value at a slider position: an integer setting's position itself; a
// real's in even steps of the logarithm between its minimum and maximum, at
// its precision (so that 0 is 1.0 for gamma's 0.2..5.0).
double ValueAt(const Setting& setting, int position) {
  if (setting.kind != SettingKind::kReal) return position;
  const double low = std::log(setting.minimum), high = std::log(setting.maximum);
  const double fraction = (position + kRealSteps) / (2.0 * kRealSteps);
  // Rounding to the precision can step past a limit, so the clamp comes last. For 0.2..5.0,
  // position 50 gives the fraction 0.75 and about 2.236 before rounding.
  return std::clamp(Quantize(std::exp(low + (high - low) * fraction), setting.precision),
                    setting.minimum, setting.maximum);
}

// The inverse of ValueAt, to the nearest position. A real value must be above 0 for its logarithm:
// with 0.2..5.0, 1.0 gives the fraction 0.5, which is 100 of the 200 steps and so position 0.
int PositionOf(const Setting& setting, double value) {
  if (setting.kind != SettingKind::kReal) return static_cast<int>(std::lround(value));
  const double low = std::log(setting.minimum), high = std::log(setting.maximum);
  const double fraction = (std::log(value) - low) / (high - low);
  return static_cast<int>(std::lround(fraction * 2 * kRealSteps)) - kRealSteps;
}

QString ValueText(const Setting& setting, double value) {
  return QString::number(value, 'f', setting.kind == SettingKind::kReal ? setting.precision : 0);
}

}  // namespace

AdjustColorsDialog::AdjustColorsDialog(QWidget* window, QMenu* pictureMenu) : QDialog(window) {
  setObjectName(QStringLiteral("adjustColorsDialog"));
  setWindowTitle(QString::fromLatin1(kGroup));
  auto* grid = new QGridLayout;
  for (const Setting& setting : SettingsTable()) {
    if (setting.group != kGroup) continue;
    // Counts only the rows made so far, so settings of other groups leave no gap in the grid.
    const int row = static_cast<int>(rows_.size());
    auto* label = new QLabel(QString::fromUtf8(setting.caption), this);
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QString::fromUtf8(setting.key));
    if (setting.kind == SettingKind::kReal) {
      slider->setRange(-kRealSteps, kRealSteps);
    } else {
      slider->setRange(static_cast<int>(setting.minimum), static_cast<int>(setting.maximum));
    }
    slider->setPageStep(10);
    slider->setMinimumWidth(220);
    slider->setToolTip(QString::fromUtf8(setting.help) + QStringLiteral(", ") +
                       QString::fromStdString(RangeText(setting)));
    label->setBuddy(slider);
    auto* value = new QLabel(this);
    value->setMinimumWidth(36);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(value, row, 2);
    // The row keeps a pointer to the table's entry, so the table must outlive the dialog.
    rows_.push_back({&setting, slider, value});
    // Connected after setRange, which moves a slider whose range excludes 0 and would otherwise
    // report a change from a half-built dialog.
    connect(slider, &QSlider::valueChanged, this, &AdjustColorsDialog::SliderMoved);
  }
  const auto rowOf = [this](std::string_view key) -> const Row& {
    // The result is dereferenced directly, so the group must contain each key looked up below.
    return *std::find_if(rows_.begin(), rows_.end(),
                         [key](const Row& row) { return row.setting->key == key; });
  };
  brightness = rowOf("brightness").slider;
  contrast = rowOf("contrast").slider;
  saturation = rowOf("saturation").slider;
  gamma = rowOf("gamma").slider;
  // Filled by row order, not by key: the group needs at least four settings, with brightness,
  // contrast, saturation and gamma first and in that order.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = rows_[i].value;

  auto* buttons = new QDialogButtonBox(this);
  resetButton = buttons->addButton(QStringLiteral("&Reset"), QDialogButtonBox::ResetRole);
  // A button of our own rather than the standard Close: that one looks up
  // its icon in the icon theme, some 10 ms of the program's start-up.
  closeButton = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  setLayout(layout);

  connect(resetButton, &QPushButton::clicked, this, [this] { Load(SettingsValue()); });
  // Hiding keeps the slider positions, so Store and Current still give them after Close.
  connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);
  Load(SettingsValue());

  adjustColorsAction = new QAction(QStringLiteral("&Adjust Colors..."), window);
  adjustColorsAction->setObjectName(QStringLiteral("adjustColorsAction"));
  pictureMenu->addSeparator();
  pictureMenu->addAction(adjustColorsAction);
  connect(adjustColorsAction, &QAction::triggered, this,
          [this, window] { ShowBeside(*this, *window); });
}

void AdjustColorsDialog::Store(SettingsValue& settings) const {
  for (const Row& row : rows_) {
    std::string ignored;  // every position stands for a value in range
    settings.Set(*row.setting, {.number = ValueAt(*row.setting, row.slider->value())}, ignored);
  }
}

ColorAdjustments AdjustColorsDialog::Current() const {
  SettingsValue settings;
  Store(settings);
  EngineSettings engine;
  std::string ignored;
  ToEngineSettings(settings, engine, ignored);
  return engine.convert.adjustments;
}

void AdjustColorsDialog::Load(const SettingsValue& settings) {
  for (const Row& row : rows_) {
    // Without the blocker each setValue could emit AdjustmentsChanged while later sliders still
    // hold old values. The single SliderMoved call below reports them together, even when no
    // position changed.
    const QSignalBlocker blocker(row.slider);
    row.slider->setValue(PositionOf(*row.setting, settings.Get(*row.setting).number));
  }
  SliderMoved();
}

void AdjustColorsDialog::SliderMoved() {
  for (const Row& row : rows_)
    row.value->setText(ValueText(*row.setting, ValueAt(*row.setting, row.slider->value())));
  emit AdjustmentsChanged();
}

}  // namespace duoframe
