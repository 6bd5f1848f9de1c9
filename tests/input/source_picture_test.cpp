// Pictures of every format through the one reader: what each keeps, and how
// bad files fail.

#include "duoframe/picture_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "bmp_writer.h"
#include "duoframe/bmp_reader.h"
#include "orientation.h"
#include "picture_writer.h"
#include "scratch_folder.h"

namespace duoframe {
namespace {

constexpr PixelWord kWhite = 0x00FFFFFF;

// The largest difference in one channel, not a sum: 0xFF0000 against 0xF90203 differs by 6, 2 and
// 3, which gives 6.
int Distance(PixelWord a, PixelWord b) {
  return std::max({std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)),
                   std::abs(BlueOf(a) - BlueOf(b))});
}

// Four quadrants: red, green / blue, yellow.
std::uint32_t Quadrant(int x, int y, int width, int height) {
  // Halves are rounded down, so at an odd width the right side has the extra column: of 101
  // columns 50 are left and 51 right.
  const bool right = x >= width / 2;
  const bool bottom = y >= height / 2;
  return bottom ? (right ? 0xFFFF00 : 0x0000FF) : (right ? 0x00FF00 : 0xFF0000);
}

test::TestPicture Quadrants(int width, int height) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(Quadrant(x, y, width, height));
  return test::RgbPicture(width, height, pixels);
}

