#include "preview_choice.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

#include "Unit1.h"
#include "duoframe/display.h"
#include "growing_layout.h"
#include "picture_image.h"
#include "settings_store.h"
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
  PreviewSimpleBlend1 = view->addAction(QStringLiteral("&Simple Blend"));
  PreviewSimpleBlend1->setObjectName(QStringLiteral("PreviewSimpleBlend1"));
  PreviewSimpleBlend1->setToolTip(
      QStringLiteral("The two frames' colours averaged, pixel by pixel"));
  PreviewAsC64Shows1 = view->addAction(QStringLiteral("As a &PAL C64 Shows It"));
  PreviewAsC64Shows1->setObjectName(QStringLiteral("PreviewAsC64Shows1"));
  PreviewAsC64Shows1->setToolTip(
      QStringLiteral("The two frames as a PAL C64 draws them (the second one hires pixel to the "
                     "right), blended as the eye sees them"));
  for (QAction* action : {PreviewSimpleBlend1, PreviewAsC64Shows1}) {
    action->setCheckable(true);
    choice_->addAction(action);
  }
  const bool c64 = WindowSetting("previewAsC64Shows", false).toBool();
  (c64 ? PreviewAsC64Shows1 : PreviewSimpleBlend1)->setChecked(true);
  view->addSeparator();
  Compare1 = view->addAction(QStringLiteral("&Compare with Source"));
  Compare1->setObjectName(QStringLiteral("Compare1"));
  Compare1->setCheckable(true);
  Compare1->setShortcut(QKeySequence(Qt::Key_Backslash));
  Compare1->setToolTip(
      QStringLiteral("Shows the source picture in the preview's place (\\, or hold Space)"));
  PalProportions1 = view->addAction(QStringLiteral("PAL Pixel P&roportions"));
  PalProportions1->setObjectName(QStringLiteral("PalProportions1"));
  PalProportions1->setCheckable(true);
  PalProportions1->setChecked(WindowSetting("palProportions", false).toBool());
  PalProportions1->setToolTip(
      QStringLiteral("Enlarged pictures in the proportions of a PAL C64's pixels"));
  Zoom1 = view->addAction(QStringLiteral("&Zoom..."));
  Zoom1->setObjectName(QStringLiteral("Zoom1"));
  form.addActions({Compare1});

  Zoom = new ZoomWindow(&form);
  connect(choice_, &QActionGroup::triggered, this, [this] {
    SetWindowSetting("previewAsC64Shows", PreviewAsC64Shows1->isChecked());
    ShowPreview();
  });
  connect(Compare1, &QAction::toggled, this, &PreviewChoice::ShowPreview);
  connect(PalProportions1, &QAction::toggled, this, [this](bool on) {
    SetWindowSetting("palProportions", on);
    form_.Layout->SetPalProportions(on);
  });
  connect(Zoom1, &QAction::triggered, this, [this] {
    ShowPreview();
    Zoom->show();
    Zoom->raise();
    Zoom->activateWindow();
  });
  // Keys go to the focused control first; the application sees them before.
  qApp->installEventFilter(this);
}

PreviewChoice::~PreviewChoice() {
  qApp->removeEventFilter(this);
}

namespace {

// A control that takes Space as text.
bool TypesSpace(const QWidget* widget) {
  if (widget == nullptr) return false;
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
      qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
    return true;
  const auto* combo = qobject_cast<const QComboBox*>(widget);
  return combo != nullptr && combo->isEditable();
}

}  // namespace

bool PreviewChoice::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::WindowDeactivate && holding_ && (watched == &form_ || watched == Zoom)) {
    HoldCompareKey(false);
    return false;
  }
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  const QWidget* window = widget->window();
  if (window != &form_ && window != Zoom) return false;
  if (TypesSpace(widget)) return false;
  // Held keys repeat as presses and releases marked as repeats.
  if (!key->isAutoRepeat()) HoldCompareKey(type == QEvent::KeyPress);
  return true;
}

void PreviewChoice::HoldCompareKey(bool held) {
  if (held == holding_) return;
  holding_ = held;
  ShowPreview();
}

const Picture& PreviewChoice::ChosenPreview() {
  if (!PreviewAsC64Shows1->isChecked()) return *form_.Document->PreviewBitmap;
  RenderC64Frames(form_.Document->IfliImage(), form_.Document->ConvertedSettings().palette,
                  *frameA_, *frameB_);
  BlendFrames(*frameA_, *frameB_, *c64Preview_);
  return *c64Preview_;
}

void PreviewChoice::ShowPreview() {
  const ConversionDocument& document = *form_.Document;
  const bool comparing = (Compare1->isChecked() || holding_) && document.HasPicture();
  QString label;
  if (comparing) {
    shown_ = PictureImage(*document.SourceBitmap);
    label = QStringLiteral("Source: %1").arg(QFileInfo(document.PicturePath()).fileName());
  } else if (document.HasConversion()) {
    shown_ = PictureImage(ChosenPreview());
    // An IFLI picture opened as it is has no blend of its own: both show it
    // as a C64 does.
    const bool c64 = PreviewAsC64Shows1->isChecked() || document.IsConversionAsRead();
    QAction* kind = c64 ? PreviewAsC64Shows1 : PreviewSimpleBlend1;
    label = QStringLiteral("%1 of %2")
                .arg(kind->text().remove(QLatin1Char('&')),
                     QFileInfo(document.ConvertedPath()).fileName());
  } else {
    // Nothing converted yet: the box stays empty (also after a compare).
    shown_ = QImage();
    form_.PreviewLabel1->clear();
    form_.PreviewLabel1->setToolTip({});
    form_.Image2->clear();
    Zoom->SetPicture(shown_);
    return;
  }
  QLabel* caption = form_.PreviewLabel1;
  caption->setText(
      caption->fontMetrics().elidedText(label, Qt::ElideMiddle, caption->contentsRect().width()));
  caption->setToolTip(label);
  form_.Image2->setPixmap(QPixmap::fromImage(shown_));
  form_.Image2->repaint();
  Zoom->SetPicture(shown_);
}

}  // namespace duoframe
