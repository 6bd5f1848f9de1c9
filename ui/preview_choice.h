#pragma once
// The preview part of the main window's View menu: which preview the
// preview pane shows (the simple blend of the two frames as converted, or
// the picture a PAL C64 shows for the converted image), Compare (the source
// picture as the source pane shows it, in the preview's place and at the
// same size, while checked or while Space is held in the main window or the
// zoom window), PAL pixel proportions for the enlarged pictures, and the
// zoom window, which follows the same choices. The label below the preview
// names what it shows. The choices are remembered.
//
// Space compares unless the focus is in a text box, where it types; on a
// focused button it compares too (Convert and Defaults have keys of their
// own). Leaving the window ends a compare by Space.

#include <memory>

#include <QImage>
#include <QObject>

#include "duoframe/picture.h"

class QLabel;
class QMenu;
class QWidget;

class QAction;
class QActionGroup;

namespace duoframe {

class ConversionDocument;
class PicturePanes;
class ZoomWindow;

class PreviewChoice : public QObject {
  Q_OBJECT

 public:
  // Adds its items to `view`, after those there; shows the previews of
  // `document` in the preview pane of `panes` and names them in `caption`.
  PreviewChoice(QWidget* window, QMenu* view, const ConversionDocument& document,
                const PicturePanes& panes, QLabel* caption);
  ~PreviewChoice() override;

  QAction* simpleBlendAction;  // the default
  QAction* asC64ShowsAction;
  QAction* compareAction;         // checkable; the source in the preview's place
  QAction* palProportionsAction;  // checkable; enlarged pictures in PAL proportions
  QAction* zoomAction;
  ZoomWindow* zoom;  // hidden until zoomAction is chosen

  // Draws the chosen preview of the latest conversion (or the source while
  // comparing) into the preview box and the zoom window, and names it in the label.
  void ShowPreview();
  // The picture the choice shows: the document's preview, or the blend of
  // the two frames a PAL C64 shows for the document's IFLI image.
  const Picture& ChosenPreview();
  // The picture in the preview box now, unscaled; null before the first conversion.
  const QImage& ShownImage() const { return shown_; }
  // What the preview box says while there is nothing to show.
  void SetEmptyText(const QString& text) { emptyText_ = text; }
  // True while Space is held down.
  bool IsHoldingCompareKey() const { return holding_; }

 signals:
  // PAL Pixel Proportions was switched.
  void PalProportionsChanged(bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HoldCompareKey(bool held);
  bool holding_ = false;
  QWidget* window_;
  const ConversionDocument& document_;
  const PicturePanes& panes_;
  QLabel* view_;
  QLabel* caption_;
  QActionGroup* choice_;
  std::unique_ptr<Picture> frameA_, frameB_, c64Preview_;
  QImage shown_;
  QString emptyText_;
};

}  // namespace duoframe
