// IFLI picture files told by their content when their name does not tell:
// every form saved under a bare name opens again as that form; a file that
// starts as a picture, or holds no form whole, is not taken for one.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "duoframe/ifli_file_kind.h"
#include "scratch_folder.h"

namespace duoframe {
namespace {

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(IfliFileKind, EachFormUnderABareNameIsToldByItsContent) {
  test::ScratchFolder folder;
  auto image = std::make_unique<IfliImageBytes>();
  for (std::size_t i = 0; i < image->size(); ++i) (*image)[i] = static_cast<std::uint8_t>(i * 7);
  for (const IfliFileFormat format : kIfliFileFormats) {
    SCOPED_TRACE(LayoutOf(format).name);
    const auto path = folder / ("picture" + std::to_string(static_cast<int>(format)));
    Write(path, EncodeIfliFile(format, *image));
    EXPECT_EQ(IfliFileFormatOfFile(path.string()), format);
  }
}

TEST(IfliFileKind, PicturesAndOtherFilesAreNotTakenForOne) {
  test::ScratchFolder folder;
  // Raw data has the size alone: a picture of that size stays a picture.
  std::vector<std::uint8_t> png(LayoutOf(IfliFileFormat::kRaw).fileSize, 0);
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  std::copy(std::begin(signature), std::end(signature), png.begin());
  Write(folder / "picture", png);
  EXPECT_EQ(IfliFileFormatOfFile((folder / "picture").string()), std::nullopt);
  Write(folder / "notes", std::vector<std::uint8_t>(40000, 'a'));
  EXPECT_EQ(IfliFileFormatOfFile((folder / "notes").string()), std::nullopt);
  // The name decides when it names a form.
  EXPECT_EQ(IfliFileFormatOfFile((folder / "missing.gun").string()), IfliFileFormat::kGunpaint);
}

}  // namespace
}  // namespace duoframe
