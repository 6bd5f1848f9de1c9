// The files of one IFLI picture: where each block lands, round trips, and
// files that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "duoframe/ifli_file_formats.h"
#include "duoframe/ifli_files.h"
#include "duoframe/output_files.h"
#include "test_files.h"

namespace duoframe {
namespace {

using test::PatternImage;

// A pattern image with the bytes that no file carries (behind each screen's
// 1,000 bytes, the bitmap's 8,000 and the colour RAM's 1,000) left 0, as the
// engine leaves them.
IfliImageBytes CarriedImage(unsigned seed = 0) {
  // The pattern supplies every byte, and only the bytes outside the padding are copied over. A
  // round trip can then be checked by comparing whole images, since nothing in the padding has to
  // survive a format that has no room for it.
  const IfliImageBytes pattern = PatternImage(seed);
  IfliImageBytes image{};
  for (std::size_t i = 0; i < kIfliImageSize; ++i) {
    if (!IsIfliPadding(static_cast<int>(i))) image[i] = pattern[i];
  }
  return image;
}

// One run of bytes that must be equal in the image and in the file. File offsets count from the
// first byte of the file, load address included: {0x1C00, 0x1C02, 1000} ties image bytes 0x1C00 to
// 0x1FE7 to file bytes 0x1C02 to 0x1FE9.
struct Placement {
  std::size_t imageOffset;
  std::size_t fileOffset;
  std::size_t length;
};

// One row of the table below, and the parameter of every LayoutTest. The round trip and truncation
// tests use only the format; the rest serves the layout test.
struct ExpectedLayout {
  IfliFileFormat format;
  // For Funpaint this is the size before packing, so the encoder may return fewer bytes.
  std::size_t fileSize;
  std::vector<Placement> blocks;  // a sample: first screen, last screen, bitmaps, colour RAM
  std::size_t signatureOffset;
  // Kept as a std::string because a signature may hold zero bytes. The row that starts with 00 3C
  // passes the length 2 explicitly, as a plain literal would end at its first byte.
  std::string signature;
};

// Offsets worked out by hand from the formats' C64 addresses.
const ExpectedLayout kExpected[] = {
    {IfliFileFormat::kRaw, 33'792, {{0, 0, 0x8400}}, 0, ""},
    {IfliFileFormat::kExecutable, 34'561, {{0, 769, 0x8400}}, 2, "\x0b\x08\x90\x06\x9e" "2049"},
    {IfliFileFormat::kGunpaint,
     33'603,
     {{0x0000, 0x0002, 1000},   // frame A screen 0 at $4000
      {0x1C00, 0x1C02, 1000},   // frame A screen 7 at $5C00
      {0x2000, 0x2002, 8000},   // frame A bitmap at $6000
      {0x8000, 0x4002, 1000},   // colour RAM at $8000
      {0x4000, 0x4402, 1000},   // frame B screen 0 at $8400
      {0x5C00, 0x6002, 1000},   // frame B screen 7 at $A000
      {0x6000, 0x6402, 8000}},  // frame B bitmap at $A400
     0x3EA,
     "GUNPAINT (JZ)   "},
    {IfliFileFormat::kFunpaint,
     33'694,
     {{0x0000, 0x0012, 1000},   // $4000
      {0x2000, 0x2012, 8000},   // $6000
      {0x8000, 0x4012, 1000},   // $8000
      {0x4000, 0x43FA, 1000},   // $83E8
      {0x5C00, 0x5FFA, 1000},   // $9FE8
      {0x6000, 0x63FA, 8000}},  // $A3E8
     2,
     "FUNPAINT (MT) "},
    {IfliFileFormat::kPixelPerfect,
     33'602,
     {{0x8000, 0x0002, 1000},   // $3C00
      {0x0000, 0x0402, 1000},   // $4000
      {0x2000, 0x2402, 8000},   // $6000
      {0x4000, 0x4402, 1000},   // $8000
      {0x6000, 0x6402, 8000}},  // $A000
     0,
     std::string("\x00\x3c", 2)},
};

// Holds no state of its own. The three TEST_P bodies run once for each of the five rows of
// kExpected, which makes 15 tests.
class LayoutTest : public ::testing::TestWithParam<ExpectedLayout> {};

// Checks the encoder against offsets worked out separately. A wrong offset used by both encoder
// and decoder would pass the round trip below, but not this test.
TEST_P(LayoutTest, BlocksLandWhereTheFormatPutsThem) {
  const ExpectedLayout& expected = GetParam();
  const IfliImageBytes image = CarriedImage();
  std::vector<std::uint8_t> file = EncodeIfliFile(expected.format, image);
  // Byte 16 tells whether the data is packed and byte 17 is the escape byte. The offsets in the
  // table hold for unpacked data only, so a packed file is expanded first.
  if (expected.format == IfliFileFormat::kFunpaint && file[16] != 0) {  // packed
    // The first 18 bytes are never packed: 2 before the signature, 14 of signature, the flag and
    // the escape byte.
    std::vector<std::uint8_t> unpacked(file.begin(), file.begin() + 18);
    // The size has to be set before unpacking, because the unpacker fills a span of known length,
    // here 33,694 - 18 = 33,676 bytes.
    unpacked.resize(expected.fileSize);
    std::string error;
    ASSERT_TRUE(UnpackFunpaintData(std::span(file).subspan(18), file[17],
                                   std::span(unpacked).subspan(18), error))
        << error;
    file = unpacked;
  }
  // This must stop the test on a mismatch: the comparisons below use fixed offsets and would read
  // past the end of a shorter file.
  ASSERT_EQ(file.size(), expected.fileSize);
  for (const Placement& p : expected.blocks) {
    EXPECT_TRUE(std::equal(image.begin() + static_cast<std::ptrdiff_t>(p.imageOffset),
                           image.begin() + static_cast<std::ptrdiff_t>(p.imageOffset + p.length),
                           file.begin() + static_cast<std::ptrdiff_t>(p.fileOffset)))
        << "image 0x" << std::hex << p.imageOffset << " at file 0x" << p.fileOffset;
  }
  EXPECT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(expected.signatureOffset),
                        file.begin() + static_cast<std::ptrdiff_t>(expected.signatureOffset +
                                                                   expected.signature.size())),
            expected.signature);
  // The backgrounds are black.
  for (const IfliBlock& background : LayoutOf(expected.format).backgrounds)
    for (std::size_t i = 0; i < background.length; ++i)
      EXPECT_EQ(file[background.fileOffset + i], 0);
}

TEST_P(LayoutTest, RoundTripGivesTheSameImage) {
  // A full PatternImage would not do here, because its padding bytes are not carried and the
  // comparison of whole images would fail.
  const IfliImageBytes image = CarriedImage(5);
  IfliImageBytes read{};
  std::string error;
  ASSERT_TRUE(DecodeIfliFile(GetParam().format, EncodeIfliFile(GetParam().format, image), read,
                             error))
      << error;
  EXPECT_TRUE(read == image);
}

TEST_P(LayoutTest, TruncatedOrLengthenedFileIsRefused) {
  const IfliFileFormat format = GetParam().format;
  std::vector<std::uint8_t> file = EncodeIfliFile(format, CarriedImage());
  // The image starts with recognisable content, so that a refused file which still cleared or
  // partly filled it shows up in the last check.
  IfliImageBytes image = PatternImage(9);
  const IfliImageBytes before = image;
  std::string error;
  // The sizes are taken from the encoded file. For a packed Funpaint file the last cut therefore
  // removes the final byte of the packed stream.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, file.size() - 1}) {
    const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(DecodeIfliFile(format, cut, image, error)) << size;
    EXPECT_NE(error.find(std::string(LayoutOf(format).name)), std::string::npos) << error;
  }
  // One byte too many must be refused as well, whether the format has a fixed size or ends with a
  // packed stream.
  file.push_back(0);
  EXPECT_FALSE(DecodeIfliFile(format, file, image, error));
  EXPECT_TRUE(image == before);
}

INSTANTIATE_TEST_SUITE_P(Formats, LayoutTest, ::testing::ValuesIn(kExpected));

// The upper case GUN must match too, and a name that consists only of ".gun" counts as having no
// extension.
TEST(IfliFileFormats, ExtensionsNameTheirFormats) {
  EXPECT_EQ(IfliFileFormatOf("a/pic.GUN"), IfliFileFormat::kGunpaint);
  EXPECT_EQ(IfliFileFormatOf("pic.fp2"), IfliFileFormat::kFunpaint);
  EXPECT_EQ(IfliFileFormatOf("pic.pp"), IfliFileFormat::kPixelPerfect);
  EXPECT_EQ(IfliFileFormatOf("pic.ifli"), IfliFileFormat::kRaw);
  EXPECT_EQ(IfliFileFormatOf("pic.prg"), IfliFileFormat::kExecutable);
  EXPECT_EQ(IfliFileFormatOf("pic.png"), std::nullopt);
  EXPECT_EQ(IfliFileFormatOf(".gun"), std::nullopt);
}

TEST(IfliFileFormats, ForeignFilesAreRefusedByTheirSignature) {
  struct Case {
    IfliFileFormat format;
    // Offset 1 is the high byte of a load address; the other offsets lie in the signature text or
    // in the viewer's code.
    std::size_t offset;  // a byte of the signature changed
    const char* message;
  };
  const Case cases[] = {
      {IfliFileFormat::kExecutable, 12, "not Duoframe's picture viewer"},
      {IfliFileFormat::kGunpaint, 0x3EA, "signature is missing"},
      {IfliFileFormat::kGunpaint, 1, "load address"},
      {IfliFileFormat::kFunpaint, 5, "signature is missing"},
      {IfliFileFormat::kPixelPerfect, 1, "load address"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> file = EncodeIfliFile(c.format, CarriedImage());
    // Flipping one bit always changes the byte and leaves the size right, so the refusal can't
    // come from the size check. Gunpaint's load address $4000, for example, becomes $0000.
    file[c.offset] ^= 0x40;
    IfliImageBytes image{};
    std::string error;
    EXPECT_FALSE(DecodeIfliFile(c.format, file, image, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(FunpaintPacking, PacksWhenSmallerAndReadsBack) {
  IfliImageBytes image{};  // mostly zero: packs well
  image[0x10] = 0x12;
  image[0x2100] = 0xFF;
  const std::vector<std::uint8_t> file = EncodeIfliFile(IfliFileFormat::kFunpaint, image);
  // A run takes three bytes (escape, count, value) and covers at most 256, so 33,676 equal bytes
  // need 132 runs or 396 bytes. The limit leaves ample room for the two odd bytes.
  EXPECT_LT(file.size(), 2000u);
  EXPECT_EQ(file[16], 1);  // packed
  // Reading into a filled image proves that the decoder also writes the zeros, padding included.
  IfliImageBytes read = PatternImage();
  std::string error;
  ASSERT_TRUE(DecodeIfliFile(IfliFileFormat::kFunpaint, file, read, error)) << error;
  EXPECT_TRUE(read == image);
}

TEST(FunpaintPacking, EveryByteValueAndLongRunsSurvive) {
  std::vector<std::uint8_t> data;
  // Each value v comes 1 + v % 5 times, so 4 comes five times and 5 once. As all 256 values occur,
  // no byte is free to be the escape, and the packer must also encode the escape value itself.
  for (int v = 0; v < 256; ++v) data.insert(data.end(), 1 + v % 5, static_cast<std::uint8_t>(v));
  // 700 is more than two full runs of 256, so the packer has to split it.
  data.insert(data.end(), 700, 0x55);
  std::uint8_t escape = 0;
  const std::vector<std::uint8_t> packed = PackFunpaintData(data, escape);
  std::vector<std::uint8_t> unpacked(data.size());
  std::string error;
  ASSERT_TRUE(UnpackFunpaintData(packed, escape, unpacked, error)) << error;
  EXPECT_EQ(unpacked, data);
}

TEST(FunpaintPacking, DamagedStreamsAreRefused) {
  struct Case {
    // Each stream is read with 0xEE as escape and must give exactly 4 bytes. {0xEE, 5, 1} asks for
    // five times the value 1, one too many; {0xEE, 4, 1, 7} is complete after three bytes and
    // leaves the 7 over.
    std::vector<std::uint8_t> packed;
    const char* message;
  };
  const Case cases[] = {
      {{1, 2, 3}, "ends after 3 of 4"},
      {{1, 0xEE, 5}, "ends inside a run"},
      {{0xEE, 5, 1}, "past the end"},
      {{0xEE, 4, 1, 7}, "1 bytes follow"},
      {{0xEE, 0, 1}, "past the end"},  // a count of 0 is 256
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data(4);
    std::string error;
    EXPECT_FALSE(UnpackFunpaintData(c.packed, 0xEE, data, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(IfliFileFormats, ReadingAFileNamesItAndItsProblem) {
  test::ScratchFolder folder;
  const std::string path = (folder.path() / "pic.gun").string();
  IfliImageBytes image{};
  std::string error;
  EXPECT_FALSE(ReadIfliFile(path, image, error));
  EXPECT_EQ(error, "Cannot open file " + path + ": No such file or directory");
  // The two bytes of the load address are right here, so the size is what the message must name.
  test::WriteBytes(path, {0x00, 0x40, 1, 2});
  EXPECT_FALSE(ReadIfliFile(path, image, error));
  EXPECT_EQ(error, "not a Gunpaint file: 4 bytes, not 33,603");
  ASSERT_TRUE(WriteIfliFile(path, IfliFileFormat::kGunpaint, CarriedImage(3), error)) << error;
  ASSERT_TRUE(ReadIfliFile(path, image, error)) << error;
  EXPECT_TRUE(image == CarriedImage(3));
}

}  // namespace
}  // namespace duoframe
