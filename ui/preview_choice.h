#pragma once
// The preview part of the main window's View menu: which preview Image2
// shows (the blend as the converter planned it, or what a PAL C64 really
// shows for the converted image), and the zoom window, which follows the
// same choice.

#include <memory>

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

  QAction* PreviewAsSpecified1;  // the default
  QAction* PreviewAsC64Shows1;
  QAction* Zoom1;
  ZoomWindow* Zoom;  // hidden until Zoom1 is chosen

  // Draws the chosen preview of the latest conversion into Image2 and the
  // zoom window; nothing before the first conversion.
  void ShowPreview();
  // The picture the choice shows: the window's preview, or the blend of the
  // two frames a PAL C64 shows for the engine's IFLI image.
  const Picture& ChosenPreview();

 private:
  TForm1& form_;
  QActionGroup* choice_;
  std::unique_ptr<Picture> frameA_, frameB_, c64Preview_;
};

}  // namespace duoframe
