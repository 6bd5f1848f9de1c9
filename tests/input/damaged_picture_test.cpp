// Damaged pictures: the table of damage kinds that decides which decoder
// warnings fail a load. Each damaged file gives the same result, success or
// the same error, whatever the load asks for (the corner, the whole picture
// or both, as the framings and the two programs do), and a failed load
// changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "duoframe/picture_reader.h"
#include "picture_writer.h"

namespace duoframe {
namespace {

test::TestPicture Photo(int width, int height) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(static_cast<std::uint32_t>((x * 255 / width) << 16 |
                                                  (y * 255 / height) << 8 | ((x ^ y) & 0xFF)));
  return test::RgbPicture(width, height, pixels);
}

// The offset just past the start-of-scan segment, where the entropy-coded
// data of the first scan begins.
std::size_t ScanData(const test::Bytes& jpeg) {
  for (std::size_t i = 2; i + 3 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  return jpeg.size();
}

test::Bytes CutWithEnd(const test::Bytes& jpeg, std::size_t keep) {
  test::Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(keep));
  cut.insert(cut.end(), {0xFF, 0xD9});
  return cut;
}

// Entropy-coded data of all one bits: no Huffman table has such a code.
test::Bytes BadHuffman(test::Bytes jpeg) {
  const std::size_t from = ScanData(jpeg) + 16;
  for (std::size_t i = from; i < from + 64 && i + 2 < jpeg.size(); i += 2) {
    jpeg[i] = 0xFF;
    jpeg[i + 1] = 0x00;
  }
  return jpeg;
}

// Stray bytes after the first segment, before the next marker, as many
// cameras write them.
test::Bytes ExtraneousBytes(test::Bytes jpeg) {
  const std::size_t next = 4 + (jpeg[4] << 8 | jpeg[5]);
  jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(next), {0x00, 0x00, 0x00});
  return jpeg;
}

test::Bytes ReadFixture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return test::Bytes(std::istreambuf_iterator<char>(in), {});
}