void PutLe(test::Bytes& bytes, std::uint32_t value, int count) {
  // Writes the low `count` bytes, lowest first, and drops the rest: 63 in three bytes is 3F 00 00.
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutChunk(test::Bytes& file, const char* kind, const test::Bytes& data) {
  file.insert(file.end(), kind, kind + 4);
  PutLe(file, static_cast<std::uint32_t>(data.size()), 4);
  file.insert(file.end(), data.begin(), data.end());
  // RIFF chunks start at even offsets. The pad byte is not counted in the size written before the
  // data, so a reader has to step over it by itself.
  if (data.size() % 2 != 0) file.push_back(0);
}

// A WebP file of these chunks.
test::Bytes WebpFile(const test::Bytes& chunks) {
  test::Bytes file = {'R', 'I', 'F', 'F'};
  // The size leaves out "RIFF" and itself but counts the four letters "WEBP", hence the 4.
  PutLe(file, static_cast<std::uint32_t>(chunks.size() + 4), 4);
  file.insert(file.end(), {'W', 'E', 'B', 'P'});
  file.insert(file.end(), chunks.begin(), chunks.end());
  return file;
}

// The lossless frame chunk's data of a WebP file.
test::Bytes LosslessFrame(const test::Bytes& webp) {
  // Starts behind the 12-byte file header and goes from chunk to chunk, adding the pad byte after
  // odd sizes. The highest size byte is widened before its shift because shifting it as an int
  // could reach the sign bit.
  for (std::size_t i = 12; i + 8 <= webp.size();) {
    const std::uint32_t size = webp[i + 4] | webp[i + 5] << 8 | webp[i + 6] << 16 |
                               static_cast<std::uint32_t>(webp[i + 7]) << 24;
    if (std::string(webp.begin() + i, webp.begin() + i + 4) == "VP8L")
      return test::Bytes(webp.begin() + i + 8, webp.begin() + i + 8 + size);
    i += 8 + size + size % 2;
  }
  // Empty when the file has no lossless frame, for instance if the encoder chose a lossy one.
  return {};
}

// A WebP file of one lossless frame `width` x `height`; with an EXIF
// orientation other than 0.
test::Bytes StillWebp(const test::Bytes& frame, int width, int height, int orientation) {
  test::Bytes chunks;
  // Orientation 0 gives the simple form, a lone frame chunk. Metadata needs the extended form,
  // whose header chunk comes first and stores the canvas size less one in 24 bits each.
  if (orientation != 0) {
    test::Bytes header = {0x08, 0, 0, 0};  // EXIF present
    PutLe(header, width - 1, 3);
    PutLe(header, height - 1, 3);
    PutChunk(chunks, "VP8X", header);
    // After the "Exif" prefix comes a little-endian TIFF header, its directory at offset 8 with a
    // single entry. The lines below fill that entry: tag, type (3 is a 16-bit number), count and
    // value, then 0 for no further directory.
    test::Bytes exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
    PutLe(exif, 0x0112, 2);  // orientation, one short
    PutLe(exif, 3, 2);
    PutLe(exif, 1, 4);
    PutLe(exif, static_cast<std::uint32_t>(orientation), 4);
    PutLe(exif, 0, 4);
    PutChunk(chunks, "EXIF", exif);
  }
  PutChunk(chunks, "VP8L", frame);
  return WebpFile(chunks);
}

// An animated WebP of a `width` x `height` canvas whose frames are lossless
// frame data, each placed at its rectangle (left and top even). The
// background colour it names is white; a player may ignore it.
struct AnimationFrame {
  test::Bytes data;
  int left, top, width, height;
};

test::Bytes AnimatedWebp(int width, int height, const std::vector<AnimationFrame>& frames) {
  test::Bytes header = {0x12, 0, 0, 0};  // animation, alpha
  PutLe(header, width - 1, 3);
  PutLe(header, height - 1, 3);
  test::Bytes chunks;
  PutChunk(chunks, "VP8X", header);
  // Four bytes of background colour, then a loop count of 0, which means without end.
  PutChunk(chunks, "ANIM", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
  for (const AnimationFrame& frame : frames) {
    test::Bytes anmf;
    // The format stores a frame's offset in units of two pixels, so 20 is written as 10; an odd
    // offset would lose its last bit.
    PutLe(anmf, frame.left / 2, 3);
    PutLe(anmf, frame.top / 2, 3);
    PutLe(anmf, frame.width - 1, 3);
    PutLe(anmf, frame.height - 1, 3);
    PutLe(anmf, 100, 3);  // milliseconds
    anmf.push_back(0);    // blended, not disposed
    // The frame data is a chunk of its own inside the ANMF chunk, behind 16 bytes of placement,
    // duration and flags.
    PutChunk(anmf, "VP8L", frame.data);
    PutChunk(chunks, "ANMF", anmf);
  }
  return WebpFile(chunks);
}

SourcePicture Load(const test::Bytes& bytes, LoadRequest request = {}) {
  SourcePicture picture;
  std::string error;
  // An EXPECT, since an ASSERT cannot be used in a function that returns a value. On failure the
  // test is marked failed and the caller goes on with what the load left.
  EXPECT_TRUE(LoadSourcePictureBytes(bytes, request, picture, error)) << error;
  return picture;
}

// Lossless formats: PNG through libvips, a still WebP through libwebp.
TEST(SourcePicture, LosslessPicturesKeepTheirPixelsInTheCornerAndTheWhole) {
  std::vector<std::uint32_t> pixels;
  // The odd multiplier gives each of the 5000 pixels its own 24-bit value, so a shifted or swapped
  // pixel cannot go unseen.
  for (int i = 0; i < 100 * 50; ++i)
    pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF);
  for (const char* suffix : {".png", ".webp[lossless]"}) {
    SCOPED_TRACE(suffix);
    const SourcePicture picture =
        Load(test::EncodeTestPicture(test::RgbPicture(100, 50, pixels), suffix));
    EXPECT_EQ(picture.width, 100);
    EXPECT_EQ(picture.height, 50);
    ASSERT_EQ(picture.sampleWidth, 100);
    ASSERT_EQ(picture.sampleHeight, 50);
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        // The corner has the full screen's size even for a smaller picture; what the picture does
        // not cover is white.
        const PixelWord expected = x < 100 && y < 50 ? pixels[y * 100 + x] : kWhite;
        ASSERT_EQ(picture.corner[y * kPictureWidth + x], expected) << x << "," << y;
      }
    }
    // The last pixel of the whole picture. Samples have 16 bits, and multiplying by 257 repeats
    // the byte in both halves: 0x12 becomes 0x1212 and 255 becomes 65535.
    EXPECT_EQ(picture.samples[(49 * 100 + 99) * 3], RedOf(pixels.back()) * 257);
  }
}

TEST(SourcePicture, BmpCornerIsExactlyTheBmpReaders) {
  test::BmpFormat format{.width = 400, .height = 300, .bits = 24};
  std::vector<std::uint32_t> values;
  for (int i = 0; i < 400 * 300; ++i)
    values.push_back(static_cast<std::uint32_t>(i * 7919) & 0xFFFFFF);
  const test::Bytes file = test::BmpFor(format, values);
  // The BMP reader is called directly for the expected corner, so the general loader may not
  // differ from it in a single pixel.
  Picture expected;
  std::string error;
  ASSERT_TRUE(LoadBmpBytes(file, expected, error));
  const SourcePicture picture = Load(file);
  EXPECT_EQ(picture.corner, expected);
  EXPECT_EQ(picture.width, 400);
  EXPECT_EQ(picture.height, 300);
  EXPECT_EQ(picture.sampleWidth, 400);  // no reduction below twice the framed size
}

