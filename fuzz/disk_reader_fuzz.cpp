// libFuzzer target: any bytes as a D64 disk. The bytes are laid on a disk
// from the directory track on (wrapping round to track 1), so that short
// inputs reach the directory and the chains near it; the bytes as they are
// go through the same reader too. Listing the pictures and reading each
// file either succeeds or fails with a one-line message; every picture
// listed reads again by its name.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "duoframe/disk_image.h"
#include "duoframe/disk_reading.h"
#include "duoframe/ifli_file_reading.h"

namespace {

void Check(std::span<const std::uint8_t> disk) {
  using namespace duoframe;
  DiskDirectory directory;
  std::string error;
  if (!ReadDiskDirectory(disk, directory, error)) {
    if (error.empty() || error.find('\n') != std::string::npos || !directory.files.empty())
      std::abort();
    return;
  }
  std::vector<std::uint8_t> bytes;
  for (const DiskDirectoryEntry& entry : directory.files) {
    error.clear();
    if (!ReadDiskFile(disk, directory, entry.name, bytes, error) &&
        (error.empty() || error.find('\n') != std::string::npos))
      std::abort();
    if (bytes.size() > disk.size()) std::abort();
  }
  static IfliImageBytes image;
  for (const DiskPicture& picture : DiskPictures(disk, directory)) {
    OutputFormat form{};
    if (!ReadDiskFile(disk, directory, picture.name, bytes, error) ||
        !DecodeIfliPicture(bytes, "", image, form, error) || form != picture.form)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duoframe;
  static std::vector<std::uint8_t> disk(kDiskImageSize);
  std::fill(disk.begin(), disk.end(), 0);
  const std::size_t start = BlockOffset(kDirectoryTrack, 0);
  for (std::size_t i = 0; i < size && i < disk.size(); ++i) disk[(start + i) % disk.size()] = data[i];
  Check(disk);
  Check(std::span(data, size));
  return 0;
}
