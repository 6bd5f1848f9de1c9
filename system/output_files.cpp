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
#include "duoframe/disk_reading.h"
#include "duoframe/ifli_file_reading.h"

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

// Reads the file at `path` whole when it holds at most `longest` bytes;
// `size` is then its size, or, for a longer file, its size when the system
// knows it and `longest` + 1 when not (a pipe).
bool ReadUpTo(const std::string& path, std::size_t longest, std::vector<std::uint8_t>& bytes,
              std::uint64_t& size, std::string& error) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) {
    error = "Cannot open file " + path + ": " + std::generic_category().message(errno);
    return false;
  }
  // One byte more tells a file that is too long.
  bytes.resize(longest + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get())) {
    error = "Cannot read file " + path + ": " + std::generic_category().message(errno);
    return false;
  }
  bytes.resize(got);
  size = got;
  struct stat status {};
  if (got > longest && fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uint64_t>(status.st_size) > got)
    size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

std::string Grouped(std::uint64_t value) {  // 100034561 -> "100,034,561"
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// A picture on a disk image: "DISK.d64:NAME".
bool ReadDiskPicture(const std::string& diskPath, const std::string& name, IfliImageBytes& image,
                     OutputFormat* form, std::string& error) {
  constexpr std::size_t kLongestDisk = kDiskImageSize + kDiskBlocks;  // with error bytes
  std::vector<std::uint8_t> disk;
  std::uint64_t size = 0;
  if (!ReadUpTo(diskPath, kLongestDisk, disk, size, error)) return false;
  if (size > kLongestDisk) {
    // Said with the file's own size where it has one (a device has none).
    error = diskPath + ": not a D64 disk image: " +
            (size > kLongestDisk + 1 ? Grouped(size) : "more than " + Grouped(kLongestDisk)) + " bytes, not " +
            Grouped(kDiskImageSize);
    return false;
  }
  DiskDirectory directory;
  std::vector<std::uint8_t> bytes;
  OutputFormat read{};
  if (!ReadDiskDirectory(disk, directory, error) || !ReadDiskFile(disk, directory, name, bytes, error) ||
      !DecodeIfliPicture(bytes, "", image, read, error)) {
    error = diskPath + ": " + error;
    return false;
  }
  if (form != nullptr) *form = read;
  return true;
}

}  // namespace

bool ReadSidTune(const std::string& path, SidTune& tune, std::string& error) {
  // A header and at most 64 KB of tune.
  constexpr std::size_t kLongestFile = 0x7C + 2 + 0x10000;
  std::vector<std::uint8_t> bytes;
  std::uint64_t size = 0;
  if (!ReadUpTo(path, kLongestFile, bytes, size, error)) return false;
  if (size > kLongestFile) {
    error = path + ": not a SID music file: longer than a C64's memory";
    return false;
  }
  if (!ParseSidFile(bytes, tune, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool IsIfliPicturePath(const std::string& path) {
  std::string disk, name;
  return IfliFileFormatOf(path).has_value() || SplitDiskPath(path, disk, name);
}

bool ReadIfliFile(const std::string& path, IfliImageBytes& image, std::string& error,
                  OutputFormat* form) {
  if (std::string disk, name; SplitDiskPath(path, disk, name)) {
    return ReadDiskPicture(disk, name, image, form, error);
  }
  const std::optional<IfliFileFormat> format = IfliFileFormatOf(path);
  if (!format) {
    error = path + ": not an IFLI picture file (.ifli, .prg, .gun, .fp2 or .pp)";
    return false;
  }
  return ReadIfliFile(path, *format, image, error, form);
}

bool ReadIfliFile(const std::string& path, IfliFileFormat format, IfliImageBytes& image,
                  std::string& error, OutputFormat* form) {
  // Every form fits in this.
  constexpr std::size_t kLongestFile = 0x10000;
  std::vector<std::uint8_t> bytes;
  std::uint64_t size = 0;
  if (!ReadUpTo(path, kLongestFile, bytes, size, error)) return false;
  const IfliFileLayout& layout = LayoutOf(format);
  if (size > kLongestFile) {
    // Longer than any form: said with the file's own size where it has one.
    error = "not a " + std::string(layout.name) + " file: " +
            (size > kLongestFile + 1 ? Grouped(size) : "more than " + Grouped(kLongestFile)) +
            " bytes, not " + Grouped(layout.fileSize);
    return false;
  }
  // Read as a file named for the form (a program may be the packed one).
  OutputFormat read{};
  if (!DecodeIfliPicture(bytes, "picture" + std::string(layout.extension), image, read, error))
    return false;
  if (form != nullptr) *form = read;
  return true;
}

bool WriteDiskImage(const std::string& path, std::string_view diskName,
                    const std::vector<DiskFile>& files, std::string& error) {
  std::vector<std::uint8_t> image;
  if (!BuildDiskImage(diskName, files, image, error)) return false;
  return SaveFileAtomically(path, {ByteSpan(image)}, error);
}

}  // namespace duoframe
