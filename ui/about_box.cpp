#include "about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace duoframe {
namespace {

QLabel* AddLabel(QWidget* box, const char* name, const QString& text, const QRect& place) {
  auto* label = new QLabel(text, box);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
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
  move(192, 107);
  resize(310, 128);  // 318 x 155 with the frame and title bar

  auto* pictureFrame = new QFrame(this);
  pictureFrame->setObjectName(QStringLiteral("pictureFrame"));
  pictureFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  pictureFrame->setGeometry(8, 8, 96, 110);

  // The picture is 81 x 95; drawn from the top-left corner, its last column
  // and row fall outside the box.
  QLabel* picture = AddLabel(this, "makerPicture", {}, {16, 16, 80, 94});
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture->setPixmap(QPixmap(QStringLiteral(":/duoframe/about.jpg")));

  // "Duoframe V" and the major version.
  QLabel* title = AddLabel(this, "programName",
                           QStringLiteral("Duoframe V%1").arg(DUOFRAME_VERSION_MAJOR),
                           {120, 12, 175, 16});
  QFont titleFont(QStringLiteral("Arial"));
  titleFont.setStyleHint(QFont::SansSerif);
  titleFont.setPixelSize(13);
  titleFont.setBold(true);
  title->setFont(titleFont);
  AddLabel(this, "makersNotice", QString::fromUtf8(kMakersNotice), {116, 30, 184, 13});
  AddLabel(this, "versionAndLicence",
           QStringLiteral("Version " DUOFRAME_VERSION ", MIT licence"), {116, 45, 184, 13});
  QLabel* homepage =
      AddLabel(this, "homepage",
               QStringLiteral("<a href=\"" DUOFRAME_HOMEPAGE "\">" DUOFRAME_HOMEPAGE "</a>"),
               {116, 60, 184, 15});
  homepage->setOpenExternalLinks(true);
  homepage->setFocusPolicy(Qt::NoFocus);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setGeometry(160, 90, 75, 25);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace duoframe
