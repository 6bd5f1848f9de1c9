#include "adjust_colors_dialog.h"

#include <cmath>
#include <memory>

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "Unit1.h"
#include "conversion_document.h"
#include "picture_image.h"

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

AdjustColorsDialog::AdjustColorsDialog(TForm1& form)
    : QDialog(&form), form_(form), adjusted_(std::make_unique<Picture>()) {
  setObjectName(QStringLiteral("AdjustColors"));
  setWindowTitle(QStringLiteral("Adjust Colors"));
  auto* grid = new QGridLayout;
  TrackBar1 = AddRow(grid, 0, QStringLiteral("&Brightness"), Values[0], this);
  TrackBar2 = AddRow(grid, 1, QStringLiteral("&Contrast"), Values[1], this);
  TrackBar3 = AddRow(grid, 2, QStringLiteral("&Saturation"), Values[2], this);
  TrackBar4 = AddRow(grid, 3, QStringLiteral("&Gamma"), Values[3], this);
  auto* buttons = new QDialogButtonBox(this);
  Button1 = buttons->addButton(QStringLiteral("&Reset"), QDialogButtonBox::ResetRole);
  Button2 = buttons->addButton(QDialogButtonBox::Close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  setLayout(layout);

  for (QSlider* slider : {TrackBar1, TrackBar2, TrackBar3, TrackBar4})
    connect(slider, &QSlider::valueChanged, this, &AdjustColorsDialog::SliderMoved);
  connect(Button1, &QPushButton::clicked, this, [this] { SetAdjustments({}); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::hide);
  SetAdjustments({});

  AdjustColors1 = new QAction(QStringLiteral("Adjust &Colors..."), &form);
  AdjustColors1->setObjectName(QStringLiteral("AdjustColors1"));
  form.Picture1->addSeparator();
  form.Picture1->addAction(AdjustColors1);
  connect(AdjustColors1, &QAction::triggered, this, [this] {
    show();
    raise();
    activateWindow();
  });
  connect(&form, &TForm1::SourcePictureChanged, this, [this] {
    if (!Current().IsNeutral()) ShowSource();
  });
}

ColorAdjustments AdjustColorsDialog::Current() const {
  return {TrackBar1->value(), TrackBar2->value(), TrackBar3->value(),
          TrackBar4->value() == 0 ? 1.0 : GammaAt(TrackBar4->value())};
}

void AdjustColorsDialog::SetAdjustments(const ColorAdjustments& a) {
  const QSignalBlocker b1(TrackBar1), b2(TrackBar2), b3(TrackBar3), b4(TrackBar4);
  TrackBar1->setValue(a.brightness);
  TrackBar2->setValue(a.contrast);
  TrackBar3->setValue(a.saturation);
  TrackBar4->setValue(GammaPosition(a.gamma));
  SliderMoved();
}

void AdjustColorsDialog::SliderMoved() {
  const ColorAdjustments a = Current();
  Values[0]->setText(QString::number(a.brightness));
  Values[1]->setText(QString::number(a.contrast));
  Values[2]->setText(QString::number(a.saturation));
  Values[3]->setText(QString::number(a.gamma, 'f', 2));
  ShowSource();
  emit AdjustmentsChanged();
}

void AdjustColorsDialog::ShowSource() {
  const ConversionDocument& document = *form_.Document;
  if (!document.HasPicture()) return;
  AdjustColors(*document.SourceBitmap, Current(), *adjusted_);
  form_.Image1->setPixmap(QPixmap::fromImage(PictureImage(*adjusted_)));
  form_.Image1->repaint();
}

}  // namespace duoframe
