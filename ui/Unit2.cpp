#include "Unit2.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace duoframe {

TForm2::TForm2(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Form2"));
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

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(8, 8, 96, 110);

  // The picture is 81 x 95; drawn from the top-left corner, its last column
  // and row fall outside the box.
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setPixmap(QPixmap(QStringLiteral(":/duoframe/about.jpg")));
  Image1->setGeometry(16, 16, 80, 94);

  // "Duoframe V" and the major version; the full version in its tooltip.
  Label1 = new QLabel(QStringLiteral("Duoframe V%1").arg(DUOFRAME_VERSION_MAJOR), this);
  Label1->setToolTip(QStringLiteral("Version " DUOFRAME_VERSION));
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont titleFont(QStringLiteral("Arial"));
  titleFont.setStyleHint(QFont::SansSerif);
  titleFont.setPixelSize(13);
  titleFont.setBold(true);
  Label1->setFont(titleFont);
  Label1->setGeometry(120, 32, 175, 16);

  Label2 = new QLabel(QString::fromUtf8(kMakersNotice), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(116, 48, 184, 13);

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(160, 72, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace duoframe
