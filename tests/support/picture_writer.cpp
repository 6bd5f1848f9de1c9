/*
 * Turns samples in memory into the bytes of a picture file through libvips, and writes such bytes
 * to disk. RgbPicture fills a TestPicture, EncodeTestPicture wraps its samples as an image, turns
 * them if an orientation is asked for, and encodes them. Failures are thrown as exceptions.
 */
#include "picture_writer.h"

#include <fstream>
#include <mutex>
#include <stdexcept>

#include <vips/vips8>

namespace duoframe::test {

TestPicture RgbPicture(int width, int height, const std::vector<std::uint32_t>& pixels) {
  TestPicture picture{width, height, 3, {}, {}, 1};
  for (std::uint32_t p : pixels) {
    picture.samples8.push_back(static_cast<std::uint8_t>(p >> 16));
    picture.samples8.push_back(static_cast<std::uint8_t>(p >> 8));
    picture.samples8.push_back(static_cast<std::uint8_t>(p));
  }
  return picture;
}

Bytes EncodeTestPicture(const TestPicture& picture, const std::string& suffix) {
  // libvips is started once per process, at the first picture; if that throws, the next call tries
  // again.
  static std::once_flag started;
  std::call_once(started, [] {
    if (VIPS_INIT("duoframe-tests") != 0) throw std::runtime_error("libvips does not start");
  });
  // If both sample lists are filled, the 16-bit one is used.
  const bool deep = !picture.samples16.empty();
  const void* data = deep ? static_cast<const void*>(picture.samples16.data())
                          : static_cast<const void*>(picture.samples8.data());
  const std::size_t size = deep ? picture.samples16.size() * 2 : picture.samples8.size();
  // libvips reads the samples in place, so picture must stay alive until the image has been
  // written.
  vips::VImage image =
      vips::VImage::new_from_memory(const_cast<void*>(data), size, picture.width, picture.height,
                                    picture.bands, deep ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
  // Raw samples do not say what they mean. Five bands must be tested first, or CMYK with alpha
  // would count as RGB.
  image = image.copy(vips::VImage::option()->set(
      "interpretation", picture.bands == 5 ? VIPS_INTERPRETATION_CMYK
                        : picture.bands >= 3
                            ? (deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB)
                            : (deep ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)));
  if (picture.orientation != 1) {
    // Stored turned back, as a camera stores it, so that the orientation
    // brings it upright again.
    switch (picture.orientation) {
      case 2:
        image = image.fliphor();
        break;
      case 3:
        image = image.rot180();
        break;
      case 4:
        image = image.flipver();
        break;
      case 5:
        image = image.rot90().fliphor();
        break;
      case 6:
        // Orientation 6 tells a viewer to turn the picture 90 degrees clockwise, so it is stored
        // turned by 270.
        image = image.rot270();
        break;
      case 7:
        image = image.rot90().flipver();
        break;
      case 8:
        image = image.rot90();
        break;
      default:
        break;
    }
    // Metadata is set on a copy of its own, since libvips may share an image between users.
    image = image.copy();
    image.set(VIPS_META_ORIENTATION, picture.orientation);
  }
  void* buffer = nullptr;
  std::size_t length = 0;
  image.write_to_buffer(suffix.c_str(), &buffer, &length);
  const auto* first = static_cast<const std::uint8_t*>(buffer);
  Bytes bytes(first, first + length);
  // The buffer was allocated by GLib and belongs to the caller, so it is freed once its bytes are
  // copied.
  g_free(buffer);
  return bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A file that did not open is noticed here too, because the stream stays in its failed state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace duoframe::test
