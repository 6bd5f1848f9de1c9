#include "byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

namespace duoframe {

bool ReadAt(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> dst,
            std::size_t& count) {
  count = 0;
  if (offset >= source.size || dst.empty()) return true;
  const std::uint64_t available = source.size - offset;
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(dst.size(), available));
  if (source.fd < 0) {
    std::memcpy(dst.data(), source.memory.data() + offset, wanted);
    count = wanted;
    return true;
  }
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return true;
  while (count < wanted) {
    const ssize_t got =
        pread(source.fd, dst.data() + count, wanted - count, static_cast<off_t>(offset + count));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;  // the file shrank while being read
    count += static_cast<std::size_t>(got);
  }
  return true;
}

OpenFile::~OpenFile() {
  if (fd >= 0) close(fd);
}

bool OpenFileSource(const std::string& path, OpenFile& file, ByteSource& source) {
  // Non-blocking, so that opening a named pipe cannot wait for a writer; only
  // regular files are read.
  file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd < 0) return false;
  struct stat info {};
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
  source = ByteSource{{}, file.fd, static_cast<std::uint64_t>(info.st_size)};
  return true;
}

ByteSource MemorySource(std::span<const std::uint8_t> bytes) {
  return ByteSource{bytes, -1, bytes.size()};
}

namespace {

// Whether `head` (the first bytes, up to 12) may start a picture some reader
// takes: BMP, JPEG, PNG, GIF, WebP, TIFF, HEIF/AVIF. Too few bytes to tell
// is a yes.
bool MayBePicture(std::string_view head) {
  if (head.size() < 12) return true;
  for (std::string_view magic : {std::string_view("BM"), std::string_view("\xFF\xD8\xFF"),
                                 std::string_view("\x89PNG"), std::string_view("GIF8"),
                                 std::string_view("II*\0", 4), std::string_view("MM\0*", 4)})
    if (head.starts_with(magic)) return true;
  return (head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") || head.substr(4, 4) == "ftyp";
}

std::string Reason(int err) {
  return std::generic_category().message(err);
}

}  // namespace

bool ReadStreamInput(int fd, const std::string& name, std::size_t maxBytes, OpenedInput& input,
                     std::string& error) {
  std::vector<std::uint8_t>& bytes = input.bytes;
  bytes.clear();
  std::size_t chunk = 1 << 16;
  for (;;) {
    if (bytes.size() >= 12 && !MayBePicture({reinterpret_cast<const char*>(bytes.data()), 12})) break;
    if (bytes.size() == maxBytes) {
      // One byte more tells a stream of exactly maxBytes from a longer one.
      std::uint8_t extra = 0;
      ssize_t got = 0;
      do got = read(fd, &extra, 1);
      while (got < 0 && errno == EINTR);
      if (got == 0) break;
      error = "Cannot read " + name + ": more than the limit of " +
              std::to_string(maxBytes >> 20) + " MB";
      return false;
    }
    const std::size_t at = bytes.size();
    const std::size_t want = std::min(chunk, maxBytes - at);
    bytes.resize(at + want);
    ssize_t got = 0;
    do got = read(fd, bytes.data() + at, want);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      const int err = errno;
      bytes.clear();
      error = "Cannot read " + name + ": " + Reason(err);
      return false;
    }
    bytes.resize(at + static_cast<std::size_t>(got));
    if (got == 0) break;
    chunk = std::min<std::size_t>(chunk * 2, std::size_t{1} << 24);
  }
  bytes.shrink_to_fit();
  input.source = MemorySource(bytes);
  return true;
}

OpenResult OpenInput(const std::string& path, std::size_t maxBytes, OpenedInput& input,
                     std::string& error) {
  // A named pipe is opened as its readers are, waiting for a writer; other
  // files without waiting (a device may block on open).
  struct stat named {};
  const bool pipe = stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
  input.file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (pipe ? 0 : O_NONBLOCK));
  if (input.file.fd < 0) return OpenResult::kCannotOpen;
  struct stat info {};
  if (fstat(input.file.fd, &info) != 0 || S_ISDIR(info.st_mode)) return OpenResult::kCannotOpen;
  if (S_ISREG(info.st_mode) && info.st_size >= 0) {
    input.source = ByteSource{{}, input.file.fd, static_cast<std::uint64_t>(info.st_size)};
    return OpenResult::kOpened;
  }
  const int flags = fcntl(input.file.fd, F_GETFL);
  if (flags >= 0) fcntl(input.file.fd, F_SETFL, flags & ~O_NONBLOCK);
  return ReadStreamInput(input.file.fd, path, maxBytes, input, error) ? OpenResult::kOpened
                                                                       : OpenResult::kFailed;
}

}  // namespace duoframe
