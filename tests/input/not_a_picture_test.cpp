// Files that are no picture Duoframe reads: the message names what each
// looks like and the formats that are read, whatever the file is called;
// only a file that claims to be a bitmap is told it is not a valid one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duoframe/picture_reader.h"

namespace duoframe {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text, std::size_t zeros = 64) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.resize(bytes.size() + zeros);
  return bytes;
}

std::string LoadError(const std::vector<std::uint8_t>& bytes) {
  SourcePicture picture;
  std::string error;
  EXPECT_FALSE(LoadSourcePictureBytes(bytes, LoadRequest{}, picture, error));
  return error;
}

TEST(NotAPicture, TheMessageNamesWhatTheFileLooksLike) {
  using namespace std::string_view_literals;
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* looksLike;
  } cases[] = {
      {Bytes("<?xml version=\"1.0\"?>\n<!-- drawn -->\n<svg width=\"9\"/>\n", 0), "an SVG drawing"},
      {Bytes("%PDF-1.7\n"), "a PDF document"},
      {Bytes("P6\n4 4\n255\n"), "a PPM picture (Netpbm)"},
      {Bytes("Pf\n2 2\n-1.0\n"), "a PFM picture (Netpbm)"},
      {Bytes("v/1\x01\x02"), "an OpenEXR picture"},
      {Bytes("SIMPLE  =                    T"), "a FITS picture"},
      {Bytes("\0\0\0\x0CjP  \r\n\x87\n"sv), "a JPEG 2000 picture"},
      {Bytes("8BPS\0\1"sv), "a Photoshop (PSD) picture"},
      // No signature: a true-colour 4x4 picture's header.
      {Bytes("\0\0\2\0\0\0\0\0\0\0\0\0\4\0\4\0\x18\0"sv), "a TGA picture"},
      {Bytes("\0\0\1\0\1\0"sv), "a Windows icon (ICO)"},
      {Bytes("\x0A\x05\x01\x08"sv, 200), "a PCX picture"},
      {Bytes("/* XPM */\nstatic char *x[] = {\n"), "an XPM picture"},
      {Bytes("#?RADIANCE\n"), "a Radiance HDR picture"},
      {Bytes("\x08\xF2\xA6\xB6"sv), "a libvips picture (.v)"},
      {Bytes("\x01\x08\x0B\x08\x0A\x00\x9E" "2061"sv), "a C64 program (it loads at $0801)"},
      {Bytes("name,value\nred,1\ngreen,2\n", 0), "text (a CSV table)"},
      {Bytes("Dear diary, today nothing happened.\n", 0), "text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.looksLike);
    EXPECT_EQ(LoadError(c.bytes), std::string("This looks like ") + c.looksLike +
                                      ", not a picture format Duoframe reads; it reads BMP, "
                                      "JPEG, PNG, GIF, WebP, TIFF and HEIF/AVIF");
  }
}

TEST(NotAPicture, NothingKnownAndDamagedBitmapsAreToldApart) {
  EXPECT_EQ(LoadError(std::vector<std::uint8_t>(4000, 0)).rfind(
                "This is not a picture format Duoframe reads (its first bytes match no known format)", 0),
            0u);
  // Claims to be a bitmap, and is none.
  EXPECT_EQ(LoadError(Bytes("BM")), "Bitmap image is not valid");
}

}  // namespace
}  // namespace duoframe
