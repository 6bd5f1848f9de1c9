/*
 * Builds the About dialog entirely in its constructor: the picture in a frame on the left, the
 * texts and the OK button stacked on the right. Layouts place everything, so the dialog takes its
 * size from its contents. Each widget is owned by a Qt parent, so nothing here is deleted by hand.
 */
#include "about_box.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace duoframe {
namespace {

// Appends to the layout, so the order of the calls is the order on screen from top to bottom.
QLabel* AddLabel(QWidget* box, QBoxLayout* layout, const char* name, const QString& text) {
  auto* label = new QLabel(text, box);
  label->setObjectName(QString::fromLatin1(name));
  layout->addWidget(label);
  return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("aboutBox"));
  // Resizable, with system menu, minimise and maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("About"));
  QFont windowFont(QStringLiteral("Sans Serif"));
  windowFont.setStyleHint(QFont::SansSerif);
  windowFont.setPixelSize(11);
  setFont(windowFont);
  // An explicit position also stops QDialog from centring itself over its owner when first shown.
  move(192, 107);

  // The maker's picture in a sunken frame on the left; the texts and OK on
  // the right.
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(8, 8, 10, 10);
  columns->setSpacing(12);
  auto* pictureFrame = new QFrame(this);
  pictureFrame->setObjectName(QStringLiteral("pictureFrame"));
  pictureFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  auto* framed = new QVBoxLayout(pictureFrame);
  // With the 2-pixel border of a default box frame, the 80 x 94 label makes the frame 80 + 2 * (6
  // + 2) = 96 wide and 110 high.
  framed->setContentsMargins(6, 6, 6, 6);
  // The picture is 81 x 95; drawn from the top-left corner, its last column
  // and row fall outside the box.
  QLabel* picture = AddLabel(pictureFrame, framed, "makerPicture", {});
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture->setPixmap(QPixmap(QStringLiteral(":/duoframe/about.jpg")));
  picture->setFixedSize(80, 94);
  columns->addWidget(pictureFrame, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // Stretch 1 against the picture's 0 gives the texts all the extra width.
  columns->addLayout(texts, 1);
  // "Duoframe V" and the major version.
  QLabel* title = AddLabel(this, texts, "programName",
                           QStringLiteral("Duoframe V%1").arg(DUOFRAME_VERSION_MAJOR));
  QFont titleFont(QStringLiteral("Arial"));
  titleFont.setStyleHint(QFont::SansSerif);
  titleFont.setPixelSize(13);
  titleFont.setBold(true);
  title->setFont(titleFont);
  AddLabel(this, texts, "makersNotice", QString::fromUtf8(kMakersNotice));
  AddLabel(this, texts, "versionAndLicence",
           QStringLiteral("Version " DUOFRAME_VERSION ", MIT licence"));
  QLabel* homepage =
      AddLabel(this, texts, "homepage",
               QStringLiteral("<a href=\"" DUOFRAME_HOMEPAGE "\">" DUOFRAME_HOMEPAGE "</a>"));
  // Without this a click would only emit linkActivated, which nothing here handles.
  homepage->setOpenExternalLinks(true);
  homepage->setFocusPolicy(Qt::NoFocus);
  // Takes up spare height, keeping OK at the bottom when the box is enlarged.
  texts->addStretch(1);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setFixedSize(75, 25);
  texts->addWidget(ok, 0, Qt::AlignHCenter);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace duoframe
