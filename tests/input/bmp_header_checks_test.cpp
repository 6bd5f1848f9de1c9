// BMP headers judged by the picture reader: values no picture can have are
// refused in words, claims that cannot be so but can be read past convert
// with a warning that names them, and so do run-length rows that run past
// their end.

#include <gtest/gtest.h>

#include <string>

#include "bmp_writer.h"
#include "duoframe/picture_reader.h"

namespace duoframe {
namespace {

using test::BmpFile;
using test::BmpFor;
using test::BmpFormat;
using test::Bytes;

Bytes WithMasks(std::array<std::uint32_t, 3> masks) {
  BmpFormat format{.width = 2, .height = 2, .bits = 32, .compression = 3};
  format.masks = masks;
  return BmpFor(format, {1, 2, 3, 4});
}

Bytes WithColorCount(std::uint32_t colors) {
  BmpFormat format{.width = 2, .height = 2, .bits = 8,
                   .palette = std::vector<PixelWord>(256, 0x00102030)};
  Bytes file = BmpFor(format, {1, 2, 3, 4});
  test::PutLe32(file, 46, colors);
  return file;
}

Bytes WithDataOffset(std::uint32_t offset) {
  Bytes file = BmpFor({.width = 2, .height = 2}, {1, 2, 3, 4});
  test::PutLe32(file, 10, offset);
  return file;
}

TEST(BmpHeaders, ImpossibleValuesAreRefusedInWords) {
  const struct {
    const char* name;
    Bytes file;
    const char* error;
  } cases[] = {
      {"masks all 0", WithMasks({0, 0, 0}), "its colour masks are all 0"},
      {"masks overlapping", WithMasks({0xFF0000, 0x0FFF00, 0xFF}),
       "its red and green colour masks overlap: 0x00FF0000 and 0x000FFF00"},
      {"mask of two runs", WithMasks({0xF0F000, 0x0F00, 0xFF}),
       "its red colour mask 0x00F0F000 is not one run of bits"},
      {"0x0 pixels", BmpFor({.width = 0, .height = 0}, {}), "it is 0x0 pixels, no picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SourcePicture picture;
    std::string error;
    EXPECT_FALSE(LoadSourcePictureBytes(c.file, LoadRequest{}, picture, error));
    EXPECT_EQ(error, std::string("Bitmap image is not valid: ") + c.error);
  }
}

TEST(BmpHeaders, ClaimsThatCannotBeSoAreReadPastWithAWarning) {
  // Two rows of RLE8, each a run of 5 pixels in a row of 2.
  const Bytes runsPastTheRow =
      BmpFile({.width = 2, .height = 2, .bits = 8, .compression = 1,
               .palette = std::vector<PixelWord>(256, 0x00102030)},
              {5, 1, 0, 0, 5, 2, 0, 0, 0, 1});
  const struct {
    const char* name;
    Bytes file;
    const char* warning;
  } cases[] = {
      {"colour count 0xFFFFFFFF", WithColorCount(0xFFFFFFFF),
       "its header gives 4294967295 colours, more than 8 bits index; the 256 of a full table "
       "are read"},
      {"colour count 300", WithColorCount(300),
       "its header gives 300 colours, more than 8 bits index; the 256 of a full table are read"},
      {"data offset 0", WithDataOffset(0),
       "its pixel data offset 0 points into its headers; the pixels are read from byte 54, after "
       "them"},
      {"run-length rows too long", runsPastTheRow,
       "the run-length data of 2 of 2 rows runs past the row's end, cut off there"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SourcePicture picture;
    std::string error;
    EXPECT_TRUE(LoadSourcePictureBytes(c.file, LoadRequest{}, picture, error)) << error;
    EXPECT_EQ(picture.warning, c.warning);
  }
}

}  // namespace
}  // namespace duoframe
