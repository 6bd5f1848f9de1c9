#pragma once
// The main window's two picture panes, each a picture box in a sunken frame:
// the source picture (the document's framed picture as the colour
// adjustments make it), drawn whenever the document's picture changes, and
// the preview box beside it, which the preview choice draws into.
//
// Given a room (FitInto), the panes show both pictures at the largest whole
// factor that fits it (every C64 pixel a sharp block), optionally in a PAL
// C64's pixel proportions: side by side, or one above the other where that
// gives the larger factor; their size hint is then what that takes, and
// their minimum always the size at the factor 1.
//
//   auto* panes = new PicturePanes(parent, document);
//   layout->addWidget(panes);
//   panes->FitInto(room);                  // whenever the room changes
//   panes->SetAdjustments(adjustments);   // draws the source anew
//   panes->Preview()->setPixmap(...);
//
// The source pane is drawn here only; the preview shows the same picture
// while comparing (SourceImage()).

#include <memory>

#include <QImage>
#include <QWidget>

#include "duoframe/color_adjustments.h"
#include "duoframe/picture.h"

class QBoxLayout;
class QFrame;

namespace duoframe {

class ConversionDocument;
class PictureBox;

class PicturePanes : public QWidget {
  Q_OBJECT

 public:
  // Creates the frames and boxes (sourceFrame, previewFrame, sourceView,
  // previewView), at the factor 1.
  PicturePanes(QWidget* parent, const ConversionDocument& document);
  ~PicturePanes() override;

  QFrame* SourceFrame() const { return sourceFrame_; }
  QFrame* PreviewFrame() const { return previewFrame_; }
  PictureBox* Source() const { return source_; }
  PictureBox* Preview() const { return preview_; }

  // The whole factor the pictures are shown at now (1 at the smallest size).
  int Factor() const { return factor_; }
  bool PalProportions() const { return pal_; }
  void SetPalProportions(bool on);
  // Chooses factor and arrangement for a room of `room`.
  void FitInto(QSize room);
  // The factor FitInto would choose for `room`.
  int FactorFor(QSize room) const;
  // The width the two frames take side by side, or the one's when stacked.
  int PicturesWidth() const;

  // The source as the source pane shows it; null before the first picture.
  const QImage& SourceImage() const { return sourceImage_; }
  void SetAdjustments(const ColorAdjustments& adjustments);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The factor, the proportions or the arrangement changed.
  void ScaleChanged();

 private:
  // The size of one picture at `factor` in the current proportions.
  QSize PictureSize(int factor) const;
  // The room both frames need at `factor`, side by side or stacked.
  QSize RoomNeeded(int factor, bool stacked) const;
  int LargestFactor(QSize room, bool stacked) const;
  void ShowSource();

  const ConversionDocument& document_;
  QBoxLayout* layout_;
  QFrame* sourceFrame_;
  QFrame* previewFrame_;
  PictureBox* source_;
  PictureBox* preview_;
  bool pal_ = false;
  bool stacked_ = false;
  int factor_ = 1;
  QSize room_;
  QSize fitted_;  // the room the pictures take at the factor
  ColorAdjustments adjustments_;
  std::unique_ptr<Picture> adjusted_;
  QImage sourceImage_;
};

}  // namespace duoframe