// Rows wider than the reader's run of pixels, in a file whose rows are
// still short enough to be read several at a time.
TEST(SourcePicture, WideBmpRowsAreReadWhole) {
  test::BmpFormat format{.width = 9000, .height = 3, .bits = 8, .palette = {}};
  // A grey ramp whose red equals the index, so the samples can be checked against the indices
  // without a palette lookup.
  for (int i = 0; i < 256; ++i) format.palette.push_back(static_cast<std::uint32_t>(i) * 0x010101u);
  std::vector<std::uint32_t> values;
  for (int i = 0; i < 9000 * 3; ++i) values.push_back(static_cast<std::uint32_t>(i * 7) & 0xFF);
  const SourcePicture picture = Load(test::BmpFor(format, values), {.corner = false});
  ASSERT_EQ(picture.sampleWidth, 9000);
  ASSERT_EQ(picture.sampleHeight, 3);
  for (int y = 0; y < 3; ++y) {
    // Both ends of the row and the two columns on either side of 8192, where a row handled in
    // pieces would show a gap or a repeat.
    for (int x : {0, 8191, 8192, 8999}) {
      EXPECT_EQ(picture.samples[(y * 9000 + x) * 3], values[y * 9000 + x] * 257) << x << "," << y;
    }
  }
}

TEST(SourcePicture, ExifOrientationIsApplied) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    // The upright picture is the same for all eight codes, and the size expected below is 64 by 48
    // even for those that swap the axes. The encoder therefore has to store the pixels turned, and
    // the loader has to undo it.
    test::TestPicture stored = Quadrants(64, 48);
    stored.orientation = orientation;
    const test::Bytes jpeg = test::EncodeTestPicture(stored, ".jpg[Q=98]");
    const SourcePicture picture = Load(jpeg);
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 48);
    // One point near each corner of the picture, well away from the edges at column 32 and row 24,
    // where JPEG mixes the colours. The tolerance of 12 covers the remaining loss.
    for (auto [x, y] : {std::pair{5, 5}, {58, 5}, {5, 42}, {58, 42}}) {
      EXPECT_LE(Distance(picture.corner[y * kPictureWidth + x], Quadrant(x, y, 64, 48)), 12)
          << x << "," << y;
      const std::uint16_t* s = picture.samples.data() + (y * 64 + x) * 3;
      EXPECT_LE(Distance(MakePixel(s[0] >> 8, s[1] >> 8, s[2] >> 8), Quadrant(x, y, 64, 48)), 12);
    }
  }
}

// A still WebP larger than the screen is cropped to its corner as libwebp
// decodes it, from whichever stored corner the orientation shows first
// (at odd columns and rows here): every pixel as stored.
TEST(SourcePicture, StillWebpCornerComesFromTheStoredCornerOfItsOrientation) {
  // libwebp moves the left and top of a crop down to even numbers. With odd sizes a crop from the
  // right or the bottom starts at an odd position, so a reader that ignored this would be off by
  // one there.
  constexpr int kWidth = 643, kHeight = 405;
  std::vector<std::uint32_t> pixels;
  for (int i = 0; i < kWidth * kHeight; ++i)
    pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF);
  // Encoded once and wrapped anew for each code: the stored pixels stay the same and only the
  // orientation tag changes.
  const test::Bytes frame = LosslessFrame(
      test::EncodeTestPicture(test::RgbPicture(kWidth, kHeight, pixels), ".webp[lossless]"));
  for (int code = 1; code <= 8; ++code) {
    SCOPED_TRACE(code);
    const SourcePicture picture = Load(StillWebp(frame, kWidth, kHeight, code));
    const Orientation orientation{code};
    // Codes that swap the axes show the 643 by 405 frame as 405 by 643.
    ASSERT_EQ(picture.width, orientation.Swaps() ? kHeight : kWidth);
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        int sx = 0, sy = 0;
        // Turns a position in the shown picture into the stored one, so the expected pixel is
        // looked up in the unturned list.
        orientation.Stored(x, y, kWidth, kHeight, sx, sy);
        ASSERT_EQ(picture.corner[y * kPictureWidth + x], pixels[sy * kWidth + sx]) << x << "," << y;
      }
    }
  }
}

