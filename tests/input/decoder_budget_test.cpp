// Files that claim costly pictures are refused from their headers, before
// any decoding, with a reason naming the size and the limit; a large
// interlaced PNG is read pass by pass; damaged BMP files load with a
// warning; streams are read whole, in memory or beyond it.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "bmp_writer.h"
#include "duoframe/byte_source.h"
#include "duoframe/picture_reader.h"
#include "picture_writer.h"

#include <zlib.h>

namespace duoframe {
namespace {

test::TestPicture Grey(int width, int height) {
  return test::RgbPicture(width, height, std::vector<std::uint32_t>(width * height, 0x808080));
}

void PutBe32(test::Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::size_t Find(const test::Bytes& bytes, std::initializer_list<std::uint8_t> what) {
  return static_cast<std::size_t>(
      std::search(bytes.begin(), bytes.end(), what.begin(), what.end()) - bytes.begin());
}

void PutPngChunk(test::Bytes& png, const char* kind, const test::Bytes& data) {
  const std::size_t at = png.size();
  png.resize(at + 4);
  PutBe32(png, at, static_cast<std::uint32_t>(data.size()));
  png.insert(png.end(), kind, kind + 4);
  png.insert(png.end(), data.begin(), data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(kind), 4);
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  png.resize(png.size() + 4);
  PutBe32(png, png.size() - 4, static_cast<std::uint32_t>(crc));
}

// The signature and header of a PNG file, RGB of 8 bits unless said.
test::Bytes PngHeader(std::uint32_t width, std::uint32_t height, bool interlaced,
                      std::uint8_t bits = 8, std::uint8_t colorType = 2) {
  test::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  test::Bytes header(13);
  PutBe32(header, 0, width);
  PutBe32(header, 4, height);
  header[8] = bits;
  header[9] = colorType;
  header[12] = interlaced ? 1 : 0;
  PutPngChunk(png, "IHDR", header);
  return png;
}

// A PNG whose colour profile chunk is said to be 20 MB.
test::Bytes PngWithLargeProfile() {
  test::Bytes png = PngHeader(8, 8, false);
  const std::size_t at = png.size();
  png.resize(at + 4);
  PutBe32(png, at, 20 << 20);
  for (char c : std::string("iCCPsRGB")) png.push_back(static_cast<std::uint8_t>(c));
  png.resize(png.size() + 64);
  return png;
}

// An 8 x 8 PNG whose text chunks (zTXt, iTXt, zTXt, ...) each unpack to
// 6 MB of zeros.
test::Bytes PngWithCompressedText(int chunks) {
  const test::Bytes picture = test::EncodeTestPicture(Grey(8, 8), ".png");
  test::Bytes png(picture.begin(), picture.begin() + 33);  // the signature and IHDR
  std::vector<std::uint8_t> zeros(6 << 20);
  uLongf size = compressBound(static_cast<uLong>(zeros.size()));
  test::Bytes packed(size);
  EXPECT_EQ(compress2(packed.data(), &size, zeros.data(), static_cast<uLong>(zeros.size()), 9), Z_OK);
  packed.resize(size);
  for (int i = 0; i < chunks; ++i) {
    const bool international = i % 2 == 1;
    test::Bytes text = international ? test::Bytes{'C', 0, 1, 0, 'e', 'n', 0, 0}
                                     : test::Bytes{'C', 0, 0};
    text.insert(text.end(), packed.begin(), packed.end());
    PutPngChunk(png, international ? "iTXt" : "zTXt", text);
  }
  png.insert(png.end(), picture.begin() + 33, picture.end());
  return png;
}

// The seven passes of an interlaced PNG: first column and row, and steps.
constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// An interlaced RGB PNG of width x height, blue where x + y is even and red
// elsewhere, the pixel data sent in the seven passes.
test::Bytes InterlacedCheckerboard(int width, int height) {
  test::Bytes raw;
  raw.reserve(static_cast<std::size_t>(width) * height * 3 + 7 * height);
  for (const auto& [x0, y0, dx, dy] : kPasses) {
    if (x0 >= width) continue;
    for (int y = y0; y < height; y += dy) {
      raw.push_back(0);
      for (int x = x0; x < width; x += dx)
        raw.insert(raw.end(), {static_cast<std::uint8_t>((x + y) % 2 ? 255 : 0), 0,
                               static_cast<std::uint8_t>((x + y) % 2 ? 0 : 255)});
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  test::Bytes data(size);
  EXPECT_EQ(compress2(data.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 1), Z_OK);
  data.resize(size);
  test::Bytes png = PngHeader(width, height, true);
  PutPngChunk(png, "IDAT", data);
  PutPngChunk(png, "IEND", {});
  return png;
}

// A PNG of width x height (16-bit RGBA, Adam7-interlaced, or 8-bit RGB),
// every sample 0, made with little work: its data, all zero bytes (a filter
// byte and the samples of each row), is one flushed deflate block of zeros
// over and over.
test::Bytes ZeroPng(std::uint32_t width, std::uint32_t height, bool interlacedRgba16) {
  std::uint64_t zeros = 0;
  if (!interlacedRgba16) {
    zeros = height * (1 + std::uint64_t{width} * 3);
  } else {
    for (const auto& [x0, y0, dx, dy] : kPasses)
      if (x0 < static_cast<int>(width) && y0 < static_cast<int>(height))
        zeros += (height - y0 + dy - 1) / dy * (1 + std::uint64_t{(width - x0 + dx - 1) / dx} * 8);
  }
  const auto deflated = [](std::size_t count, int flush) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<std::uint8_t> in(count), out(deflateBound(&z, count) + 64);
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(count);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
  };
  const std::size_t block = 16 << 20;
  const std::vector<std::uint8_t> full = deflated(block, Z_FULL_FLUSH);
  test::Bytes data = {0x78, 0xDA};
  std::uint64_t left = zeros;
  for (; left > block; left -= block) data.insert(data.end(), full.begin(), full.end());
  const std::vector<std::uint8_t> last = deflated(left, Z_FINISH);
  data.insert(data.end(), last.begin(), last.end());
  const std::uint32_t adler = static_cast<std::uint32_t>(zeros % 65521) << 16 | 1;
  data.resize(data.size() + 4);
  PutBe32(data, data.size() - 4, adler);
  test::Bytes png = interlacedRgba16 ? PngHeader(width, height, true, 16, 6)  // RGBA
                                     : PngHeader(width, height, false);
  PutPngChunk(png, "IDAT", data);
  PutPngChunk(png, "IEND", {});
  return png;
}

// A GIF with a 320 x 200 screen and one frame of 14000 x 14000.
test::Bytes GifFrameOutsideItsScreen() {
  return {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xC8, 0x00, 0x80, 0, 0, 0, 0, 0, 255, 255,
          255, 0x2C, 0, 0, 0, 0, 0xB0, 0x36, 0xB0, 0x36, 0, 2, 2, 0x44, 1, 0, 0x3B};
}

// A GIF of 8000 x 8000, its screen and one frame.
test::Bytes Gif8000x8000() {
  return {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x1F, 0x40, 0x1F, 0x80, 0, 0, 0, 0, 0, 255, 255,
          255, 0x2C, 0, 0, 0, 0, 0x40, 0x1F, 0x40, 0x1F, 0, 2, 2, 0x44, 1, 0, 0x3B};
}

// A TIFF file whose first page names itself as the next: pages without end.
test::Bytes TiffOfEndlessPages() {
  test::Bytes tiff = test::EncodeTestPicture(Grey(8, 8), ".tif");
  EXPECT_EQ(tiff[0], 'I');
  const std::uint32_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | tiff[7] << 24;
  const std::uint32_t entries = tiff[ifd] | tiff[ifd + 1] << 8;
  test::PutLe32(tiff, ifd + 2 + entries * 12, ifd);
  return tiff;
}

// The same with 100,000 strips claimed.
test::Bytes TiffOfManyStrips() {
  test::Bytes tiff = test::EncodeTestPicture(Grey(8, 8), ".tif");
  const std::uint32_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | tiff[7] << 24;
  const std::uint32_t entries = tiff[ifd] | tiff[ifd + 1] << 8;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = ifd + 2 + i * 12;
    if ((tiff[entry] | tiff[entry + 1] << 8) == 273) test::PutLe32(tiff, entry + 4, 100000);
  }
  return tiff;
}

// A WebP whose colour profile is said to be 20 MB.
test::Bytes WebpWithLargeProfile() {
  test::Bytes webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X',
                      10, 0, 0, 0, 0x20, 0, 0, 0, 7, 0, 0, 7, 0, 0, 'I', 'C', 'C', 'P'};
  const std::uint32_t size = 20 << 20;
  for (int i = 0; i < 4; ++i) webp.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  webp.resize(webp.size() + 64);
  return webp;
}

// A progressive JPEG with its scans repeated until there are over 1000.
test::Bytes JpegOfManyScans() {
  const test::Bytes jpeg = test::EncodeTestPicture(Grey(64, 48), ".jpg[interlace]");
  const std::size_t firstScan = Find(jpeg, {0xFF, 0xDA});
  const test::Bytes scans(jpeg.begin() + static_cast<std::ptrdiff_t>(firstScan), jpeg.end() - 2);
  test::Bytes many(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(firstScan));
  for (int i = 0; i < 1001; ++i) many.insert(many.end(), scans.begin(), scans.end());
  many.insert(many.end(), {0xFF, 0xD9});
  return many;
}

struct Refusal {
  const char* name;
  test::Bytes bytes;
  const char* message;
};

TEST(DecoderBudget, CostlyFilesAreRefusedFromTheirHeadersWithTheSizeAndTheLimit) {
  const std::vector<Refusal> cases = {
      {"PNG profile", PngWithLargeProfile(), "ICC profile of 20 MB, more than the limit of 16 MB"},
      {"PNG text", PngWithCompressedText(3),
       "PNG text chunks (zTXt, iTXt) unpacking to more than 16 MB, the limit"},
      {"wide PNG", ZeroPng(200000, 1000, false),
       "200000x1000 PNG needs 586 MB to decode, more than the limit of 256 MB"},
      {"GIF", Gif8000x8000(), "8000x8000 GIF needs 268 MB to decode, more than the limit of 256 MB"},
      {"GIF frame outside its screen", GifFrameOutsideItsScreen(),
       "GIF of 14000x14000 pixels (a frame outside its 320x200 screen) needs 748 MB to decode, "
       "more than the limit of 256 MB"},
      {"TIFF pages", TiffOfEndlessPages(), "TIFF file of more than 1000 pages, the limit"},
      {"TIFF strips", TiffOfManyStrips(),
       "8x8 TIFF in 100000 strips or tiles, more than the limit of 65536"},
      {"WebP profile", WebpWithLargeProfile(), "ICC profile of 20 MB, more than the limit of 16 MB"},
      {"JPEG scans", JpegOfManyScans(), "64x48 JPEG with more than 1000 scans, the limit for its size"},
  };
  for (const Refusal& refusal : cases) {
    for (const LoadRequest request : {LoadRequest{}, LoadRequest{.corner = true, .whole = false},
                                      LoadRequest{.corner = false, .whole = true}}) {
      SCOPED_TRACE(refusal.name);
      SourcePicture picture;
      std::string error;
      EXPECT_FALSE(LoadSourcePictureBytes(refusal.bytes, request, picture, error));
      EXPECT_EQ(error, std::string("Cannot read picture: ") + refusal.message);
    }
  }
  // Within the limits, the same kinds load.
  for (const char* suffix : {".png[interlace]", ".gif", ".tif", ".jpg[interlace]"}) {
    SourcePicture picture;
    std::string error;
    EXPECT_TRUE(LoadSourcePictureBytes(test::EncodeTestPicture(Grey(64, 48), suffix), {}, picture,
                                       error))
        << suffix << ": " << error;
  }
  SourcePicture picture;
  std::string error;
  EXPECT_TRUE(LoadSourcePictureBytes(PngWithCompressedText(2), {}, picture, error)) << error;
}

// A large interlaced PNG is not put together whole: the scaled framings
// take its first pass (every eighth pixel of every eighth row: all blue
// here), the corner comes from all seven passes.
TEST(DecoderBudget, LargeInterlacedPngIsReadPassByPass) {
  const test::Bytes png = InterlacedCheckerboard(8000, 5000);  // a frame of 120 MB
  SourcePicture picture;
  std::string error;
  ASSERT_TRUE(LoadSourcePictureBytes(png, {}, picture, error)) << error;
  EXPECT_EQ(picture.width, 8000);
  for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {319, 199}, {318, 199}})
    EXPECT_EQ(picture.corner[y * kPictureWidth + x], (x + y) % 2 ? 0xFF0000u : 0x0000FFu);
  ASSERT_FALSE(picture.samples.empty());
  EXPECT_LE(picture.sampleWidth, 8000 / 8);
  for (std::size_t i = 0; i < picture.samples.size(); i += 3)
    ASSERT_EQ(picture.samples[i] + picture.samples[i + 1], 0) << i;
  // Cut short, it fails for every request.
  const test::Bytes cut(png.begin(), png.end() - 40);
  for (const LoadRequest request : {LoadRequest{.corner = true, .whole = false},
                                    LoadRequest{.corner = false, .whole = true}}) {
    EXPECT_FALSE(LoadSourcePictureBytes(cut, request, picture, error));
    EXPECT_TRUE(error.starts_with("Cannot read picture: ")) << error;
  }
}

