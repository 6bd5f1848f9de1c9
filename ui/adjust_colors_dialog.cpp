#include "adjust_colors_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>


namespace duoframe {
namespace {

// Gamma slider: 5^(p/100) for p in -100..100, so that 1 sits in the middle
// and 0.2 and 5.0 at the ends.
double GammaAt(int position) {
  return std::pow(5.0, position / 100.0);
}
int GammaPosition(double gamma) {
  return static_cast<int>(std::lround(100 * std::log(gamma) / std::log(5.0)));
}

QSlider* AddRow(QGridLayout* grid, int row, const QString& caption, QLabel*& value,
                QWidget* owner) {
  auto* label = new QLabel(caption, owner);
  auto* slider = new QSlider(Qt::Horizontal, owner);
  slider->setRange(kMinAdjustment, kMaxAdjustment);
  slider->setPageStep(10);
  slider->setMinimumWidth(220);
  label->setBuddy(slider);
  value = new QLabel(owner);
  value->setMinimumWidth(36);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(label, row, 0);
  grid->addWidget(slider, row, 1);
  grid->addWidget(value, row, 2);
  return slider;
}

}  // namespace

AdjustColorsDialog::AdjustColorsDialog(QWidget* window, QMenu* pictureMenu) : QDialog(window) {
  setObjectName(QStringLiteral("adjustColorsDialog"));
  setWindowTitle(QStringLiteral("Adjust Colors"));
  auto* grid = new QGridLayout;
  brightness = AddRow(grid, 0, QStringLiteral("&Brightness"), values[0], this);
  contrast = AddRow(grid, 1, QStringLiteral("&Contrast"), values[1], this);
  saturation = AddRow(grid, 2, QStringLiteral("&Saturation"), values[2], this);
  gamma = AddRow(grid, 3, QStringLiteral("&Gamma"), values[3], this);
  auto* buttons = new QDialogButtonBox(this);
  resetButton = buttons->addButton(QStringLiteral("&Reset"), QDialogButtonBox::ResetRole);
  // A button of our own rather than the standard Close: that one looks up
  // its icon in the icon theme, some 10 ms of the program's start-up.
  closeButton = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  setLayout(layout);

  for (QSlider* slider : {brightness, contrast, saturation, gamma})
    connect(slider, &QSlider::valueChanged, this, &AdjustColorsDialog::SliderMoved);
  connect(resetButton, &QPushButton::clicked, this, [this] { SetAdjustments({}); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);
  SetAdjustments({});

  adjustColorsAction = new QAction(QStringLiteral("&Adjust Colors..."), window);
  adjustColorsAction->setObjectName(QStringLiteral("adjustColorsAction"));
  pictureMenu->addSeparator();
  pictureMenu->addAction(adjustColorsAction);
  connect(adjustColorsAction, &QAction::triggered, this, [this, window] {
    // Beside the window, where the screen has room, so that both pictures
    // stay in sight.
    if (!isVisible()) {
      const QRect screen = window->screen()->availableGeometry();
      const QRect frame = window->frameGeometry();
      adjustSize();
      const int left = std::min(frame.right() + 8, screen.right() - width());
      move(std::max(screen.left(), left), frame.top());
    }
    show();
    raise();
    activateWindow();
  });
}

ColorAdjustments AdjustColorsDialog::Current() const {
  return {brightness->value(), contrast->value(), saturation->value(),
          gamma->value() == 0 ? 1.0 : GammaAt(gamma->value())};
}

void AdjustColorsDialog::SetAdjustments(const ColorAdjustments& a) {
  const QSignalBlocker b1(brightness), b2(contrast), b3(saturation), b4(gamma);
  brightness->setValue(a.brightness);
  contrast->setValue(a.contrast);
  saturation->setValue(a.saturation);
  gamma->setValue(GammaPosition(a.gamma));
  SliderMoved();
}

void AdjustColorsDialog::SliderMoved() {
  const ColorAdjustments a = Current();
  values[0]->setText(QString::number(a.brightness));
  values[1]->setText(QString::number(a.contrast));
  values[2]->setText(QString::number(a.saturation));
  values[3]->setText(QString::number(a.gamma, 'f', 2));
  emit AdjustmentsChanged();
}

}  // namespace duoframe
