// The image packed instead of the converter's: the same two video frames,
// whatever the bytes, and bytes that repeat more.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "duoframe/display.h"
#include "duoframe/packable_image.h"
#include "test_files.h"

namespace duoframe {
namespace {

// Bytes drawn at random from `values`: every bit pair in use everywhere, or
// a few screen colours, many groups showing one or two of them.
IfliImageBytes RandomImage(std::vector<std::uint8_t> values, unsigned seed) {
  std::mt19937 random(seed);
  IfliImageBytes image{};
  for (auto& b : image) b = values[random() % values.size()];
  return image;
}

std::vector<std::uint8_t> AllBytes() {
  std::vector<std::uint8_t> all;
  for (int v = 0; v < 256; ++v) all.push_back(static_cast<std::uint8_t>(v));
  return all;
}

TEST(PackableImage, ShowsTheSameFrames) {
  const IfliImageBytes images[] = {
      RandomImage(AllBytes(), 1),
      RandomImage({0x00, 0x40, 0x15, 0x2A, 0x51, 0x15, 0xFF}, 2),
      RandomImage({0x00, 0x01, 0x10, 0x11, 0x55, 0xAA}, 3),
      test::PatternImage(4),
  };
  auto before = std::make_unique<std::array<Picture, 2>>();
  auto after = std::make_unique<std::array<Picture, 2>>();
  for (const IfliImageBytes& image : images) {
    const IfliImageBytes packable = PackableImage(image);
    EXPECT_NE(packable, image);
    RenderC64Frames(image, kStandardPalette, (*before)[0], (*before)[1]);
    RenderC64Frames(packable, kStandardPalette, (*after)[0], (*after)[1]);
    for (int frame = 0; frame < 2; ++frame) {
      for (int i = 0; i < kPixelCount; ++i) {
        ASSERT_EQ((*after)[frame][i], (*before)[frame][i])
            << "frame " << frame << ", row " << i / kPictureWidth << ", column " << i % kPictureWidth;
      }
    }
  }
}

}  // namespace
}  // namespace duoframe