// Of an animated WebP the first frame is converted, on a canvas that is
// transparent (black once flattened) where the frame does not reach; the
// second frame, covering the canvas, is never seen. At its size and reduced.
TEST(SourcePicture, AnimatedWebpShowsItsFirstFrameOnAClearCanvas) {
  std::vector<std::uint32_t> pixels;
  for (int i = 0; i < 40 * 30; ++i)
    pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF);
  const auto frame = [](const test::TestPicture& picture) {
    return LosslessFrame(test::EncodeTestPicture(picture, ".webp[lossless]"));
  };
  // The first frame covers columns 20 to 59 and rows 10 to 39 only. The second is plain grey over
  // the whole canvas, so converting the wrong frame, or blending both, would change every pixel.
  const test::Bytes small = AnimatedWebp(
      100, 60,
      {{frame(test::RgbPicture(40, 30, pixels)), 20, 10, 40, 30},
       {frame(test::RgbPicture(100, 60, std::vector<std::uint32_t>(100 * 60, 0x808080))), 0, 0, 100,
        60}});
  const SourcePicture picture = Load(small);
  ASSERT_EQ(picture.width, 100);
  ASSERT_EQ(picture.sampleWidth, 100);
  ASSERT_EQ(picture.sampleHeight, 60);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const bool inFrame = x >= 20 && x < 60 && y >= 10 && y < 40;
      // Three cases: white beyond the canvas, the frame's own pixels inside its rectangle, and
      // black for the canvas around it.
      const PixelWord expected = x >= 100 || y >= 60 ? kWhite
                                 : inFrame           ? pixels[(y - 10) * 40 + (x - 20)]
                                                     : 0u;
      ASSERT_EQ(picture.corner[y * kPictureWidth + x], expected) << x << "," << y;
      if (x < 100 && y < 60) {
        ASSERT_EQ(picture.samples[(y * 100 + x) * 3 + 1], GreenOf(expected) * 257) << x << "," << y;
      }
    }
  }

  // 4000 x 2400, its first frame red in the middle half.
  const test::Bytes large = AnimatedWebp(
      4000, 2400,
      {{frame(test::RgbPicture(2000, 1200, std::vector<std::uint32_t>(2000 * 1200, 0xFF0000))),
        1000, 600, 2000, 1200},
       {frame(test::RgbPicture(4000, 2400, std::vector<std::uint32_t>(4000 * 2400, 0x00FF00))), 0,
        0, 4000, 2400}});
  const SourcePicture reduced = Load(large, {.corner = false, .whole = true});
  ASSERT_EQ(reduced.width, 4000);
  ASSERT_LT(reduced.sampleWidth, 4000);
  // Takes positions as fractions, because the test does not fix the reduced size. The red frame
  // spans 0.25 to 0.75 both ways, so 0.3 is inside, while 0.2 across and 0.8 down are outside.
  // None lies so near an edge that averaging would mix the colours.
  const auto sample = [&](double across, double down) {
    const int x = static_cast<int>(across * reduced.sampleWidth);
    const int y = static_cast<int>(down * reduced.sampleHeight);
    const std::uint16_t* s = reduced.samples.data() + (y * reduced.sampleWidth + x) * 3;
    return MakePixel(s[0] >> 8, s[1] >> 8, s[2] >> 8);
  };
  EXPECT_EQ(sample(0.5, 0.5), 0xFF0000u);
  EXPECT_EQ(sample(0.3, 0.3), 0xFF0000u);
  EXPECT_EQ(sample(0.2, 0.5), 0x000000u);
  EXPECT_EQ(sample(0.5, 0.8), 0x000000u);
}

TEST(SourcePicture, AlphaIsFlattenedOntoBlack) {
  // The second pixel is white with zero alpha: it would come out white if alpha were merely
  // dropped, and must come out black.
  test::TestPicture picture{2, 1, 4, {255, 0, 0, 255, 255, 255, 255, 0}, {}, 1};
  for (const char* suffix : {".png", ".webp[lossless]"}) {
    SCOPED_TRACE(suffix);
    const SourcePicture loaded = Load(test::EncodeTestPicture(picture, suffix));
    EXPECT_EQ(loaded.corner[0], 0xFF0000u);
    EXPECT_EQ(loaded.corner[1], 0x000000u);
  }
}

