#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "duoframe/display.h"
#include "pattern_image.h"

namespace duoframe {
namespace {

// A 320x200 PNG as pixel words.
bool ReadPicture(const std::string& path, Picture& picture) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  if (png.width != 320 || png.height != 200) return false;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return false;
  for (int i = 0; i < kPixelCount; ++i)
    picture[i] = MakePixel(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return true;
}

class C64FramesTest : public testing::Test {
 protected:
  std::unique_ptr<IfliImageBytes> image = std::make_unique<IfliImageBytes>();
  std::unique_ptr<Picture> frameA = std::make_unique<Picture>();
  std::unique_ptr<Picture> frameB = std::make_unique<Picture>();
};

// The screenshots were taken from the cycle-exact emulator running the
// program file of the pattern image (scripts/check-display-model.sh checks
// random images the same way).
TEST_F(C64FramesTest, FramesEqualEmulatorScreenshots) {
  MakePatternImage(*image);
  RenderC64Frames(*image, kStandardPalette, *frameA, *frameB);
  for (const auto& [name, frame] : {std::pair{"a", frameA.get()}, std::pair{"b", frameB.get()}}) {
    auto shot = std::make_unique<Picture>();
    ASSERT_TRUE(ReadPicture(std::string(DUOFRAME_DISPLAY_FIXTURES "/pattern-vice-") + name + ".png",
                            *shot));
    for (int i = 0; i < kPixelCount; ++i) {
      ASSERT_EQ((*frame)[i], (*shot)[i])
          << "frame " << name << " at (" << i % 320 << ", " << i / 320 << ")";
    }
  }
}

TEST_F(C64FramesTest, ShowsBitPairsWithScreenNibblesAndColorRam) {
  // Every bitmap byte 00 01 10 11, every screen byte $52, colour RAM 7.
  image->fill(0);
  for (int frame = 0; frame < 2; ++frame) {
    for (int k = 0; k < 8; ++k) {
      for (int cell = 0; cell < 1000; ++cell) (*image)[0x4000 * frame + 0x400 * k + cell] = 0x52;
    }
    for (int i = 0; i < 8000; ++i) (*image)[0x4000 * frame + 0x2000 + i] = 0x1B;
  }
  for (int cell = 0; cell < 1000; ++cell) (*image)[0x8000 + cell] = 7;
  const Palette palette = kStandardPalette;
  RenderC64Frames(*image, palette, *frameA, *frameB);
  const PixelWord expected[4] = {palette[0], palette[5], palette[2], palette[7]};
  // Frame B is one hires pixel further right: its third character column
  // ends on column 24.
  for (int x = 25; x < 320; ++x) {
    EXPECT_EQ((*frameA)[100 * 320 + x], expected[x % 8 / 2]) << x;
    EXPECT_EQ((*frameB)[100 * 320 + x], expected[(x - 1) % 8 / 2]) << x;
  }
  // The FLI bug: screen byte $FF (light grey) and colour-RAM nibble $A
  // (light red) in the first three character columns.
  EXPECT_EQ((*frameA)[100 * 320 + 2], palette[15]);
  EXPECT_EQ((*frameA)[100 * 320 + 6], palette[10]);
  EXPECT_EQ((*frameB)[100 * 320 + 0], palette[0]);
  // Under the lower border.
  EXPECT_EQ((*frameA)[199 * 320 + 2], palette[0]);
}

}  // namespace
}  // namespace duoframe
