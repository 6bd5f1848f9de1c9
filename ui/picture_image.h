#pragma once
// A 320x200 picture as a Qt image, for drawing.

#include <QImage>

#include "duoframe/picture.h"

namespace duoframe {

QImage PictureImage(const Picture& picture);

}  // namespace duoframe
