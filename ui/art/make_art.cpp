// Draws the program's artwork in the C64 colours: the 600x80 banner, the
// 81x95 About picture (both baseline JPEG) and the 64x64 icon (PNG).
// Not part of the build: make-art.sh compiles and runs it.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include "duoframe/palette.h"

namespace {

using enum duoframe::C64Color;

// A C64 colour, opaque.
QRgb Rgb(duoframe::C64Color color) {
  return 0xFF000000u | duoframe::StandardColor(color);
}

// Text as a mask of hard-edged pixels.
QImage TextMask(QSize size, const QString& text, int pixelSize, QPoint at) {
  QImage mask(size, QImage::Format_ARGB32);
  mask.fill(Qt::transparent);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(pixelSize);
  font.setStyleStrategy(QFont::NoAntialias);
  QPainter painter(&mask);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(at, text);
  return mask;
}

// Paints the mask's pixels, shifted by `offset`, in the colour that `colorOfRow` gives.
template <typename ColorOfRow>
void Stamp(QImage& image, const QImage& mask, QPoint offset, ColorOfRow colorOfRow) {
  for (int y = 0; y < mask.height(); ++y) {
    for (int x = 0; x < mask.width(); ++x) {
      if (qAlpha(mask.pixel(x, y)) < 128) continue;
      const int tx = x + offset.x(), ty = y + offset.y();
      if (tx < 0 || ty < 0 || tx >= image.width() || ty >= image.height()) continue;
      image.setPixel(tx, ty, colorOfRow(ty));
    }
  }
}

void RasterBar(QImage& image, int top, const std::initializer_list<QRgb>& colors) {
  int y = top;
  for (QRgb color : colors) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, color);
    ++y;
  }
}

// Drawn at half width, then doubled: the wide pixels of C64 multicolour mode.
QImage Banner() {
  QImage canvas(300, 80, QImage::Format_RGB32);
  canvas.fill(Rgb(kBlack));
  RasterBar(canvas, 0,
            {Rgb(kBrown), Rgb(kOrange), Rgb(kLightRed), Rgb(kYellow), Rgb(kWhite), Rgb(kYellow),
             Rgb(kLightRed), Rgb(kOrange), Rgb(kBrown)});
  RasterBar(canvas, 71,
            {Rgb(kBlue), Rgb(kLightBlue), Rgb(kCyan), Rgb(kWhite), Rgb(kCyan), Rgb(kLightBlue),
             Rgb(kBlue), Rgb(kPurple), Rgb(kBlue)});
  const QImage title = TextMask(canvas.size(), QStringLiteral("DUOFRAME"), 33, QPoint(8, 50));
  Stamp(canvas, title, QPoint(2, 2), [](int) { return Rgb(kDarkGrey); });
  static const QRgb bands[] = {Rgb(kLightBlue), Rgb(kLightBlue), Rgb(kCyan), Rgb(kCyan),
                               Rgb(kWhite),     Rgb(kWhite),     Rgb(kCyan), Rgb(kCyan)};
  Stamp(canvas, title, QPoint(0, 0), [](int y) { return bands[(y / 3) % 8]; });
  const QImage line = TextMask(canvas.size(), QStringLiteral("C64 IFLI"), 10, QPoint(232, 37));
  Stamp(canvas, line, QPoint(0, 0), [](int) { return Rgb(kYellow); });
  const QImage line2 = TextMask(canvas.size(), QStringLiteral("CONVERTER"), 10, QPoint(228, 51));
  Stamp(canvas, line2, QPoint(0, 0), [](int) { return Rgb(kLightGreen); });
  return canvas.scaled(600, 80);
}

// A blue C64 screen with a light blue border and a two-frame "D": even
// columns in one colour, odd columns in another.
QImage Emblem(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Rgb(kLightBlue));
  const int border = std::max(3, width / 12);
  for (int y = border; y < height - border; ++y) {
    for (int x = border; x < width - border; ++x) image.setPixel(x, y, Rgb(kBlue));
  }
  const QImage letter = TextMask(image.size(), QStringLiteral("D"), height * 7 / 10,
                                 QPoint(width / 5, height * 3 / 4));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (qAlpha(letter.pixel(x, y)) >= 128)
        image.setPixel(x, y, x % 2 == 0 ? Rgb(kCyan) : Rgb(kYellow));
    }
  }
  return image;
}

QImage AboutPicture() {
  QImage image = Emblem(81, 95);
  const QImage label = TextMask(image.size(), QStringLiteral("64"), 12, QPoint(52, 86));
  Stamp(image, label, QPoint(0, 0), [](int) { return Rgb(kWhite); });
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  const bool ok = Banner().save(folder + "/banner.jpg", "JPG", 92) &&
                  AboutPicture().save(folder + "/about.jpg", "JPG", 92) &&
                  Emblem(64, 64).save(folder + "/duoframe.png", "PNG");
  return ok ? 0 : 1;
}