// A GIF of a `width` x `height` frame on a screen of the same size, whose
// LZW data holds `stored` pixels, one code each: with 7-bit pixels every code
// is one byte while a clear code comes every 126 pixels. With `ended`, the
// data closes with the end code; then, always, the block terminator and the
// trailer, as a file cut and closed by a careless tool.
test::Bytes Gif(int width, int height, int stored, bool ended) {
  test::Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  for (int v : {width, height}) gif.insert(gif.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  gif.insert(gif.end(), {0x86, 0, 0});  // a global table of 128 colours
  for (int i = 0; i < 128; ++i) gif.insert(gif.end(), {std::uint8_t(2 * i), 0x80, 0x40});
  gif.insert(gif.end(), {',', 0, 0, 0, 0});
  for (int v : {width, height}) gif.insert(gif.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  gif.insert(gif.end(), {0, 7});
  test::Bytes codes;
  for (int i = 0; i < stored; ++i) {
    if (i % 126 == 0) codes.push_back(128);  // clear
    codes.push_back(static_cast<std::uint8_t>(i % 128));
  }
  if (ended) codes.push_back(129);
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t size = std::min<std::size_t>(255, codes.size() - at);
    gif.push_back(static_cast<std::uint8_t>(size));
    gif.insert(gif.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
               codes.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  gif.insert(gif.end(), {0, ';'});
  return gif;
}

struct Damage {
  const char* kind;
  test::Bytes bytes;
  const char* error;    // the start of the error; empty: loads, with `warning`
  const char* warning;  // the start of the warning
};

std::vector<Damage> DamageTable() {
  // Large enough that scaled framings reduce the JPEG in its decoder.
  const test::TestPicture photo = Photo(2600, 1700);
  const test::Bytes baseline = test::EncodeTestPicture(photo, ".jpg[Q=90]");
  const test::Bytes progressive = test::EncodeTestPicture(photo, ".jpg[Q=90,interlace]");
  const test::Bytes png = test::EncodeTestPicture(Photo(64, 48), ".png");
  const test::Bytes webp = test::EncodeTestPicture(Photo(64, 48), ".webp[Q=90]");
  // Taller than the corner: its data below the corner is judged apart.
  const test::Bytes tallPng = test::EncodeTestPicture(Photo(64, 900), ".png[compression=1]");
  test::Bytes flipped = tallPng;
  flipped[flipped.size() - 40] ^= 0x10;
  return {
      {"baseline JPEG, truncated",
       test::Bytes(baseline.begin(), baseline.begin() + baseline.size() / 2),
       "Cannot read picture: Premature end of", ""},
      {"baseline JPEG, cut with an end marker", CutWithEnd(baseline, baseline.size() / 10),
       "Cannot read picture: Corrupt JPEG data: premature end of data segment", ""},
      {"baseline JPEG, bad Huffman data", BadHuffman(baseline),
       "Cannot read picture: Corrupt JPEG data: ", ""},
      {"baseline JPEG, extraneous bytes before a marker", ExtraneousBytes(baseline), "",
       "Corrupt JPEG data: 3 extraneous bytes before marker 0x"},
      {"progressive JPEG, truncated",
       test::Bytes(progressive.begin(), progressive.begin() + progressive.size() * 2 / 3),
       "Cannot read picture: Premature end of", ""},
      {"progressive JPEG, cut with an end marker", CutWithEnd(progressive, progressive.size() / 2),
       "Cannot read picture: Corrupt JPEG data: premature end of data segment", ""},
      {"progressive JPEG, extraneous bytes before a marker", ExtraneousBytes(progressive), "",
       "Corrupt JPEG data: 3 extraneous bytes before marker 0x"},
      {"PNG, truncated", test::Bytes(png.begin(), png.begin() + png.size() / 2),
       "Cannot read picture: ", ""},
      {"GIF, whole", Gif(64, 48, 64 * 48, true), "", ""},
      {"GIF, data cut, closed with a terminator and the trailer", Gif(64, 48, 64 * 30, false),
       "Cannot read picture: the GIF's frame is cut short: 18 of its 48 rows are missing", ""},
      {"GIF, data ending before the frame's last pixel", Gif(64, 48, 64 * 48 - 1, true),
       "Cannot read picture: the GIF's frame is cut short: 1 of its 48 rows are missing", ""},
      {"GIF, screen of no pixels", Gif(0, 0, 0, true),
       "Cannot read picture: the GIF's screen is 0x0", ""},
      {"tall PNG, truncated below the corner",
       test::Bytes(tallPng.begin(), tallPng.begin() + tallPng.size() * 9 / 10),
       "Cannot read picture: ", ""},
      {"tall PNG, a byte changed below the corner", flipped, "Cannot read picture: ", ""},
      {"tall PNG, whole", tallPng, "", ""},
      {"WebP, truncated", test::Bytes(webp.begin(), webp.begin() + webp.size() * 2 / 3),
       "Cannot read picture: ", ""},
      // Found by fuzzing: frames whose partition data ends early, which
      // libvips alone failed on with one message or another, or not at all.
      {"WebP, frame data cut short",
       ReadFixture(DUOFRAME_FUZZ_CORPUS "/pictures/webp-damaged-tile.webp"),
       "Cannot read picture: the WebP data ends early", ""},
      {"WebP, frame data cut short, other metadata",
       ReadFixture(DUOFRAME_FUZZ_CORPUS "/pictures/webp-framings-disagree.webp"),
       "Cannot read picture: the WebP data ends early", ""},
  };
}

// Each kind is loaded several times in a row, as a batch or the fuzz target
// does: a result that depends on what earlier loads left behind shows up.
TEST(DamagedPicture, EachKindGivesOneResultForEveryRequest) {
  constexpr int kRounds = 2;
  for (const Damage& damage : DamageTable()) {
    SCOPED_TRACE(damage.kind);
    ASSERT_FALSE(damage.bytes.empty());
    std::string firstError;
    for (int round = 0; round < kRounds; ++round) {
      for (const LoadRequest request : {LoadRequest{}, LoadRequest{.corner = true, .whole = false},
                                        LoadRequest{.corner = false, .whole = true}}) {
        SCOPED_TRACE(std::to_string(round) + ": " + std::to_string(request.corner) +
                     std::to_string(request.whole));
        SourcePicture picture;
        picture.width = -7;
        std::string error;
        const bool loaded = LoadSourcePictureBytes(damage.bytes, request, picture, error);
        if (std::string(damage.error).empty()) {
          EXPECT_TRUE(loaded) << error;
          EXPECT_EQ(picture.warning.rfind(damage.warning, 0), 0u) << picture.warning;
        } else {
          EXPECT_FALSE(loaded);
          EXPECT_EQ(error.rfind(damage.error, 0), 0u) << error;
          EXPECT_GT(error.size(), std::string("Cannot read picture: ").size()) << error;
          EXPECT_EQ(picture.width, -7);
          if (firstError.empty()) firstError = error;
          EXPECT_EQ(error, firstError);
        }
      }
    }
  }
}

}  // namespace
}  // namespace duoframe
