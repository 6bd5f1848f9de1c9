#pragma once
// The main window's two picture panes, each a picture box in a sunken frame:
// the source picture (the document's framed picture as the colour
// adjustments make it), drawn whenever the document's picture changes, and
// the preview box beside it, which the preview choice draws into.
//
//   auto* panes = new PicturePanes(client, document);
//   panes->SetAdjustments(adjustments);   // draws the source anew
//   preview->setPixmap(...);              // panes->Preview()
//
// The source pane is drawn here only; the preview shows the same picture
// while comparing (SourceImage()).

#include <memory>

#include <QImage>
#include <QObject>

#include "duoframe/color_adjustments.h"
#include "duoframe/picture.h"

class QFrame;
class QWidget;

namespace duoframe {

class ConversionDocument;
class PictureBox;

class PicturePanes : public QObject {
  Q_OBJECT

 public:
  // Creates the frames and boxes (previewFrame, sourceFrame, sourceView,
  // previewView) in `client`, at their starting places.
  PicturePanes(QWidget* client, const ConversionDocument& document);
  ~PicturePanes() override;

  QFrame* SourceFrame() const { return sourceFrame_; }
  QFrame* PreviewFrame() const { return previewFrame_; }
  PictureBox* Source() const { return source_; }
  PictureBox* Preview() const { return preview_; }

  // The source as the source pane shows it; null before the first picture.
  const QImage& SourceImage() const { return sourceImage_; }
  void SetAdjustments(const ColorAdjustments& adjustments);

 private:
  void ShowSource();

  const ConversionDocument& document_;
  QFrame* sourceFrame_;
  QFrame* previewFrame_;
  PictureBox* source_;
  PictureBox* preview_;
  ColorAdjustments adjustments_;
  std::unique_ptr<Picture> adjusted_;
  QImage sourceImage_;
};

}  // namespace duoframe
