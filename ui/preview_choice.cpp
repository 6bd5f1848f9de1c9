#include "preview_choice.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

#include "Unit1.h"
#include "duoframe/display.h"
#include "picture_image.h"
#include "zoom_window.h"

namespace duoframe {

PreviewChoice::PreviewChoice(TForm1& form)
    : QObject(&form),
      form_(form),
      frameA_(std::make_unique<Picture>()),
      frameB_(std::make_unique<Picture>()),
      c64Preview_(std::make_unique<Picture>()) {
  QMenu* const view = form.View1;
  view->addSeparator();
  choice_ = new QActionGroup(this);
  choice_->setExclusive(true);
  PreviewAsSpecified1 = view->addAction(QStringLiteral("Preview as &specified"));
  PreviewAsSpecified1->setObjectName(QStringLiteral("PreviewAsSpecified1"));
  PreviewAsC64Shows1 = view->addAction(QStringLiteral("Preview as the &C64 shows it"));
  PreviewAsC64Shows1->setObjectName(QStringLiteral("PreviewAsC64Shows1"));
  for (QAction* action : {PreviewAsSpecified1, PreviewAsC64Shows1}) {
    action->setCheckable(true);
    choice_->addAction(action);
  }
  PreviewAsSpecified1->setChecked(true);
  view->addSeparator();
  Zoom1 = view->addAction(QStringLiteral("&Zoom..."));
  Zoom1->setObjectName(QStringLiteral("Zoom1"));

  Zoom = new ZoomWindow(&form);
  connect(choice_, &QActionGroup::triggered, this, &PreviewChoice::ShowPreview);
  connect(Zoom1, &QAction::triggered, this, [this] {
    ShowPreview();
    Zoom->show();
    Zoom->raise();
    Zoom->activateWindow();
  });
}

PreviewChoice::~PreviewChoice() = default;

const Picture& PreviewChoice::ChosenPreview() {
  if (!PreviewAsC64Shows1->isChecked()) return *form_.PreviewBitmap;
  RenderC64Frames(form_.ConversionEngine->IfliImage, C64PaletteWords(), *frameA_, *frameB_);
  BlendFrames(*frameA_, *frameB_, *c64Preview_);
  return *c64Preview_;
}

void PreviewChoice::ShowPreview() {
  if (form_.ImageConverted == 0) return;
  const QImage image = PictureImage(ChosenPreview());
  form_.Image2->setPixmap(QPixmap::fromImage(image));
  form_.Image2->repaint();
  Zoom->SetPicture(image);
}

}  // namespace duoframe
