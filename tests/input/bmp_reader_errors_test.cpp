// Files the reader rejects, with the message for each, and headers that
// claim far more than the file holds.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bmp_writer.h"
#include "duoframe/bmp_reader.h"

namespace duoframe {
namespace {

using test::BmpFor;
using test::BmpFormat;
using test::Bytes;
using test::PutLe16;
using test::PutLe32;

// Fills a picture before a load that must fail, so a pixel the reader touches shows up. It differs
// from the white that a reader gives to pixels a file lacks, so a picture cleared to white before
// the failure is caught too.
constexpr PixelWord kSentinel = 0x00ABCDEF;
const char kReadError[] = "Stream read error";
const char kNotValid[] = "Bitmap image is not valid";

Bytes Small24() {
  return BmpFor({.width = 2, .height = 2, .bits = 24}, {1, 2, 3, 4});
}
// The table has all 256 entries of 4 bytes, 1024 bytes from byte 54 on, so cutting the file at 14
// + 40 + 1000 ends it inside the table.
Bytes Small8() {
  return BmpFor({.width = 2, .height = 2, .bits = 8, .palette = std::vector<PixelWord>(256, 7)},
                {1, 2, 3, 4});
}
// The three masks are 4 bytes each and follow the 40-byte header; a cut 8 bytes after that header
// keeps two of them and loses the third.
Bytes Masks16() {
  return BmpFor(
      {.width = 1, .height = 1, .bits = 16, .compression = 3, .masks = {0xF800, 0x7E0, 0x1F}}, {0});
}
// Takes the file by value, so a case patches its own copy. The changes write straight to header
// offsets: 14 header size, 18 width, 22 height, 26 planes, 28 bits per pixel, 30 compression; the
// 12-byte core header has its planes at 22.
Bytes With(Bytes b, const std::function<void(Bytes&)>& change) {
  change(b);
  return b;
}
// Resizing also lengthens: Cut(Small24(), 250) pads the small file with zero bytes to 250, so that
// a header size of 300 is a plausible number that still runs past the end.
Bytes Cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

struct BadFile {
  const char* name;
  Bytes bytes;
  const char* message;
};

TEST(BadFiles, FailWithTheirMessageAndLeaveThePictureUntouched) {
  // The cases also pin down which check comes first. Five bytes that do not start with BM are a
  // read error, since the file header is incomplete, while the 18 bytes of PNG hold a whole file
  // header and are refused for their signature, although the info header is cut short.
  const BadFile cases[] = {
      {"one byte", {'B'}, kReadError},
      {"five bytes", {'B', 'M', 0, 0, 0}, kReadError},
      {"five bytes, not BM", {'G', 'I', 'F', '8', '9'}, kReadError},
      {"thirteen bytes", Cut(Small24(), 13), kReadError},
      {"ends after the file header", Cut(Small24(), 14), kReadError},
      {"ends inside the info header", Cut(Small24(), 40), kReadError},
      {"ends inside the colour table", Cut(Small8(), 14 + 40 + 1000), kReadError},
      {"ends inside the colour masks", Cut(Masks16(), 14 + 40 + 8), kReadError},
      {"header size beyond the file", With(Small24(), [](Bytes& b) { PutLe32(b, 14, 0x7FFFFFFF); }),
       kReadError},
      {"header longer than the file",
       With(Cut(Small24(), 250), [](Bytes& b) { PutLe32(b, 14, 300); }), kReadError},
      {"PNG signature",
       {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0},
       kNotValid},
      {"JPEG named .bmp", With(Small24(), [](Bytes& b) { b[0] = 0xFF, b[1] = 0xD8; }), kNotValid},
      {"lower-case bm", With(Small24(), [](Bytes& b) { b[0] = 'b', b[1] = 'm'; }), kNotValid},
      {"two planes", With(Small24(), [](Bytes& b) { PutLe16(b, 26, 2); }), kNotValid},
      {"zero planes, core header",
       With(BmpFor({.width = 1, .height = 1, .headerSize = 12}, {0}),
            [](Bytes& b) { PutLe16(b, 22, 0); }),
       kNotValid},
      {"header size 20", With(Small24(), [](Bytes& b) { PutLe32(b, 14, 20); }), kNotValid},
      {"header size 0", With(Small24(), [](Bytes& b) { PutLe32(b, 14, 0); }), kNotValid},
      {"7 bits per pixel", With(Small24(), [](Bytes& b) { PutLe16(b, 28, 7); }), kNotValid},
      {"0 bits per pixel", With(Small24(), [](Bytes& b) { PutLe16(b, 28, 0); }), kNotValid},
      {"negative width", With(Small24(), [](Bytes& b) { PutLe32(b, 18, 0xFFFFFFFE); }), kNotValid},
      {"unknown compression", With(Small24(), [](Bytes& b) { PutLe32(b, 30, 9); }), kNotValid},
      {"JPEG compression", With(Small24(), [](Bytes& b) { PutLe32(b, 30, 4); }), kNotValid},
      {"RLE8 on 4 bits", With(Small8(), [](Bytes& b) { PutLe16(b, 28, 4), PutLe32(b, 30, 1); }),
       kNotValid},
      {"RLE4 on 8 bits", With(Small8(), [](Bytes& b) { PutLe32(b, 30, 2); }), kNotValid},
      {"masks on 24 bits", With(Small24(), [](Bytes& b) { PutLe32(b, 30, 3); }), kNotValid},
  };
  for (const BadFile& c : cases) {
    Picture picture;
    picture.fill(kSentinel);
    std::string error;
    EXPECT_FALSE(LoadBmpBytes(c.bytes, picture, error)) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
    // Compares the whole picture, so a single pixel written before the error was found fails the
    // case.
    EXPECT_EQ(picture, [] {
      Picture p;
      p.fill(kSentinel);
      return p;
    }()) << c.name;
  }
}

TEST(BadFiles, PathThatIsNotAReadableFileCannotBeOpened) {
  const std::string prefix = ::testing::TempDir() + "duoframe_input_" + std::to_string(getpid());
  const std::string folder = prefix + "_folder";
  const std::string pipe = prefix + "_pipe";
  mkdir(folder.c_str(), 0700);
  // A pipe left by an earlier process with the same id would make mkfifo fail.
  unlink(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);  // opening must not wait for a writer
  // A missing file, a folder and a pipe must give the same message, although the last two exist
  // and have permissions that let their owner open them.
  for (const std::string& path : {::testing::TempDir() + "no such file.bmp", folder, pipe}) {
    Picture picture;
    picture.fill(kSentinel);
    std::string error;
    EXPECT_FALSE(LoadBmpFile(path, picture, error));
    EXPECT_EQ(error, "Cannot open file " + path);
    // One pixel is enough to notice a picture that was cleared before the file was opened.
    EXPECT_EQ(picture[0], kSentinel);
  }
  rmdir(folder.c_str());
  unlink(pipe.c_str());
}

// Headers that claim enormous pictures over a few bytes of data load what is
// there (white elsewhere) without reading or allocating for the claim.
TEST(HostileHeaders, ClaimsBeyondTheDataLoadWhatIsThere) {
  // A negative height means rows stored from the top. INT32_MIN is among the heights because its
  // positive counterpart does not fit in 32 bits.
  struct Claim {
    std::int32_t width;
    std::int32_t height;
    int bits;
    std::uint32_t compression;
  } const claims[] = {
      {100000, 100000, 24, 0},         {0x7FFFFFFF, 1, 32, 0},         {1, INT32_MIN, 24, 0},
      {0x7FFFFFFF, INT32_MIN, 1, 0},   {0x7FFFFFFF, 0x7FFFFFFF, 8, 1}, {100000, -100000, 4, 2},
      {0x7FFFFFFF, 0x7FFFFFFF, 16, 3},
  };
  for (const Claim& c : claims) {
    // The file is first written as a valid 1x1 picture with a full table or masks; the claimed
    // size is patched in afterwards, so the writer does not have to produce the claimed pixels.
    BmpFormat format{.width = 1, .height = 1, .bits = c.bits, .compression = c.compression};
    if (c.bits <= 8) format.palette = std::vector<PixelWord>(1u << c.bits, 0x00102030);
    if (c.compression == 3) format.masks = {0xF800, 0x07E0, 0x001F};
    Bytes file = BmpFor(format, {0});
    // A run-length stream of long runs and big moves.
    if (c.compression == 1 || c.compression == 2) {
      // Each round is a run of 255 pixels followed by a move of 255 right and 255 rows on, so
      // positions grow fast in both directions.
      for (int i = 0; i < 64; ++i) file.insert(file.end(), {255, 1, 0, 2, 255, 255});
    }
    // The cast keeps the two's complement bits: a height of -100000 is stored as 0xFFFE7960.
    PutLe32(file, 18, static_cast<std::uint32_t>(c.width));
    PutLe32(file, 22, static_cast<std::uint32_t>(c.height));
    Picture picture;
    std::string error;
    EXPECT_TRUE(LoadBmpBytes(file, picture, error)) << c.width << "x" << c.height << " " << error;
  }
}

}  // namespace
}  // namespace duoframe
