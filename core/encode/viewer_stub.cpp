// The constant first bytes of every executable file: the viewer program
// assembled from viewer.asm, and the load address in front of it.
#include <algorithm>

#include "duoframe/ifli_files.h"

namespace duoframe {
namespace {

constexpr std::uint8_t kViewerBytes[] = {
#include "viewer_bytes.inc"
};
static_assert(sizeof(kViewerBytes) == kViewerStubSize, "the viewer must fill $0801-$0AFF");
static_assert(kLoadAddress + kViewerStubSize == kExecutableImage, "the image follows the viewer");

}  // namespace

const std::array<std::uint8_t, kViewerStubSize>& ViewerStub() {
  static const std::array<std::uint8_t, kViewerStubSize> stub = [] {
    std::array<std::uint8_t, kViewerStubSize> bytes{};
    std::copy(std::begin(kViewerBytes), std::end(kViewerBytes), bytes.begin());
    return bytes;
  }();
  return stub;
}

const std::array<std::uint8_t, kExecutableHeaderSize>& ExecutableHeader() {
  static const std::array<std::uint8_t, kExecutableHeaderSize> header = [] {
    std::array<std::uint8_t, kExecutableHeaderSize> bytes{};
    bytes[0] = kLoadAddress & 0xFF;
    bytes[1] = kLoadAddress >> 8;
    std::copy(std::begin(kViewerBytes), std::end(kViewerBytes), bytes.begin() + 2);
    return bytes;
  }();
  return header;
}

}  // namespace duoframe