TEST(SourcePicture, AlphaIsFlattenedOntoBlackInCmykToo) {
  // No ink, opaque; then no ink, transparent.
  test::TestPicture picture{2, 1, 5, {0, 0, 0, 0, 255, 0, 0, 0, 0, 0}, {}, 1};
  const SourcePicture loaded = Load(test::EncodeTestPicture(picture, ".tif"));
  // Going from CMYK to RGB depends on a colour conversion, so only clearly light and clearly dark
  // are asked for. Without ink both pixels would be light; it is the alpha alone that darkens the
  // second.
  EXPECT_GT(RedOf(loaded.corner[0]), 200);
  for (int channel : {RedOf(loaded.corner[1]), GreenOf(loaded.corner[1]), BlueOf(loaded.corner[1])})
    EXPECT_LT(channel, 64) << std::hex << loaded.corner[1];
}

TEST(SourcePicture, SixteenBitSamplesKeepTheirDepth) {
  test::TestPicture picture{2, 1, 3, {}, {0x1234, 0x5678, 0x9ABC, 0xFFFF, 0x0080, 0x0000}, 1};
  const SourcePicture loaded = Load(test::EncodeTestPicture(picture, ".png"));
  // Samples come through bit for bit, while the corner keeps the high byte of each: 0x1234 gives
  // 0x12 and 0x9ABC gives 0x9A.
  EXPECT_EQ(loaded.samples, picture.samples16);
  EXPECT_EQ(loaded.corner[0], MakePixel(0x12, 0x56, 0x9A));
}

TEST(SourcePicture, GreyBecomesRgb) {
  test::TestPicture picture{1, 1, 1, {77}, {}, 1};
  EXPECT_EQ(Load(test::EncodeTestPicture(picture, ".png")).corner[0], MakePixel(77, 77, 77));
}

TEST(SourcePicture, OtherFormatsLoadToo) {
  for (const char* suffix : {".gif", ".webp[lossless]", ".tif", ".avif[lossless]"}) {
    SCOPED_TRACE(suffix);
    const SourcePicture loaded = Load(test::EncodeTestPicture(Quadrants(40, 20), suffix));
    EXPECT_EQ(loaded.width, 40);
    EXPECT_LE(Distance(loaded.corner[0], 0xFF0000), 8);
  }
}

TEST(SourcePicture, LargePicturesAreReducedOnLoadButNotBelowTheFramedSize) {
  const test::Bytes jpeg = test::EncodeTestPicture(Quadrants(3200, 2000), ".jpg");
  const SourcePicture picture = Load(jpeg, {.corner = false, .whole = true});
  EXPECT_EQ(picture.width, 3200);
  EXPECT_EQ(picture.height, 2000);
  // Fill at NTSC proportions draws it at 427 columns and 200 rows.
  EXPECT_LT(picture.sampleWidth, 1600);
  EXPECT_GE(picture.sampleWidth, 427);
  EXPECT_GE(picture.sampleHeight, 200);
  EXPECT_EQ(picture.samples.size(),
            static_cast<std::size_t>(picture.sampleWidth) * picture.sampleHeight * 3);
}

