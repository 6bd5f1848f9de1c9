/*
 * Shows a picture enlarged in a window of its own, by a fixed factor or by the largest whole one
 * that fits. SetPicture, both controls and, for Fit, a resize lead to Redraw, which takes a
 * freshly scaled image from Zoomed; Zoomed in turn asks Factor. The two choices are remembered
 * through the window settings.
 */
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

constexpr int kFitFactor = 0;  // factorChoice's data for Fit

}  // namespace

ZoomWindow::ZoomWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("ZoomWindow"));
  setWindowTitle(QStringLiteral("Zoom"));
  factorChoice = new QComboBox(this);
  factorChoice->setObjectName(QStringLiteral("factorChoice"));
  for (int factor : {2, 3, 4}) factorChoice->addItem(QStringLiteral("%1\u00D7").arg(factor), factor);
  factorChoice->addItem(QStringLiteral("Fit"), kFitFactor);
  palProportions = new QCheckBox(QStringLiteral("&PAL pixel proportions"), this);
  palProportions->setObjectName(QStringLiteral("palProportions"));
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  zoomedView = new QLabel;
  zoomedView->setObjectName(QStringLiteral("zoomedView"));
  zoomedView->setAlignment(Qt::AlignCenter);
  scrollArea = new QScrollArea(this);
  scrollArea->setObjectName(QStringLiteral("scrollArea"));
  scrollArea->setWidget(zoomedView);
  scrollArea->setWidgetResizable(true);
  scrollArea->setAlignment(Qt::AlignCenter);

  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel(QStringLiteral("Zoom:"), this));
  controls->addWidget(factorChoice);
  controls->addWidget(palProportions);
  controls->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(scrollArea);

  // The setting holds the list index, not the factor. Clamping keeps a stored value usable: with
  // four items, 9 becomes 3, which is Fit. Both choices are restored before the signals are
  // connected, so this writes nothing back.
  factorChoice->setCurrentIndex(
      std::clamp(WindowSetting("zoomChoice", 0).toInt(), 0, factorChoice->count() - 1));
  palProportions->setChecked(WindowSetting("zoomPalProportions", false).toBool());
  connect(factorChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
    SetWindowSetting("zoomChoice", index);
    Redraw();
  });
  connect(palProportions, &QCheckBox::toggled, this, [this](bool on) {
    SetWindowSetting("zoomPalProportions", on);
    Redraw();
  });
  // Room for a 320 by 200 picture at twice its size plus the surroundings: 680 by 480.
  resize(2 * 320 + 40, 2 * 200 + 80);
}

void ZoomWindow::SetPicture(const QImage& picture) {
  picture_ = picture;
  Redraw();
}

int ZoomWindow::Factor() const {
  const int chosen = factorChoice->currentData().toInt();
  if (chosen != kFitFactor) return chosen;
  const double aspect = palProportions->isChecked() ? PixelAspectRatio(PixelAspect::kPal) : 1.0;
  const QSize area = scrollArea->viewport()->size();
  const int across = static_cast<int>(area.width() / (320 * aspect));
  // The smaller of the two whole factors wins, and never less than 1. With square pixels a view of
  // 1000 by 500 gives 3 across and 2 down, so 2.
  return std::max(1, std::min(across, area.height() / 200));
}

QImage ZoomWindow::Zoomed() const {
  // The null image returned here makes Redraw clear the view.
  if (picture_.isNull()) return {};
  const int factor = Factor();
  const double aspect = palProportions->isChecked() ? PixelAspectRatio(PixelAspect::kPal) : 1.0;
  // The aspect stretches the width only; the height stays a whole multiple, so rows are equally
  // tall.
  const int width = static_cast<int>(std::lround(picture_.width() * factor * aspect));
  // Nearest neighbour: every C64 pixel a block of one colour.
  return picture_.scaled(width, picture_.height() * factor, Qt::IgnoreAspectRatio,
                         Qt::FastTransformation);
}

void ZoomWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Fixed factors do not depend on the window's size, so only Fit needs a new image.
  if (factorChoice->currentData().toInt() == kFitFactor) Redraw();
}

void ZoomWindow::Redraw() {
  const QImage zoomed = Zoomed();
  if (zoomed.isNull()) {
    zoomedView->clear();
  } else {
    zoomedView->setPixmap(QPixmap::fromImage(zoomed));
  }
}

}  // namespace duoframe
