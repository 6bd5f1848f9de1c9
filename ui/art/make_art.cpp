// Draws the program's artwork in the C64 colours: the 600x80 banner, the
// 81x95 About picture (both baseline JPEG) and the 64x64 icon (PNG).
// Not part of the build: make-art.sh compiles and runs it.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

namespace {

enum : QRgb {
  kBlack = 0xFF000000,
  kWhite = 0xFFFFFFFF,
  kRed = 0xFF894036,
  kCyan = 0xFF7ABFC7,
  kPurple = 0xFF8A46AE,
  kGreen = 0xFF68A941,
  kBlue = 0xFF3E31A2,
  kYellow = 0xFFD0DC71,
  kOrange = 0xFF905F25,
  kBrown = 0xFF5C4700,
  kLightRed = 0xFFBB776D,
  kDarkGrey = 0xFF555555,
  kGrey = 0xFF808080,
  kLightGreen = 0xFFACEA88,
  kLightBlue = 0xFF7C70DA,
  kLightGrey = 0xFFABABAB,
};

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
  canvas.fill(kBlack);
  RasterBar(canvas, 0,
            {kBrown, kOrange, kLightRed, kYellow, kWhite, kYellow, kLightRed, kOrange, kBrown});
  RasterBar(canvas, 71,
            {kBlue, kLightBlue, kCyan, kWhite, kCyan, kLightBlue, kBlue, kPurple, kBlue});
  const QImage title = TextMask(canvas.size(), QStringLiteral("DUOFRAME"), 33, QPoint(8, 50));
  Stamp(canvas, title, QPoint(2, 2), [](int) { return kDarkGrey; });
  static const QRgb bands[] = {kLightBlue, kLightBlue, kCyan, kCyan, kWhite, kWhite, kCyan, kCyan};
  Stamp(canvas, title, QPoint(0, 0), [](int y) { return bands[(y / 3) % 8]; });
  const QImage line = TextMask(canvas.size(), QStringLiteral("C64 IFLI"), 10, QPoint(232, 37));
  Stamp(canvas, line, QPoint(0, 0), [](int) { return kYellow; });
  const QImage line2 = TextMask(canvas.size(), QStringLiteral("CONVERTER"), 10, QPoint(228, 51));
  Stamp(canvas, line2, QPoint(0, 0), [](int) { return kLightGreen; });
  return canvas.scaled(600, 80);
}

// A blue C64 screen with a light blue border and a two-frame "D": even
// columns in one colour, odd columns in another.
QImage Emblem(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kLightBlue);
  const int border = std::max(3, width / 12);
  for (int y = border; y < height - border; ++y) {
    for (int x = border; x < width - border; ++x) image.setPixel(x, y, kBlue);
  }
  const QImage letter = TextMask(image.size(), QStringLiteral("D"), height * 7 / 10,
                                 QPoint(width / 5, height * 3 / 4));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (qAlpha(letter.pixel(x, y)) >= 128) image.setPixel(x, y, x % 2 == 0 ? kCyan : kYellow);
    }
  }
  return image;
}

QImage AboutPicture() {
  QImage image = Emblem(81, 95);
  const QImage label = TextMask(image.size(), QStringLiteral("64"), 12, QPoint(52, 86));
  Stamp(image, label, QPoint(0, 0), [](int) { return kWhite; });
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