// Reaching the corner of this one means decoding half of its 1.5 GB of
// data: the corner alone is refused; asked with the whole, it is left white
// with a warning. The whole comes from the first pass, and damage behind it
// is not seen.
TEST(DecoderBudget, InterlacedPngCornerBehindTooMuchDataIsNotRead) {
  const test::Bytes png = ZeroPng(14000, 14000, true);
  SourcePicture picture;
  std::string error;
  EXPECT_FALSE(LoadSourcePictureBytes(png, {.corner = true, .whole = false}, picture, error));
  EXPECT_TRUE(error.starts_with("Cannot read picture: 14000x14000 interlaced PNG: ")) << error;
  EXPECT_NE(error.find(" MB of data to decode, more than the limit of "), std::string::npos);
  const test::Bytes cut(png.begin(), png.begin() + png.size() / 2);
  for (const test::Bytes* bytes : {&png, &cut}) {
    picture = {};
    ASSERT_TRUE(LoadSourcePictureBytes(*bytes, {}, picture, error)) << error;
    EXPECT_NE(picture.warning.find("is left white"), std::string::npos) << picture.warning;
    EXPECT_TRUE(std::ranges::all_of(picture.corner, [](auto p) { return p == MakePixel(255, 255, 255); }));
    ASSERT_FALSE(picture.samples.empty());
    EXPECT_TRUE(std::ranges::all_of(picture.samples, [](auto v) { return v == 0; }));
  }
}