// A picture far from the screen's shape is reduced as it is read, also
// through libvips: no more than 16384 samples a side are kept.
TEST(SourcePicture, TallPicturesAreReducedWhileRead) {
  // 1,000,000 / 16384 is a little over 61, so at least 62 rows must go into each sample to stay
  // within the bound. The two columns are not reduced, so red stays apart from green, and blue
  // from yellow.
  const test::Bytes png = test::EncodeTestPicture(Quadrants(2, 1'000'000), ".png");
  const SourcePicture picture = Load(png, {.corner = false, .whole = true});
  EXPECT_EQ(picture.height, 1'000'000);
  EXPECT_EQ(picture.sampleWidth, 2);
  EXPECT_LE(picture.sampleHeight, 16384);
  ASSERT_EQ(picture.samples.size(),
            static_cast<std::size_t>(picture.sampleWidth) * picture.sampleHeight * 3);
  // Red and green above, blue and yellow below, each sample of one colour.
  const auto pixel = [&](int x, int y) {
    const std::uint16_t* s = picture.samples.data() + (y * picture.sampleWidth + x) * 3;
    return MakePixel(s[0] >> 8, s[1] >> 8, s[2] >> 8);
  };
  EXPECT_EQ(pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(pixel(1, 0), 0x00FF00u);
  EXPECT_EQ(pixel(0, picture.sampleHeight - 1), 0x0000FFu);
  EXPECT_EQ(pixel(1, picture.sampleHeight - 1), 0xFFFF00u);
}

TEST(SourcePicture, LargeProgressiveJpegsReadFromTheirFirstScansMatchTheWholeDecode) {
  // Large enough to be reduced by 8 on load.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 2240; ++y)
    for (int x = 0; x < 3600; ++x)
      pixels.push_back(static_cast<std::uint32_t>((x / 9 % 256) << 16 | (y / 9 % 256) << 8 | 0x40));
  const test::TestPicture picture = test::RgbPicture(3600, 2240, pixels);
  const LoadRequest whole{.corner = false, .whole = true};
  const SourcePicture baseline = Load(test::EncodeTestPicture(picture, ".jpg[Q=95]"), whole);
  const test::Bytes progressive = test::EncodeTestPicture(picture, ".jpg[Q=95,interlace]");
  const SourcePicture fast = Load(progressive, whole);
  // Both sizes are asserted first, because the loop below uses one picture's length to index the
  // other.
  ASSERT_EQ(fast.sampleWidth, baseline.sampleWidth);
  ASSERT_EQ(fast.sampleHeight, baseline.sampleHeight);
  int worst = 0;
  for (std::size_t i = 0; i < fast.samples.size(); ++i)
    worst = std::max(worst, std::abs(fast.samples[i] - baseline.samples[i]));
  // Three steps of an 8-bit channel, each worth 257 in 16-bit samples, are allowed for the detail
  // that the later scans would add.
  EXPECT_LE(worst, 3 * 257);

  SourcePicture untouched;
  std::string error;
  // Without its last third the file may still hold the scans that a reduced load needs. It must be
  // refused all the same, so reading from the first scans does not hide a cut file.
  const test::Bytes cut(progressive.begin(), progressive.end() - progressive.size() / 3);
  EXPECT_FALSE(LoadSourcePictureBytes(cut, whole, untouched, error));
  EXPECT_EQ(error, "Cannot read picture: Premature end of JPEG file");
}

TEST(SourcePicture, PlainProgressiveJpegsGiveTheSameSamplesWithoutLibvips) {
  // Loaded whole only (as for a scaled framing), a plain progressive JPEG is
  // read without libvips; with the corner too, through libvips. Large enough
  // to be reduced by 8 on load whichever way it is turned.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 3600; ++y)
    for (int x = 0; x < 3600; ++x)
      pixels.push_back(static_cast<std::uint32_t>((x / 7 % 256) << 16 | (y / 5 % 256) << 8 |
                                                  (x * y / 4096 % 256)));
  // Upright, a quarter turn, and a turn with mirroring. The square shape keeps the reduction the
  // same for all three.
  for (int orientation : {1, 6, 7}) {
    SCOPED_TRACE(orientation);
    test::TestPicture picture = test::RgbPicture(3600, 3600, pixels);
    picture.orientation = orientation;
    const test::Bytes jpeg = test::EncodeTestPicture(picture, ".jpg[Q=90,interlace]");
    const SourcePicture withoutVips = Load(jpeg, {.corner = false, .whole = true});
    const SourcePicture withVips = Load(jpeg, {.corner = true, .whole = true});
    EXPECT_EQ(withoutVips.width, withVips.width);
    EXPECT_EQ(withoutVips.height, withVips.height);
    EXPECT_EQ(withoutVips.sampleWidth, withVips.sampleWidth);
    EXPECT_EQ(withoutVips.sampleHeight, withVips.sampleHeight);
    // Compared inside EXPECT_TRUE, so a mismatch does not print both long sample lists.
    EXPECT_TRUE(withoutVips.samples == withVips.samples);
  }
}

TEST(SourcePicture, ProgressiveJpegCornersAreTheLibvipsReadersOwn) {
  // Asked for the corner alone (the top-left framing), a plain progressive
  // JPEG is decoded once without libvips; with the whole picture too,
  // through libvips. Colour at 4:2:0, grey, turned, and smaller than the
  // corner.
  struct Shape {
    int width, height, bands, orientation;
  };
  for (const Shape shape : {Shape{700, 450, 3, 1}, Shape{700, 450, 3, 6}, Shape{700, 450, 3, 3},
                            Shape{700, 450, 1, 1}, Shape{250, 150, 3, 1}}) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + " bands " +
                 std::to_string(shape.bands) + " orientation " + std::to_string(shape.orientation));
    test::TestPicture picture;
    picture.width = shape.width;
    picture.height = shape.height;
    picture.bands = shape.bands;
    picture.orientation = shape.orientation;
    for (int y = 0; y < shape.height; ++y)
      for (int x = 0; x < shape.width; ++x)
        for (int b = 0; b < shape.bands; ++b)
          picture.samples8.push_back(static_cast<std::uint8_t>((x * (b + 3) + y * y / 7) % 256));
    const test::Bytes jpeg = test::EncodeTestPicture(picture, ".jpg[Q=90,interlace]");
    const SourcePicture once = Load(jpeg, {.corner = true, .whole = false});
    const SourcePicture withVips = Load(jpeg, {.corner = true, .whole = true});
    EXPECT_EQ(once.width, withVips.width);
    EXPECT_EQ(once.height, withVips.height);
    EXPECT_TRUE(once.corner == withVips.corner);
  }
}

