// Decoding: every encoding the reader accepts, at sizes smaller than, equal
// to and larger than the 320x200 window, in both row orders, compared pixel
// by pixel; then the decisions about pixels a file does not supply.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "duoframe/bmp_reader.h"

namespace duoframe {
namespace {

using test::BmpFile;
using test::BmpFor;
using test::BmpFormat;
using test::Bytes;

// The colour expected wherever a file supplies no pixel. Pixels that are supplied but have no
// colour table entry are black instead.
constexpr PixelWord kWhite = 0xFFFFFF;

// Green falls by one per entry, so up to 256 entries are all different and a wrong index is
// noticed. No entry is white: only entry 0 has full green, and its red is 5.
std::vector<PixelWord> Palette(int n) {
  std::vector<PixelWord> p;
  for (int i = 0; i < n; ++i) p.push_back(MakePixel(i * 37 + 5, 255 - i, i * 11 + 3));
  return p;
}

// Scales 0..max to 0..255, rounded to nearest by adding half of max before dividing. For 5 bits,
// 16 gives (16 * 255 + 15) / 31 = 132. The maximum must not be 0.
std::uint32_t Widen(std::uint32_t v, std::uint32_t max) {
  return (v * 255 + max / 2) / max;
}

// One way of storing pixels. An empty table marks direct colour in the helpers below, and the
// masks count only with compression 3. A colorsUsed of 0 leaves the count unstated, which stands
// for the full table of that bit depth.
struct Encoding {
  const char* name;
  int headerSize;
  int bits;
  std::uint32_t compression;
  int paletteSize;  // entries written; 0 for none
  std::uint32_t colorsUsed;
  std::array<std::uint32_t, 3> masks;
};

// Header sizes 12, 40, 108 and 124 are the core, info, V4 and V5 headers. Masks32 puts the
// channels in an unusual order and Masks32InV5 gives them 10 bits each, so a reader that assumes
// 8-bit channels in fixed places fails. The names become part of test names, which allow only
// letters, digits and underscores here.
const Encoding kEncodings[] = {
    {"Palette1", 40, 1, 0, 2, 0, {}},
    {"Palette4", 40, 4, 0, 16, 0, {}},
    {"Palette8", 40, 8, 0, 256, 0, {}},
    {"Palette8Short", 40, 8, 0, 200, 200, {}},
    {"Rle8", 40, 8, 1, 256, 0, {}},
    {"Rle4", 40, 4, 2, 16, 0, {}},
    {"Rgb555", 40, 16, 0, 0, 0, {}},
    {"Masks565", 40, 16, 3, 0, 0, {0xF800, 0x07E0, 0x001F}},
    {"Masks565InV4", 108, 16, 3, 0, 0, {0xF800, 0x07E0, 0x001F}},
    {"Rgb24", 40, 24, 0, 0, 0, {}},
    {"Rgb24InV5", 124, 24, 0, 0, 0, {}},
    {"Rgb32", 40, 32, 0, 0, 0, {}},
    {"Masks32", 40, 32, 3, 0, 0, {0x0000FF00, 0x00FF0000, 0xFF000000}},
    {"Masks32InV5", 124, 32, 3, 0, 0, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    {"Core1", 12, 1, 0, 2, 0, {}},
    {"Core8", 12, 8, 0, 256, 0, {}},
    {"Core24", 12, 24, 0, 0, 0, {}},
};

struct Size {
  int width;
  int height;
};
// Besides the exact window, 333x7 is wider but shorter than it and 9x203 narrower but taller, so
// each direction is clipped on its own. Odd widths also make rows need padding to 4 bytes.
const Size kSizes[] = {{320, 200}, {640, 480}, {100, 50}, {1, 1}, {333, 7}, {9, 203}};

struct Case {
  Encoding encoding;
  Size size;
  bool topDown;
};

// GoogleTest needs a distinct name for each parameter; encoding, size and row order together give
// one, such as Rle8_333x7_BottomUp.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  return std::string(c.encoding.name) + "_" + std::to_string(c.size.width) + "x" +
         std::to_string(c.size.height) + (c.topDown ? "_TopDown" : "_BottomUp");
}

// GoogleTest finds this function by its name and the argument's namespace, and shows its text in
// place of the raw bytes of a Case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.encoding.name << " " << c.size.width << "x" << c.size.height
      << (c.topDown ? " top-down" : " bottom-up");
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Encoding& e : kEncodings) {
    for (const Size& s : kSizes) {
      cases.push_back({e, s, false});
      // The core header stores its height as an unsigned 16-bit number, so it cannot carry the
      // negative height that marks top-down rows. The other encodings, run-length ones included,
      // are tested in both orders.
      if (e.headerSize != 12) cases.push_back({e, s, true});
    }
  }
  return cases;
}

