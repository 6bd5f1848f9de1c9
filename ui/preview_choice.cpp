/*
 * Decides which picture the preview box and the zoom window show, and names it in the label. The
 * blend choice, Compare, Zoom and the Space key all end in ShowPreview(), which takes the source,
 * the chosen preview or nothing, keeps it in shown_ and hands the same image to both places. Space
 * is caught by an event filter on the whole application, installed for as long as the object
 * lives.
 */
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

#include "duoframe/display.h"
#include "conversion_document.h"
#include "picture_image.h"
#include "picture_box.h"
#include "picture_panes.h"
#include "settings_store.h"
#include "zoom_window.h"

namespace duoframe {

// Keeps references to the document and the panes, so both must outlive this object. The remembered
// choices are checked before any signal is connected: restoring them neither writes settings nor
// draws. For the same reason PalProportionsChanged is not emitted for the remembered value, which
// has to be read from palProportionsAction, and the first drawing waits for a call of
// ShowPreview().
PreviewChoice::PreviewChoice(QWidget* window, QMenu* view, const ConversionDocument& document,
                             const PicturePanes& panes, QLabel* caption)
    : QObject(window),
      window_(window),
      document_(document),
      panes_(panes),
      view_(panes.Preview()),
      caption_(caption),
      frameA_(std::make_unique<Picture>()),
      frameB_(std::make_unique<Picture>()),
      c64Preview_(std::make_unique<Picture>()) {
  view->addSeparator();
  choice_ = new QActionGroup(this);
  choice_->setExclusive(true);
  simpleBlendAction = view->addAction(QStringLiteral("&Simple Blend"));
  simpleBlendAction->setObjectName(QStringLiteral("simpleBlendAction"));
  simpleBlendAction->setToolTip(
      QStringLiteral("The two frames' colours averaged, pixel by pixel"));
  asC64ShowsAction = view->addAction(QStringLiteral("As a &PAL C64 Shows It"));
  asC64ShowsAction->setObjectName(QStringLiteral("asC64ShowsAction"));
  asC64ShowsAction->setToolTip(
      QStringLiteral("The two frames as a PAL C64 draws them (the second one hires pixel to the "
                     "right), blended as the eye sees them"));
  for (QAction* action : {simpleBlendAction, asC64ShowsAction}) {
    action->setCheckable(true);
    choice_->addAction(action);
  }
  // From here on one of the two is checked, and the exclusive group keeps it so; ChosenPreview()
  // can therefore test asC64ShowsAction alone.
  const bool c64 = WindowSetting("previewAsC64Shows", false).toBool();
  (c64 ? asC64ShowsAction : simpleBlendAction)->setChecked(true);
  view->addSeparator();
  compareAction = view->addAction(QStringLiteral("&Compare with Source"));
  compareAction->setObjectName(QStringLiteral("compareAction"));
  compareAction->setCheckable(true);
  compareAction->setShortcut(QKeySequence(Qt::Key_Backslash));
  compareAction->setToolTip(
      QStringLiteral("Shows the source picture in the preview's place (\\, or hold Space)"));
  palProportionsAction = view->addAction(QStringLiteral("PAL Pixel P&roportions"));
  palProportionsAction->setObjectName(QStringLiteral("palProportionsAction"));
  palProportionsAction->setCheckable(true);
  palProportionsAction->setChecked(WindowSetting("palProportions", false).toBool());
  palProportionsAction->setToolTip(
      QStringLiteral("Enlarged pictures in the proportions of a PAL C64's pixels"));
  zoomAction = view->addAction(QStringLiteral("&Zoom..."));
  zoomAction->setObjectName(QStringLiteral("zoomAction"));
  window->addActions({compareAction});

  zoom = new ZoomWindow(window);
  // The group's signal comes from the user's choice, not from setChecked(). Compare below listens
  // to toggled instead, so checking it from code redraws as well.
  connect(choice_, &QActionGroup::triggered, this, [this] {
    SetWindowSetting("previewAsC64Shows", asC64ShowsAction->isChecked());
    ShowPreview();
  });
  connect(compareAction, &QAction::toggled, this, &PreviewChoice::ShowPreview);
  connect(palProportionsAction, &QAction::toggled, this, [this](bool on) {
    SetWindowSetting("palProportions", on);
    emit PalProportionsChanged(on);
  });
  connect(zoomAction, &QAction::triggered, this, [this] {
    // Draws first, so that the zoom window opens with the current picture.
    ShowPreview();
    zoom->show();
    zoom->raise();
    zoom->activateWindow();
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
  // A combo box with a fixed list takes no text, so Space compares there.
  return combo != nullptr && combo->isEditable();
}

}  // namespace

// Sees the events of every object in the application. Returning true swallows an event, which
// happens only to a plain Space in the main or zoom window outside the text controls; everything
// else passes on.
bool PreviewChoice::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Once the window is inactive, the release of Space may go elsewhere and never arrive here, so
  // the hold ends now. The event itself still reaches the window.
  if (type == QEvent::WindowDeactivate && holding_ && (watched == window_ || watched == zoom)) {
    HoldCompareKey(false);
    return false;
  }
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  // Key events also pass through objects that are not widgets, such as the native window's
  // QWindow. They are let through and dealt with when they reach the widget.
  if (widget == nullptr) return false;
  const QWidget* window = widget->window();
  if (window != window_ && window != zoom) return false;
  if (TypesSpace(widget)) return false;
  // Held keys repeat as presses and releases marked as repeats.
  if (!key->isAutoRepeat()) HoldCompareKey(type == QEvent::KeyPress);
  // Repeats are swallowed too, or a focused button would still receive them.
  return true;
}

void PreviewChoice::HoldCompareKey(bool held) {
  if (held == holding_) return;
  holding_ = held;
  ShowPreview();
}

// ShowPreview() calls this only when the document has a conversion. The result refers either to
// the document's own bitmap or to c64Preview_, which the next call overwrites, so copy it to keep
// it. The C64 view is rendered anew on each call.
const Picture& PreviewChoice::ChosenPreview() {
  if (!asC64ShowsAction->isChecked()) return *document_.previewBitmap;
  RenderC64Frames(document_.IfliImage(), document_.ConvertedSettings().palette,
                  *frameA_, *frameB_);
  BlendFrames(*frameA_, *frameB_, *c64Preview_);
  return *c64Preview_;
}

void PreviewChoice::ShowPreview() {
  const ConversionDocument& document = document_;
  // Comparing comes before the conversion and needs only a source picture, so it works before
  // anything is converted. Without a source picture a checked Compare has no effect.
  const bool comparing = (compareAction->isChecked() || holding_) && document.HasPicture();
  QString label;
  if (comparing) {
    shown_ = panes_.SourceImage();
    label = QStringLiteral("Source: %1").arg(QFileInfo(document.PicturePath()).fileName());
  } else if (document.HasConversion()) {
    shown_ = PictureImage(ChosenPreview());
    // An IFLI picture opened as it is has no blend of its own: both show it
    // as a C64 does.
    const bool c64 = asC64ShowsAction->isChecked() || document.IsConversionAsRead();
    // The menu caption doubles as the label's text once its mnemonic mark is gone: "&Simple Blend"
    // gives "Simple Blend of pic.gun".
    QAction* kind = c64 ? asC64ShowsAction : simpleBlendAction;
    label = QStringLiteral("%1 of %2")
                .arg(kind->text().remove(QLatin1Char('&')),
                     QFileInfo(document.ConvertedPath()).fileName());
  } else {
    // Nothing converted yet: the box stays empty (also after a compare).
    shown_ = QImage();
    caption_->clear();
    caption_->setToolTip({});
    // Setting a text also drops the label's pixmap, which clears away a compared source.
    view_->setText(emptyText_);
    zoom->SetPicture(shown_);
    return;
  }
  QLabel* caption = caption_;
  // Cut in the middle, so that the kind at the start and the file extension at the end stay
  // readable. The tooltip carries the whole text.
  caption->setText(
      caption->fontMetrics().elidedText(label, Qt::ElideMiddle, caption->contentsRect().width()));
  caption->setToolTip(label);
  view_->setPixmap(QPixmap::fromImage(shown_));
  view_->repaint();
  zoom->SetPicture(shown_);
}

}  // namespace duoframe
