/*
 * Reads bytes at any offset from a memory block or an open file through one ByteSource. The
 * sources made here only borrow: MemorySource points at the caller's bytes, and OpenFileSource
 * leaves the descriptor with the OpenFile, which closes it, so both must outlive the source.
 */
#include "byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace duoframe::bmp {

bool ReadAt(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> dst,
            std::size_t& count) {
  count = 0;
  // Reading at or past the end succeeds with a count of 0; false is kept for I/O errors.
  if (offset >= source.size || dst.empty()) return true;
  const std::uint64_t available = source.size - offset;
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(dst.size(), available));
  if (source.fd < 0) {
    std::memcpy(dst.data(), source.memory.data() + offset, wanted);
    count = wanted;
    return true;
  }
  // A larger offset would not fit the off_t that pread takes, so it is treated as the end of the
  // data.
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
  // On failure the descriptor stays in `file`, whose destructor closes it.
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
  source = ByteSource{{}, file.fd, static_cast<std::uint64_t>(info.st_size)};
  return true;
}

ByteSource MemorySource(std::span<const std::uint8_t> bytes) {
  return ByteSource{bytes, -1, bytes.size()};
}

}  // namespace duoframe::bmp