// The height stays positive and the row order goes in a flag of its own, so loops over the rows
// need no sign handling. Palette(0) is empty, which ValueAt and ColorOf take to mean direct
// colour.
BmpFormat SpecOf(const Case& c) {
  BmpFormat format;
  format.width = c.size.width;
  format.height = c.size.height;
  format.topDown = c.topDown;
  format.bits = c.encoding.bits;
  format.compression = c.encoding.compression;
  format.headerSize = c.encoding.headerSize;
  format.palette = Palette(c.encoding.paletteSize);
  format.colorsUsed = c.encoding.colorsUsed;
  format.masks = c.encoding.masks;
  return format;
}

// Stored values: palette pictures mix runs (for the run-length encoders) with
// varied stretches; direct-colour pictures use every bit of the pixel.
std::uint32_t ValueAt(const BmpFormat& format, int x, int y) {
  // The value depends on nothing but the format and the position. Values and Expected both call
  // this function, so the stored file and the expected picture agree without one being derived
  // from the other.
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  if (!format.palette.empty()) {
    const std::uint32_t n = static_cast<std::uint32_t>(format.palette.size());
    // Every third row is noise; in the others the index rises by one after each 1 + y % 5 pixels.
    // Row 4 thus has runs of five: 4 for x 0 to 4, then 5 for x 5 to 9. The remainder keeps every
    // index inside the table, also the one with 200 entries.
    return (y % 3 == 0 ? h : static_cast<std::uint32_t>(x / (1 + y % 5) + y)) % n;
  }
  // With plain 5-5-5 pixels this also sets bit 15, which belongs to no channel, so the reader must
  // ignore it.
  if (format.bits == 16) return h & 0xFFFF;
  if (format.bits == 24) return h & 0xFFFFFF;
  return h;
}

// Works out the expected colour apart from the reader. In plain 32-bit pixels the top byte holds
// noise from ValueAt and is dropped here, so a reader that lets it through fails.
PixelWord ColorOf(const BmpFormat& format, std::uint32_t v) {
  if (!format.palette.empty()) return format.palette[v];
  if (format.bits == 24 || (format.bits == 32 && format.compression == 0)) return v & 0xFFFFFF;
  std::array<std::uint32_t, 3> masks = format.masks;
  if (format.compression == 0) masks = {0x7C00, 0x03E0, 0x001F};
  std::uint32_t c[3];
  for (int i = 0; i < 3; ++i) {
    // Counting the zero bits below a mask gives the shift that brings its channel down to bit 0:
    // 0x07E0 gives 5, and the mask itself becomes the maximum, 63. The count is undefined for a
    // mask of 0, so each mask used here must have a bit set.
    const int shift = __builtin_ctz(masks[i]);
    c[i] = Widen((v & masks[i]) >> shift, masks[i] >> shift);
  }
  return MakePixel(c[0], c[1], c[2]);
}

// Lists the pixels from the top row down whatever the row order of the file; placing them in
// stored order is the writer's part.
std::vector<std::uint32_t> Values(const BmpFormat& format) {
  std::vector<std::uint32_t> values;
  for (int y = 0; y < format.height; ++y) {
    for (int x = 0; x < format.width; ++x) values.push_back(ValueAt(format, x, y));
  }
  return values;
}

// The file's pixels at the top-left, white elsewhere.
Picture Expected(const BmpFormat& format) {
  Picture p;
  p.fill(kWhite);
  // Both limits are needed: a 9x203 picture fills 200 rows of 9 pixels, and the 311 to their right
  // stay white.
  for (int y = 0; y < std::min(format.height, kPictureHeight); ++y) {
    for (int x = 0; x < std::min(format.width, kPictureWidth); ++x) {
      p[y * kPictureWidth + x] = ColorOf(format, ValueAt(format, x, y));
    }
  }
  return p;
}