struct BadFile {
  const char* name;
  test::Bytes bytes;
  const char* message;  // the start of the error
};

TEST(SourcePicture, BadFilesFailWithOneLineAndChangeNothing) {
  const test::Bytes png = test::EncodeTestPicture(Quadrants(64, 64), ".png");
  const test::Bytes jpeg = test::EncodeTestPicture(Quadrants(64, 64), ".jpg");
  test::Bytes corruptPng = png;
  // The signature and header chunk take the first 33 bytes, so the size can still be read and the
  // damage lies beyond it. The last 20 bytes keep the end chunk, so the file does not look cut.
  for (std::size_t i = 60; i < corruptPng.size() - 20; ++i) corruptPng[i] ^= 0x5A;
  test::Bytes corruptJpeg = jpeg;
  // The last two bytes, the end marker, are left alone: this file is damaged within its data but
  // still ends as a JPEG should.
  for (std::size_t i = jpeg.size() / 2; i < jpeg.size() - 2; ++i) corruptJpeg[i] = 0xFF;
  const std::vector<BadFile> cases = {
      {"truncated PNG", test::Bytes(png.begin(), png.begin() + png.size() / 2),
       "Cannot read picture: "},
      {"corrupt PNG", corruptPng, "Cannot read picture: "},
      {"truncated JPEG", test::Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2),
       "Cannot read picture: "},
      {"corrupt JPEG", corruptJpeg, "Cannot read picture: "},
      {"text",
       test::Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!'},
       "This looks like text, not a picture format Duoframe reads; it reads BMP, "},
      {"five bytes", test::Bytes{'B', 'M', 1, 2, 3}, "Stream read error"},
  };
  for (const BadFile& bad : cases) {
    // The corner alone, the whole alone and the default can take different ways through the
    // readers, and each has to fail in the same manner.
    for (LoadRequest request : {LoadRequest{}, LoadRequest{.corner = true, .whole = false},
                                LoadRequest{.corner = false, .whole = true}}) {
      SCOPED_TRACE(bad.name);
      SourcePicture picture;
      // A marker value: if it is still 7 after the refusal, the caller's picture was not replaced.
      picture.width = 7;
      std::string error;
      EXPECT_FALSE(LoadSourcePictureBytes(bad.bytes, request, picture, error));
      // rfind from position 0 can match only at the start, so this tests for a prefix. What
      // follows it may come from a library, which is why line breaks are looked for below.
      EXPECT_EQ(error.rfind(bad.message, 0), 0u) << error;
      EXPECT_GT(error.size(), std::string(bad.message).size() - 1);
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      EXPECT_EQ(picture.width, 7);
    }
  }
}

TEST(SourcePicture, PicturesOverThePixelLimitAreRefusedBeforeDecoding) {
  const test::Bytes png = test::EncodeTestPicture(Quadrants(101, 100), ".png");
  test::BmpFormat format{.width = 101, .height = 100, .bits = 24};
  const test::Bytes bmp = test::BmpFor(format, std::vector<std::uint32_t>(101 * 100, 0));
  for (const test::Bytes& file : {png, bmp}) {
    SourcePicture picture;
    std::string error;
    // 101 * 100 is 10100 pixels, over the limit of 10000. The PNG and the BMP must be refused in
    // the same words although they are read differently.
    EXPECT_FALSE(LoadSourcePictureBytes(file, {.maxPixels = 10000}, picture, error));
    EXPECT_EQ(error, "Cannot read picture: 101x100 pixels, more than the limit of 10000 pixels");
  }
  SourcePicture picture;
  std::string error;
  // A picture of exactly the limit is accepted, so the bound is inclusive.
  EXPECT_TRUE(LoadSourcePictureBytes(png, {.maxPixels = 10100}, picture, error)) << error;
}

