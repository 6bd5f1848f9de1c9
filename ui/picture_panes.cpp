#include "picture_panes.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QFrame>
#include <QPixmap>

#include "conversion_document.h"
#include "duoframe/framing.h"
#include "picture_box.h"
#include "picture_image.h"

namespace duoframe {
namespace {

// A frame is 8 pixels wider than its picture on the left and top and 9 on
// the right and bottom; 7 pixels lie between the two frames.
constexpr int kFrameBefore = 8;
constexpr int kFrameAfter = 9;
constexpr int kFrameGap = 7;

// A sunken frame around `box`, the box at its top left.
QFrame* FrameAround(QWidget* parent, const char* name, PictureBox* box) {
  auto* frame = MakePictureFrame(parent, name);
  auto* inside = new QVBoxLayout(frame);
  const int edge = frame->frameWidth();
  inside->setContentsMargins(kFrameBefore - edge, kFrameBefore - edge, kFrameAfter - edge,
                             kFrameAfter - edge);
  inside->addWidget(box);
  return frame;
}

}  // namespace

PicturePanes::PicturePanes(QWidget* parent, const ConversionDocument& document)
    : QWidget(parent),
      document_(document),
      source_(MakePictureBox(nullptr, "sourceView")),
      preview_(MakePictureBox(nullptr, "previewView")),
      adjusted_(std::make_unique<Picture>()) {
  setObjectName(QStringLiteral("picturePanes"));
  sourceFrame_ = FrameAround(this, "sourceFrame", source_);
  previewFrame_ = FrameAround(this, "previewFrame", preview_);
  preview_->setAlignment(Qt::AlignCenter);  // for the text of an empty preview
  layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(kFrameGap);
  layout_->addWidget(sourceFrame_, 0, Qt::AlignCenter);
  layout_->addWidget(previewFrame_, 0, Qt::AlignCenter);
  // As large as the factor needs, and never smaller than both at the factor
  // 1 side by side, whatever the factor now: the window can always shrink.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
  fitted_ = RoomNeeded(1, false);
  setMinimumSize(fitted_);
  for (PictureBox* box : {source_, preview_}) box->setFixedSize(PictureSize(1));
  connect(&document, &ConversionDocument::PictureChanged, this, &PicturePanes::ShowSource);
}

PicturePanes::~PicturePanes() = default;

QSize PicturePanes::PictureSize(int factor) const {
  const double aspect = pal_ ? PixelAspectRatio(PixelAspect::kPal) : 1.0;
  return {static_cast<int>(std::lround(kPictureWidth * factor * aspect)), kPictureHeight * factor};
}

QSize PicturePanes::RoomNeeded(int factor, bool stacked) const {
  const QSize frame =
      PictureSize(factor) + QSize(kFrameBefore + kFrameAfter, kFrameBefore + kFrameAfter);
  return stacked ? QSize(frame.width(), 2 * frame.height() + kFrameGap)
                 : QSize(2 * frame.width() + kFrameGap, frame.height());
}

int PicturePanes::PicturesWidth() const {
  return RoomNeeded(factor_, stacked_).width();
}

QSize PicturePanes::sizeHint() const {
  return fitted_;
}

QSize PicturePanes::minimumSizeHint() const {
  return RoomNeeded(1, false);
}

void PicturePanes::SetPalProportions(bool on) {
  if (pal_ == on) return;
  pal_ = on;
  FitInto(room_);
  emit ScaleChanged();
}

int PicturePanes::LargestFactor(QSize room, bool stacked) const {
  int factor = 1;
  while (RoomNeeded(factor + 1, stacked).width() <= room.width() &&
         RoomNeeded(factor + 1, stacked).height() <= room.height())
    ++factor;
  return factor;
}

int PicturePanes::FactorFor(QSize room) const {
  return std::max(LargestFactor(room, false), LargestFactor(room, true));
}

void PicturePanes::FitInto(QSize room) {
  room_ = room;
  const int sideBySide = LargestFactor(room, false);
  const int stackedFactor = LargestFactor(room, true);
  const bool stacked = stackedFactor > sideBySide;
  const int factor = stacked ? stackedFactor : sideBySide;
  const QSize picture = PictureSize(factor);
  const bool changed = factor != factor_ || stacked != stacked_;
  factor_ = factor;
  stacked_ = stacked;
  layout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  for (PictureBox* box : {source_, preview_}) {
    if (box->size() != picture) box->setFixedSize(picture);
  }
  // The frames take their new sizes now, not when the event loop next lays
  // out; the layout around the panes follows their new size.
  for (QFrame* frame : {sourceFrame_, previewFrame_}) frame->layout()->activate();
  layout_->invalidate();
  layout_->activate();
  fitted_ = RoomNeeded(factor, stacked);
  updateGeometry();
  if (changed) emit ScaleChanged();
}

void PicturePanes::SetAdjustments(const ColorAdjustments& adjustments) {
  adjustments_ = adjustments;
  ShowSource();
}

void PicturePanes::ShowSource() {
  if (!document_.HasPicture()) return;
  const Picture* shown = document_.sourceBitmap.get();
  if (!adjustments_.IsNeutral()) {
    AdjustColors(*document_.sourceBitmap, adjustments_, *adjusted_);
    shown = adjusted_.get();
  }
  sourceImage_ = PictureImage(*shown);
  source_->setPixmap(QPixmap::fromImage(sourceImage_));
  source_->repaint();
}

}  // namespace duoframe