TEST(DecoderBudget, BmpFilesThatEndEarlyLoadWithAWarningOfTheMissingRows) {
  const test::BmpFormat plain{.width = 40, .height = 30, .bits = 24};
  const test::Bytes whole = test::BmpFor(plain, std::vector<std::uint32_t>(40 * 30, 0x123456));
  const std::size_t stride = 120;
  test::Bytes pastTheEnd = whole;
  test::PutLe32(pastTheEnd, 10, 1 << 30);
  const test::BmpFormat rle{.width = 40, .height = 30, .bits = 8, .compression = 1,
                            .palette = {0x000000, 0xFFFFFF}, .colorsUsed = 2};
  test::Bytes rleWithoutEnd = test::BmpFor(rle, std::vector<std::uint32_t>(40 * 30, 1));
  rleWithoutEnd.resize(rleWithoutEnd.size() - 60);  // 15 rows of 4 bytes, and the end
  const struct {
    const char* name;
    test::Bytes bytes;
    const char* warning;
  } cases[] = {
      {"whole", whole, ""},
      {"cut in row 11 of 30", test::Bytes(whole.begin(), whole.end() - 19 * stride - 7),
       "20 of 30 rows missing from the file, left white"},
      {"pixel data past the end", pastTheEnd, "30 of 30 rows missing from the file, left white"},
  };
  for (const auto& c : cases) {
    for (const LoadRequest request : {LoadRequest{}, LoadRequest{.corner = true, .whole = false}}) {
      SCOPED_TRACE(c.name);
      SourcePicture picture;
      std::string error;
      ASSERT_TRUE(LoadSourcePictureBytes(c.bytes, request, picture, error)) << error;
      EXPECT_EQ(picture.warning, c.warning);
    }
  }
  SourcePicture picture;
  std::string error;
  ASSERT_TRUE(LoadSourcePictureBytes(rleWithoutEnd, {}, picture, error)) << error;
  EXPECT_EQ(picture.warning, "15 of 30 rows missing from the file, left white");
}