// A progressive JPEG keeps every coefficient of the picture until its last
// scan; a header that claims more than the budget is refused before any
// scan is read, whatever the load asks for.
TEST(SourcePicture, ProgressiveJpegsBeyondTheCoefficientBudgetAreRefused) {
  test::Bytes jpeg = test::EncodeTestPicture(Quadrants(64, 48), ".jpg[interlace]");
  // Skips the two-byte start marker and looks for FF C2, the frame header of a progressive JPEG.
  std::size_t frame = 2;
  while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC2)) ++frame;
  ASSERT_LT(frame + 9, jpeg.size());
  // Marker, length and precision take 2, 2 and 1 bytes, so the height starts at offset 5 and the
  // width at 7, high byte first. 14142 is 0x373E, written as 37 and 3E.
  for (std::size_t at : {frame + 5, frame + 7}) {  // height, then width
    jpeg[at] = 14142 >> 8;
    jpeg[at + 1] = 14142 & 0xFF;
  }
  // Little of the scan data can be left for the size now claimed, so the expected message can only
  // come from a check of the header. The end marker is put back so that the file still closes
  // properly.
  jpeg.resize(std::min<std::size_t>(jpeg.size(), 500));
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  for (const LoadRequest request : {LoadRequest{}, LoadRequest{.corner = true, .whole = false},
                                    LoadRequest{.corner = false, .whole = true}}) {
    SourcePicture picture;
    std::string error;
    EXPECT_FALSE(LoadSourcePictureBytes(jpeg, request, picture, error));
    // Start and end of the message are checked, and the number of megabytes between them is left
    // open.
    EXPECT_TRUE(error.starts_with("Cannot read picture: 14142x14142 progressive JPEG needs "))
        << error;
    EXPECT_TRUE(error.ends_with(" MB to decode, more than the limit of 256 MB")) << error;
  }
}

// Lossless WebP is decoded into a buffer of the whole picture: a header
// that claims more than the budget is refused before any pixel is decoded.
TEST(SourcePicture, LosslessWebpBeyondTheDecodeBudgetIsRefused) {
  test::Bytes frame = LosslessFrame(test::EncodeTestPicture(Quadrants(64, 48), ".webp[lossless]"));
  ASSERT_GE(frame.size(), 5u);
  // After the signature byte: 14 bits of width - 1, 14 of height - 1.
  std::uint32_t bits =
      frame[1] | frame[2] << 8 | frame[3] << 16 | static_cast<std::uint32_t>(frame[4]) << 24;
  // The four highest bits, an alpha flag and a three-bit version, are kept; both sizes are
  // replaced by 9000 - 1 = 8999, which fits in 14 bits.
  bits = (bits & 0xF0000000u) | 8999u | 8999u << 14;
  for (int i = 0; i < 4; ++i) frame[1 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  // Orientation 0 writes no extended header, so the claimed size stands in the frame data alone.
  const test::Bytes webp = StillWebp(frame, 9000, 9000, 0);
  for (const LoadRequest request : {LoadRequest{}, LoadRequest{.corner = true, .whole = false},
                                    LoadRequest{.corner = false, .whole = true}}) {
    SourcePicture picture;
    std::string error;
    EXPECT_FALSE(LoadSourcePictureBytes(webp, request, picture, error));
    // Four bytes for each of 81,000,000 pixels are 324,000,000 bytes, which is 308 whole units of
    // 1024 * 1024.
    EXPECT_EQ(error,
              "Cannot read picture: 9000x9000 lossless WebP needs 308 MB to decode, more than the "
              "limit of 256 MB");
  }
}

TEST(SourcePicture, FilesAreReadByContentAndMissingFilesNamed) {
  test::ScratchFolder folder;
  const std::string path = (folder / "photo.bmp").string();
  // PNG data under a .bmp name: the load succeeds only if the content decides and the name is
  // ignored.
  test::WriteFile(path, test::EncodeTestPicture(Quadrants(40, 20), ".png"));
  SourcePicture picture;
  std::string error;
  ASSERT_TRUE(LoadSourcePicture(path, {}, picture, error)) << error;
  EXPECT_EQ(picture.corner[0], 0xFF0000u);
  const std::string missing = (folder / "missing.png").string();
  EXPECT_FALSE(LoadSourcePicture(missing, {}, picture, error));
  EXPECT_EQ(error, "Cannot open file " + missing);
}

}  // namespace
}  // namespace duoframe
