#include "zoom_window.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "duoframe/framing.h"
#include "settings_store.h"

namespace duoframe {

namespace {

constexpr int kFitFactor = 0;  // ComboBox1's data for Fit

}  // namespace

ZoomWindow::ZoomWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("ZoomWindow"));
  setWindowTitle(QStringLiteral("Zoom"));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  for (int factor : {2, 3, 4}) ComboBox1->addItem(QStringLiteral("%1\u00D7").arg(factor), factor);
  ComboBox1->addItem(QStringLiteral("Fit"), kFitFactor);
  CheckBox1 = new QCheckBox(QStringLiteral("&PAL pixel proportions"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  Image1 = new QLabel;
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidget(Image1);
  ScrollBox1->setWidgetResizable(true);
  ScrollBox1->setAlignment(Qt::AlignCenter);

  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel(QStringLiteral("Zoom:"), this));
  controls->addWidget(ComboBox1);
  controls->addWidget(CheckBox1);
  controls->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(ScrollBox1);

  ComboBox1->setCurrentIndex(
      std::clamp(WindowSetting("zoomChoice", 0).toInt(), 0, ComboBox1->count() - 1));
  CheckBox1->setChecked(WindowSetting("zoomPalProportions", false).toBool());
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
    SetWindowSetting("zoomChoice", index);
    Redraw();
  });
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
    SetWindowSetting("zoomPalProportions", on);
    Redraw();
  });
  resize(2 * 320 + 40, 2 * 200 + 80);
}

void ZoomWindow::SetPicture(const QImage& picture) {
  picture_ = picture;
  Redraw();
}

int ZoomWindow::Factor() const {
  const int chosen = ComboBox1->currentData().toInt();
  if (chosen != kFitFactor) return chosen;
  const double aspect = CheckBox1->isChecked() ? PixelAspectRatio(PixelAspect::kPal) : 1.0;
  const QSize area = ScrollBox1->viewport()->size();
  const int across = static_cast<int>(area.width() / (320 * aspect));
  return std::max(1, std::min(across, area.height() / 200));
}

QImage ZoomWindow::Zoomed() const {
  if (picture_.isNull()) return {};
  const int factor = Factor();
  const double aspect = CheckBox1->isChecked() ? PixelAspectRatio(PixelAspect::kPal) : 1.0;
  const int width = static_cast<int>(std::lround(picture_.width() * factor * aspect));
  // Nearest neighbour: every C64 pixel a block of one colour.
  return picture_.scaled(width, picture_.height() * factor, Qt::IgnoreAspectRatio,
                         Qt::FastTransformation);
}

void ZoomWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (ComboBox1->currentData().toInt() == kFitFactor) Redraw();
}

void ZoomWindow::Redraw() {
  const QImage zoomed = Zoomed();
  if (zoomed.isNull()) {
    Image1->clear();
  } else {
    Image1->setPixmap(QPixmap::fromImage(zoomed));
  }
}

}  // namespace duoframe
