#include "atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace duoframe::cli {
namespace {

std::string Reason(int errorNumber) {
  return std::error_code(errorNumber, std::generic_category()).message();
}

// A name beside the target that no other writer in this or another process
// picks: the process id and a per-process counter.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path target(path);
  std::filesystem::path name = target.parent_path();
  std::string base = ".";
  base.append(target.filename().string()).append(".tmp").append(std::to_string(::getpid()));
  base.append("-").append(std::to_string(counter++));
  name /= base;
  return name.string();
}

// Writes all of `bytes` to `fd`; returns 0 or an errno value.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// A device or a pipe (/dev/null, /dev/stdout): written in place, never
// replaced by a renamed file.
bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// The file a symbolic link points to, so that the link itself stays.
std::string LinkTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;  // a dangling link is replaced itself
  std::string target(resolved);
  ::free(resolved);
  return target;
}

}  // namespace

bool SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                        std::string& error) {
  auto fail = [&](int errorNumber) {
    error = "Cannot create file " + path + ": " + Reason(errorNumber);
    return false;
  };
  if (path.empty() || path.ends_with('/')) return fail(EISDIR);

  if (IsSpecialFile(path)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    const int written = WriteAll(fd, bytes);
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return written == 0 && closed == 0 ? true : fail(written != 0 ? written : closed);
  }

  const std::string target = LinkTarget(path);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = TemporaryName(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return fail(errno);
  }
  if (fd < 0) return fail(EEXIST);

  if (const int written = WriteAll(fd, bytes); written != 0) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(written);
  }
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    return fail(saved);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    return fail(saved);
  }
  return true;
}

}  // namespace duoframe::cli