// Reports the first differing pixel rather than 64,000 lines.
::testing::AssertionResult SamePicture(const Picture& expected, const Picture& actual) {
  for (int i = 0; i < kPixelCount; ++i) {
    if (expected[i] != actual[i]) {
      return ::testing::AssertionFailure()
             << "pixel (" << i % kPictureWidth << ", " << i / kPictureWidth << ") is " << std::hex
             << actual[i] << ", expected " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// The picture starts in a colour that is neither white nor black, so a pixel the reader leaves
// unwritten is not mistaken for one it cleared. The check is an EXPECT because GoogleTest's ASSERT
// macros cannot be used in a function that returns a value.
Picture LoadBytes(const Bytes& bytes) {
  Picture p;
  p.fill(0x123456);
  std::string error;
  EXPECT_TRUE(LoadBmpBytes(bytes, p, error)) << error;
  return p;
}

// Tests may run in parallel processes: each file name is the process's own.
std::string WriteTempFile(const std::string& name, const Bytes& bytes) {
  const std::string path =
      ::testing::TempDir() + "duoframe_input_" + std::to_string(getpid()) + "_" + name;
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before its path is handed back.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The fixture for the parameterized test. The plain tests further down that share its name do not
// use it and have no parameter.
class Decoding : public ::testing::TestWithParam<Case> {};

TEST_P(Decoding, YieldsTheTopLeftPixelsAndWhiteElsewhere) {
  const BmpFormat format = SpecOf(GetParam());
  // The writer encodes the values while Expected computes the colours directly, so the file is
  // checked against a picture that did not pass through the encoding.
  const Bytes file = BmpFor(format, Values(format));
  const Picture expected = Expected(format);
  EXPECT_TRUE(SamePicture(expected, LoadBytes(file)));

  // The file reader seeks to the rows it needs; it must agree with the bytes.
  const std::string path = WriteTempFile("decoding.bmp", file);
  Picture from_file;
  std::string error;
  ASSERT_TRUE(LoadBmpFile(path, from_file, error)) << error;
  EXPECT_TRUE(SamePicture(expected, from_file));
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(EncodingsAndSizes, Decoding, ::testing::ValuesIn(AllCases()), CaseName);

// Shifting alone would make a 5-bit maximum 31 << 3 = 248, not 255. The middle values fix the
// rounding: 6-bit 32 gives (32 * 255 + 31) / 63 = 130 and 4-bit 8 gives (8 * 255 + 7) / 15 = 136.
// A mask of 0 has a maximum of 0, and its channel must come out as 0 instead of being divided by
// it.
TEST(Decoding, SixteenBitChannelsWidenSoTheirMaximumIs255) {
  struct {
    std::uint32_t compression;
    std::array<std::uint32_t, 3> masks;
    std::uint32_t pixel;
    PixelWord expected;
  } const cases[] = {
      {0, {}, 0x7FFF, 0xFFFFFF},  // 5-5-5 maxima
      {0, {}, 0x0000, 0x000000},
      {0, {}, 16u << 10 | 1u << 5 | 30u, MakePixel(132, 8, 247)},     // 5-bit 16, 1, 30
      {3, {0xF800, 0x07E0, 0x001F}, 0xFFFF, 0xFFFFFF},                // 5-6-5 maxima
      {3, {0xF800, 0x07E0, 0x001F}, 32u << 5, MakePixel(0, 130, 0)},  // 6-bit 32
      {3, {0x0F00, 0x00F0, 0x000F}, 0x0F80, MakePixel(255, 136, 0)},  // 4-bit channels
      {3, {0x0000, 0x00F0, 0x000F}, 0x00FF, MakePixel(0, 255, 255)},  // no red bits at all
  };
  for (const auto& c : cases) {
    BmpFormat format{.width = 1, .height = 1, .bits = 16, .compression = c.compression};
    format.masks = c.masks;
    EXPECT_EQ(LoadBytes(BmpFor(format, {c.pixel}))[0], c.expected) << std::hex << c.pixel;
  }
}

// Index 2 has no entry in a table of two. The file does supply that pixel, so it is black, not the
// white of a missing one.
TEST(Decoding, IndexPastAShortColorTableIsBlack) {
  BmpFormat format{.width = 3, .height = 1, .bits = 8, .palette = Palette(2), .colorsUsed = 2};
  const Picture p = LoadBytes(BmpFor(format, {0, 1, 2}));
  EXPECT_EQ(p[0], format.palette[0]);
  EXPECT_EQ(p[1], format.palette[1]);
  EXPECT_EQ(p[2], 0u);
}

// Four bits index 16 entries, so the count of 70000 is held to 16. Index 15 shows that the table
// was read to its last entry.
TEST(Decoding, ColorCountAboveTheTableSizeReadsTheFullTable) {
  BmpFormat format{.width = 2, .height = 1, .bits = 4, .palette = Palette(16), .colorsUsed = 70000};
  const Picture p = LoadBytes(BmpFor(format, {15, 3}));
  EXPECT_EQ(p[0], format.palette[15]);
  EXPECT_EQ(p[1], format.palette[3]);
}

// Four entries of 4 bytes end at byte 14 + 40 + 16 = 70, and the pixels are read from there once
// the offset of 0 is disregarded.
TEST(Decoding, DataOffsetPointingIntoTheHeadersMeansDataAfterTheTable) {
  BmpFormat format{.width = 2, .height = 1, .bits = 8, .palette = Palette(4), .colorsUsed = 4};
  Bytes file = BmpFor(format, {3, 1});
  test::PutLe32(file, 10, 0);
  const Picture p = LoadBytes(file);
  EXPECT_EQ(p[0], format.palette[3]);
  EXPECT_EQ(p[1], format.palette[1]);
}

TEST(Decoding, DataOffsetHonouredWhenTheDataStartsLater) {
  BmpFormat format{.width = 2, .height = 1, .bits = 24};
  // The first four bytes are filler that the offset of 58 skips. Each pixel is stored blue, green,
  // red, so 3, 2, 1 reads as 0x010203, and two zero bytes pad the 6-byte row to 8.
  Bytes data = {0xEE, 0xEE, 0xEE, 0xEE, 3, 2, 1, 6, 5, 4, 0, 0};
  Bytes file = BmpFile(format, data);
  test::PutLe32(file, 10, 14 + 40 + 4);
  const Picture p = LoadBytes(file);
  EXPECT_EQ(p[0], 0x010203u);
  EXPECT_EQ(p[1], 0x040506u);
}

// A colour table shorter than the header implies, with the file header's
// data offset right after it: the pixels start at that offset, not after the
// full table (which would move the picture 12 to 16 pixels left).
TEST(Decoding, ShortColorTableWithTheRightDataOffset) {
  struct Case {
    const char* name;
    int headerSize;
    std::uint32_t colorsUsed;
  };
  const Case cases[] = {{"core header, no colour count", 12, 0},
                        {"info header claiming 256 colours", 40, 256},
                        {"info header, no colour count", 40, 0}};
  for (const Case& c : cases) {
    BmpFormat format{.width = 40,
                     .height = 24,
                     .bits = 8,
                     .headerSize = c.headerSize,
                     .palette = Palette(16),
                     .colorsUsed = c.colorsUsed};
    std::vector<std::uint32_t> values;
    // As 7 and 16 share no factor, 16 consecutive pixels use all 16 entries and neighbours differ,
    // so a small shift of the picture is noticed.
    for (int i = 0; i < format.width * format.height; ++i) values.push_back(i * 7 % 16);
    const Picture p = LoadBytes(BmpFor(format, values));
    for (int y = 0; y < format.height; ++y) {
      for (int x = 0; x < format.width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * format.width + x;
        // Stops at the first wrong pixel, since a misplaced start would report nearly all 960.
        ASSERT_EQ(p[static_cast<std::size_t>(y) * kPictureWidth + x], format.palette[values[i]])
            << c.name << " at " << x << "," << y;
      }
    }
  }
}

// A file of no bytes is a white picture, although one of a single byte is a read error. A width or
// height of 0 is likewise accepted by this reader.
TEST(Decoding, EmptyFileAndEmptyPicturesLoadAllWhite) {
  Picture white;
  white.fill(kWhite);
  EXPECT_TRUE(SamePicture(white, LoadBytes({})));
  EXPECT_TRUE(SamePicture(white, LoadBytes(BmpFor({.width = 0, .height = 5}, {}))));
  EXPECT_TRUE(SamePicture(white, LoadBytes(BmpFor({.width = 5, .height = 0}, {}))));

  const std::string path = WriteTempFile("empty.bmp", {});
  Picture p;
  std::string error;
  ASSERT_TRUE(LoadBmpFile(path, p, error)) << error;
  EXPECT_TRUE(SamePicture(white, p));
  std::remove(path.c_str());
}

// A sparse file of 6 GB: the reader seeks to the few rows it needs, here the
// top row, stored last, at an offset beyond 32 bits.
TEST(LargeFiles, OnlyTheRowsInTheWindowAreRead) {
  const int width = 100000;
  const int height = 20000;
  const Bytes header = BmpFile({.width = width, .height = height, .bits = 24}, {});
  const std::string path = WriteTempFile("sparse.bmp", header);
  // A row of 300000 bytes is already a multiple of 4, so there is no padding. The type matters:
  // the top row starts at 54 + 300000 * 19999 = 5999700054, beyond 32 bits.
  const off_t stride = width * 3;
  const off_t topRow = static_cast<off_t>(header.size()) + stride * (height - 1);
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::uint8_t bgr[] = {0x30, 0x20, 0x10};
  // Extending the file leaves a hole that reads as zeros and takes hardly any disk space. Three
  // bytes at the start of the last stored row then colour the top-left pixel.
  const bool made = ftruncate(fd, topRow + stride) == 0 && pwrite(fd, bgr, 3, topRow) == 3;
  close(fd);
  if (!made) {
    std::remove(path.c_str());
    GTEST_SKIP() << "no room for a sparse file";
  }
  Picture p;
  std::string error;
  ASSERT_TRUE(LoadBmpFile(path, p, error)) << error;
  EXPECT_EQ(p[0], 0x102030u);
  // Zeros from the hole are pixels the file supplies, so they are black; white here would mean
  // that the reader took them for missing.
  EXPECT_EQ(p[1], 0u);
  EXPECT_EQ(p[kPixelCount - 1], 0u);
  std::remove(path.c_str());
}

// Uncompressed data shorter than the header announces: whole pixels that are
// there are kept, the rest is white, in either row order.
TEST(ShortData, MissingPixelsAreWhite) {
  for (bool topDown : {false, true}) {
    BmpFormat format{.width = 10, .height = 4, .topDown = topDown, .bits = 24};
    std::vector<std::uint32_t> values(40);
    // Each pixel gets a grey of its own, from 0x010101 to 0x282828, so a row read from the wrong
    // place differs and none looks like the white of a missing pixel.
    for (int i = 0; i < 40; ++i) values[i] = 0x010101u * static_cast<std::uint32_t>(i + 1);
    Bytes file = BmpFor(format, values);
    // Three stored rows (32 bytes each) and 2 2/3 pixels of the fourth.
    file.resize(file.size() - 32 + 8);
    const Picture p = LoadBytes(file);
    const int cutRow = topDown ? 3 : 0;  // the row stored last
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool there = y != cutRow || x < 2;
        EXPECT_EQ(p[y * kPictureWidth + x], there ? values[y * 10 + x] : kWhite)
            << x << "," << y << (topDown ? " top-down" : " bottom-up");
      }
    }
  }
}

// The offset lies so near the 32-bit limit that adding the 16 bytes of pixel data to it in 32 bits
// would wrap round to 0. The data counts as missing and the load still succeeds.
TEST(ShortData, DataOffsetPastTheEndGivesWhite) {
  BmpFormat format{.width = 4, .height = 4, .bits = 8, .palette = Palette(256)};
  Bytes file = BmpFor(format, std::vector<std::uint32_t>(16, 1));
  test::PutLe32(file, 10, 0xFFFFFFF0);
  EXPECT_EQ(LoadBytes(file)[0], kWhite);
}

// Hand-made run-length streams: a picture of 6x3 (or as given), palette of 16.
Picture LoadRle(int bits, int width, int height, const Bytes& stream) {
  // A negative height asks for a top-down picture and is turned into a positive height with the
  // flag. The stream goes into the file as it stands, without the writer's encoder, so that it can
  // be cut short or break the rules.
  BmpFormat format{.width = width,
                   .height = height,
                   .bits = bits,
                   .compression = bits == 8 ? 1u : 2u,
                   .palette = Palette(bits == 8 ? 256 : 16)};
  if (height < 0) {
    format.height = -height;
    format.topDown = true;
  }
  return LoadBytes(BmpFile(format, stream));
}

struct RleCase {
  const char* name;
  int bits;
  Bytes stream;
  // Rows of the 6x3 picture from the top; '.' is white, a hex digit an index.
  std::array<const char*, 3> rows;
};

TEST(RunLength, StreamsPaintWhatTheyCoverAndLeaveTheRestWhite) {
  // A count and a value make a run; after a 0 comes 0 for end of row, 1 for end of picture, 2 for
  // a move right and up, or 3 and more for a literal of that many pixels, padded to an even number
  // of bytes. Streams start on the bottom row. In "move skips pixels" the first run leaves x at 1,
  // the move of 2 and 1 leads to x 3 one row up, and index 3 is painted there.
  const RleCase cases[] = {
      {"runs and end of row", 8, {2, 1, 0, 0, 3, 2, 0, 1}, {"......", "222...", "11...."}},
      {"move skips pixels", 8, {1, 1, 0, 2, 2, 1, 1, 3, 0, 1}, {"......", "...3..", "1....."}},
      {"run past the row end is cut off",
       8,
       {9, 4, 0, 0, 1, 5, 0, 1},
       {"......", "5.....", "444444"}},
      {"literal with padding", 8, {0, 3, 7, 8, 9, 0, 0, 1}, {"......", "......", "789..."}},
      {"stream ends inside a literal",
       8,
       {1, 2, 0, 0, 0, 5, 10, 11},
       {"......", "ab....", "2....."}},
      {"stream ends without an end code", 8, {2, 6, 0, 0, 2, 7}, {"......", "77....", "66...."}},
      {"nothing after the end of picture", 8, {1, 1, 0, 1, 1, 2}, {"......", "......", "1....."}},
      {"move past the top ends the picture",
       8,
       {1, 1, 0, 2, 0, 9, 1, 2},
       {"......", "......", "1....."}},
      {"four-bit runs alternate",
       4,
       {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1},
       {"......", "345...", "12121."}},
      {"four-bit odd literal",
       4,
       {0, 5, 0x9A, 0xBC, 0xD0, 0, 0, 1},
       {"......", "......", "9abcd."}},
  };
  for (const RleCase& c : cases) {
    const Picture p = LoadRle(c.bits, 6, 3, c.stream);
    const auto palette = Palette(c.bits == 8 ? 256 : 16);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 6; ++x) {
        const char ch = c.rows[y][x];
        // The digit is read as hexadecimal, so 'a' stands for index 10, the value that the literal
        // cases store as 10 or as the half byte A.
        const PixelWord want =
            ch == '.' ? kWhite : palette[std::stoi(std::string(1, ch), nullptr, 16)];
        EXPECT_EQ(p[y * kPictureWidth + x], want) << c.name << " at " << x << "," << y;
      }
    }
  }
}

// The first stored row lands in row 0. Read as bottom-up, the same stream would swap the two
// colours.
TEST(RunLength, TopDownStreamStartsAtTheTopRow) {
  const Picture p = LoadRle(8, 2, -2, {2, 1, 0, 0, 2, 2, 0, 1});
  const auto palette = Palette(256);
  EXPECT_EQ(p[0], palette[1]);
  EXPECT_EQ(p[kPictureWidth], palette[2]);
}

// A bottom-up stream stores its top row last: the reader has to get there.
TEST(RunLength, TallBottomUpStreamIsDecodedThrough) {
  Bytes stream;
  // Each pair ends an empty row. Most of these rows lie below the 200 that are kept, yet all 999
  // must be counted to reach the top one. There the run of 4 covers x 3 to 6, and its white
  // neighbours at 2 and 7 show that it is neither shifted nor longer.
  for (int i = 0; i < 999; ++i) stream.insert(stream.end(), {0, 0});
  stream.insert(stream.end(), {0, 2, 3, 0, 4, 7, 0, 1});  // move 3 right on the top row
  const Picture p = LoadRle(8, 400, 1000, stream);
  const auto palette = Palette(256);
  EXPECT_EQ(p[2], kWhite);
  EXPECT_EQ(p[3], palette[7]);
  EXPECT_EQ(p[6], palette[7]);
  EXPECT_EQ(p[7], kWhite);
}

}  // namespace
}  // namespace duoframe
