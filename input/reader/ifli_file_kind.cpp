#include "duoframe/ifli_file_kind.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "duoframe/picture_signatures.h"

namespace duoframe {

std::optional<IfliFileFormat> IfliFileFormatOfFile(const std::string& path) {
  if (const auto format = IfliFileFormatOf(path)) return format;
  // A stream (a pipe, a device) is read once, by the picture reader.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  // Every form fits in this; one byte more tells a file that is too long.
  constexpr std::size_t kLongestFile = 0x10000;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(kLongestFile + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()),
                              std::min(bytes.size(), kSignatureBytes));
  if (bytes.size() > kLongestFile || head.size() < kSignatureBytes || MayStartPicture(head))
    return std::nullopt;
  // The forms with signatures first: raw data, told by its size alone, last.
  auto image = std::make_unique<IfliImageBytes>();
  std::string error;
  for (const IfliFileFormat format :
       {IfliFileFormat::kExecutable, IfliFileFormat::kGunpaint, IfliFileFormat::kFunpaint,
        IfliFileFormat::kPixelPerfect, IfliFileFormat::kRaw})
    if (DecodeIfliFile(format, bytes, *image, error)) return format;
  return std::nullopt;
}

}  // namespace duoframe
