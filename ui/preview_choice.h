#pragma once
// The preview part of the main window's View menu: which preview Image2
// shows (the simple blend of the two frames as converted, or the picture a
// PAL C64 shows for the converted image), Compare (the source picture in the
// preview's place, at the same size, while checked or while Space is held
// in the main window or the zoom window), PAL pixel proportions for the
// enlarged pictures, and the zoom window, which follows the same choices.
// The label below the preview names what it shows. The choices are
// remembered.
//
// Space compares unless the focus is in a text box, where it types; on a
// focused button it compares too (Convert and Defaults have keys of their
// own). Leaving the window ends a compare by Space.

#include <memory>

#include <QImage>
#include <QObject>

#include "duoframe/picture.h"

class QAction;
class QActionGroup;

namespace duoframe {

class TForm1;
class ZoomWindow;

class PreviewChoice : public QObject {
  Q_OBJECT

 public:
  // Adds its items to the window's View menu (View1), after those there.
  explicit PreviewChoice(TForm1& form);
  ~PreviewChoice() override;

  QAction* PreviewSimpleBlend1;  // the default
  QAction* PreviewAsC64Shows1;
  QAction* Compare1;         // checkable; the source in the preview's place
  QAction* PalProportions1;  // checkable; enlarged pictures in PAL proportions
  QAction* Zoom1;
  ZoomWindow* Zoom;  // hidden until Zoom1 is chosen

  // Draws the chosen preview of the latest conversion (or the source while
  // comparing) into Image2 and the zoom window, and names it in the label.
  void ShowPreview();
  // The picture the choice shows: the document's preview, or the blend of
  // the two frames a PAL C64 shows for the document's IFLI image.
  const Picture& ChosenPreview();
  // The picture in Image2 now, unscaled; null before the first conversion.
  const QImage& ShownImage() const { return shown_; }
  // True while Space is held down.
  bool IsHoldingCompareKey() const { return holding_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HoldCompareKey(bool held);
  bool holding_ = false;
  TForm1& form_;
  QActionGroup* choice_;
  std::unique_ptr<Picture> frameA_, frameB_, c64Preview_;
  QImage shown_;
};

}  // namespace duoframe