// Writes `bytes` into a pipe from another thread and reads the pipe as a stream.
bool ReadThroughPipe(const test::Bytes& bytes, std::size_t maxBytes, OpenedInput& input,
                     std::string& error) {
  ::signal(SIGPIPE, SIG_IGN);  // the reader may stop before the writer does
  int ends[2];
  if (pipe(ends) != 0) return false;
  std::thread writer([&] {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t put = write(ends[1], bytes.data() + at, bytes.size() - at);
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    close(ends[1]);
  });
  const bool read = ReadStreamInput(ends[0], "standard input", maxBytes, input, error);
  close(ends[0]);
  writer.join();
  return read;
}

TEST(DecoderBudget, StreamsAreReadWholeInMemoryOrBeyondIt) {
  test::Bytes large(3 << 20);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + i / 4099);
  large[0] = 'B';
  large[1] = 'M';
  for (const std::size_t size : {std::size_t{100}, large.size()}) {
    const test::Bytes bytes(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(size));
    OpenedInput input;
    std::string error;
    ASSERT_TRUE(ReadThroughPipe(bytes, 4 << 20, input, error)) << error;
    ASSERT_EQ(input.source.size, size);
    test::Bytes back(size);
    std::size_t count = 0;
    ASSERT_TRUE(ReadAt(input.source, 0, back, count));
    EXPECT_EQ(count, size);
    EXPECT_TRUE(back == bytes) << size;
  }
  OpenedInput input;
  std::string error;
  EXPECT_FALSE(ReadThroughPipe(large, 2 << 20, input, error));
  EXPECT_EQ(error, "Cannot read standard input: more than the limit of 2 MB");
}

}  // namespace
}  // namespace duoframe
