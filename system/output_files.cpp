// The output files on the file system: written all-or-nothing, read back.
#include "duoframe/output_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "duoframe/atomic_save.h"

namespace duoframe {

bool WriteIfliFile(const std::string& path, IfliFileFormat format, const IfliImageBytes& image,
                   std::string& error) {
  const std::vector<std::uint8_t> bytes = EncodeIfliFile(format, image);
  return SaveFileAtomically(path, {ByteSpan(bytes)}, error);
}

bool WriteOutputFile(const std::string& path, OutputFormat format, const IfliImageBytes& image,
                     std::string& error, const PackedTune* tune) {
  const std::vector<std::uint8_t> bytes = format == OutputFormat::kPackedExecutable
                                              ? ProgramFileFor(format, image, tune)
                                              : EncodeIfliFile(IfliFileFormatFor(format), image);
  return SaveFileAtomically(path, {ByteSpan(bytes)}, error);
}

namespace {

using OpenFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Opens `path` and reads up to `longest` + 1 bytes of it into `bytes` (one
// byte more than `longest` tells a longer file); the file stays open.
bool ReadUpTo(const std::string& path, std::size_t longest, OpenFile& file, std::vector<std::uint8_t>& bytes,
              std::string& error) {
  file = OpenFile(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = "Cannot open file " + path + ": " + std::generic_category().message(errno);
    return false;
  }
  bytes.resize(longest + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get())) {
    error = "Cannot read file " + path + ": " + std::generic_category().message(errno);
    return false;
  }
  bytes.resize(got);
  return true;
}

}  // namespace

bool ReadSidTune(const std::string& path, SidTune& tune, std::string& error) {
  // A header and at most 64 KB of tune.
  constexpr std::size_t kLongestFile = 0x7C + 2 + 0x10000;
  OpenFile file(nullptr, &std::fclose);
  std::vector<std::uint8_t> bytes;
  if (!ReadUpTo(path, kLongestFile, file, bytes, error)) return false;
  if (bytes.size() > kLongestFile) {
    error = path + ": not a SID music file: longer than a C64's memory";
    return false;
  }
  if (!ParseSidFile(bytes, tune, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool ReadIfliFile(const std::string& path, IfliImageBytes& image, std::string& error) {
  const std::optional<IfliFileFormat> format = IfliFileFormatOf(path);
  if (!format) {
    error = path + ": not an IFLI picture file (.ifli, .prg, .gun, .fp2 or .pp)";
    return false;
  }
  // Every form fits in this; one byte more tells a file that is too long.
  constexpr std::size_t kLongestFile = 0x10000;
  OpenFile file(nullptr, &std::fclose);
  std::vector<std::uint8_t> bytes;
  if (!ReadUpTo(path, kLongestFile, file, bytes, error)) return false;
  const std::size_t got = bytes.size();
  if (got > kLongestFile) {
    // Longer than any form: said with the file's own size where it has one.
    struct stat status {};
    const bool sized = fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) &&
                       static_cast<std::uint64_t>(status.st_size) > got;
    const auto grouped = [](std::uint64_t value) {  // 100034561 -> "100,034,561"
      const std::string digits = std::to_string(value);
      std::string text;
      for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
      }
      return text;
    };
    const IfliFileLayout& layout = LayoutOf(*format);
    error = "not a " + std::string(layout.name) + " file: " +
            (sized ? grouped(static_cast<std::uint64_t>(status.st_size))
                   : "more than " + grouped(kLongestFile)) +
            " bytes, not " + grouped(layout.fileSize);
    return false;
  }
  return DecodeIfliFile(*format, bytes, image, error);
}

bool WriteDiskImage(const std::string& path, std::string_view diskName,
                    const std::vector<DiskFile>& files, std::string& error) {
  std::vector<std::uint8_t> image;
  if (!BuildDiskImage(diskName, files, image, error)) return false;
  return SaveFileAtomically(path, {ByteSpan(image)}, error);
}

}  // namespace duoframe
