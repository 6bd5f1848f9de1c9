// The reader's memory is bounded by its result, not by what a header claims:
// every allocation made during a load is counted here.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bmp_writer.h"
#include "duoframe/bmp_reader.h"
#include "duoframe/framing.h"
#include "duoframe/picture_reader.h"
#include "picture_writer.h"
#include "scratch_folder.h"

namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<std::size_t> allocatedBytes{0};
}  // namespace

void* operator new(std::size_t size) {
  if (countingAllocations) allocatedBytes += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace duoframe {
namespace {

// The bytes that `run` allocates.
template <typename Run>
std::size_t Allocated(Run run) {
  allocatedBytes = 0;
  countingAllocations = true;
  run();
  countingAllocations = false;
  return allocatedBytes.load();
}

TEST(Memory, LoadAllocatesNoMoreThanOnePicture) {
  test::BmpFormat uncompressed{.width = 1, .height = 1, .bits = 24};
  test::BmpFormat runLength{.width = 1,
                            .height = 1,
                            .bits = 8,
                            .compression = 1,
                            .palette = std::vector<PixelWord>(256, 0x00102030)};
  test::Bytes stream;
  for (int i = 0; i < 100; ++i) stream.insert(stream.end(), {255, 1, 0, 2, 1, 1});
  const test::Bytes files[] = {test::BmpFor(uncompressed, {0}), test::BmpFile(runLength, stream)};
  for (test::Bytes file : files) {
    test::PutLe32(file, 18, 100000);  // width
    test::PutLe32(file, 22, 100000);  // height
    Picture picture;
    std::string error;
    bool loaded = false;
    EXPECT_LE(Allocated([&] { loaded = LoadBmpBytes(file, picture, error); }), sizeof(Picture));
    EXPECT_TRUE(loaded) << error;
  }
}

// A 54-byte header may claim any shape under the pixel limit; loading it
// whole and framing it in every way costs memory in proportion to the
// screen, not to the claim (the missing rows are white).
TEST(Memory, WholePicturesOfAnyShapeStayBounded) {
  struct Shape {
    std::uint32_t width;
    std::uint32_t height;
  };
  for (const Shape shape : {Shape{1, 200'000'000}, Shape{200'000'000, 1}, Shape{14142, 14142},
                            Shape{13, 524'426}, Shape{320, 625'000}}) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    test::Bytes file = test::BmpFor({.width = 1, .height = 1, .bits = 24}, {0x123456});
    test::PutLe32(file, 18, shape.width);
    test::PutLe32(file, 22, shape.height);
    SourcePicture source;
    std::string error;
    bool loaded = false;
    EXPECT_LE(Allocated([&] { loaded = LoadSourcePictureBytes(file, {}, source, error); }),
              std::size_t{64} << 20);
    ASSERT_TRUE(loaded) << error;
    for (Framing framing : {Framing::kTopLeft, Framing::kFit, Framing::kFill, Framing::kStretch}) {
      Picture picture;
      EXPECT_LE(Allocated([&] {
                  FramePicture(source, {framing, PixelAspect::kPal, 50, 50}, picture);
                }),
                std::size_t{64} << 20);
    }
  }
}

// A WebP file is read only as far as its container goes: bytes after it
// cost nothing.
TEST(Memory, BytesAfterAWebpFileAreNotRead) {
  const test::Bytes webp = test::EncodeTestPicture(
      test::RgbPicture(64, 48, std::vector<std::uint32_t>(64 * 48, 0x336699)), ".webp");
  test::ScratchFolder folder;
  const std::string path = (folder / "padded.webp").string();
  test::Bytes padded = webp;
  padded.resize(webp.size() + (std::size_t{32} << 20));
  test::WriteFile(path, padded);
  SourcePicture source;
  std::string error;
  bool loaded = false;
  EXPECT_LE(Allocated([&] { loaded = LoadSourcePicture(path, {}, source, error); }),
            std::size_t{4} << 20);
  EXPECT_TRUE(loaded) << error;
}

}  // namespace
}  // namespace duoframe
