#include "picture_panes.h"

#include <QFrame>
#include <QPixmap>

#include "conversion_document.h"
#include "picture_box.h"
#include "picture_image.h"

namespace duoframe {
PicturePanes::PicturePanes(QWidget* client, const ConversionDocument& document)
    : QObject(client),
      document_(document),
      previewFrame_(MakePictureFrame(client, "previewFrame", {352, 104, 337, 217})),
      adjusted_(std::make_unique<Picture>()) {
  sourceFrame_ = MakePictureFrame(client, "sourceFrame", {8, 104, 337, 217});
  source_ = MakePictureBox(client, "sourceView", {16, 112, 320, 200});
  preview_ = MakePictureBox(client, "previewView", {360, 112, 320, 200});
  preview_->setAlignment(Qt::AlignCenter);  // for the text of an empty preview
  connect(&document, &ConversionDocument::PictureChanged, this, &PicturePanes::ShowSource);
}

PicturePanes::~PicturePanes() = default;

void PicturePanes::SetAdjustments(const ColorAdjustments& adjustments) {
  adjustments_ = adjustments;
  ShowSource();
}

void PicturePanes::ShowSource() {
  if (!document_.HasPicture()) return;
  const Picture* shown = document_.SourceBitmap.get();
  if (!adjustments_.IsNeutral()) {
    AdjustColors(*document_.SourceBitmap, adjustments_, *adjusted_);
    shown = adjusted_.get();
  }
  sourceImage_ = PictureImage(*shown);
  source_->setPixmap(QPixmap::fromImage(sourceImage_));
  source_->repaint();
}

}  // namespace duoframe
