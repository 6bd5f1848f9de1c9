#include "duoframe/atomic_save.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <random>
#include <system_error>

namespace duoframe {
namespace {

constexpr const char* kCannotCreate = "Cannot create file";
constexpr const char* kCannotWrite = "Cannot write file";
constexpr const char* kCannotReplace = "Cannot replace file";

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit
constexpr std::size_t kMaxLinkLength = 1 << 16;
constexpr std::size_t kMaxTempStemLength = 200;  // a temporary name stays below NAME_MAX
constexpr int kTempNameAttempts = 100;

std::string Message(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::generic_category().message(err);
}

// "dir/name" -> "dir/"; "name" -> "".
std::string FolderOf(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string BaseOf(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Returns 0 or an errno value.
int ReadLink(const std::string& name, std::string& link) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink(name.c_str(), buffer.data(), buffer.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      link = std::move(buffer);
      return 0;
    }
    if (buffer.size() >= kMaxLinkLength) return ENAMETOOLONG;
    buffer.resize(buffer.size() * 2);
  }
}

enum class FolderKind { kOther, kDescriptors, kOwnDescriptors };

// Whether `folder` is a process's descriptor folder, /proc/<pid>/fd or
// /proc/<pid>/task/<tid>/fd (also when reached through /proc/self,
// /proc/thread-self or /dev/fd), and whether that process is this one.
FolderKind KindOfFolder(const std::string& folder) {
  char* real = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (real == nullptr) return FolderKind::kOther;
  const std::string name = real;
  free(real);
  if (!name.starts_with("/proc/") || !name.ends_with("/fd")) return FolderKind::kOther;
  const std::string pid = name.substr(6, name.find('/', 6) - 6);
  return pid == std::to_string(getpid()) ? FolderKind::kOwnDescriptors : FolderKind::kDescriptors;
}

// A descriptor link's number ("1" -> 1); -1 when the name is not a number.
int DescriptorNumber(const std::string& base) {
  if (base.empty() || base.size() > 9 || base.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stoi(base);
}

// The file that the bytes finally go to.
struct Target {
  std::string name;  // the path with its symbolic links followed
  bool exists = false;
  struct stat status {};
  // The path leads through a link in a process's descriptor folder
  // (/dev/stdout, /proc/self/fd/N): the file is open elsewhere, and may be
  // open for appending, so it is written in place, never replaced.
  bool throughDescriptor = false;
  int ownDescriptor = -1;  // that descriptor, when it is one of this process's
};

// Follows symbolic links from `path`; the last name need not exist (a link
// may point to a file yet to be made). A descriptor link ends the walk: what
// it names (a pipe, a socket, a file being appended to) is not a path to
// follow. Returns 0 or an errno value.
int ResolveTarget(const std::string& path, Target& target) {
  std::string name = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat status {};
    if (lstat(name.c_str(), &status) != 0) {
      if (errno != ENOENT) return errno;
      target = Target{name, false, {}};
      return 0;
    }
    if (!S_ISLNK(status.st_mode)) {
      target = Target{name, true, status};
      return 0;
    }
    if (const FolderKind kind = KindOfFolder(FolderOf(name)); kind != FolderKind::kOther) {
      target = Target{path, true, {}, true};
      if (stat(path.c_str(), &target.status) != 0) return errno;
      const int number = DescriptorNumber(BaseOf(name));
      if (kind == FolderKind::kOwnDescriptors && number >= 0 && fcntl(number, F_GETFD) >= 0)
        target.ownDescriptor = number;
      return 0;
    }
    std::string link;
    if (const int err = ReadLink(name, link)) return err;
    name = !link.empty() && link.front() == '/' ? link : FolderOf(name) + link;
  }
  return ELOOP;
}

// Returns 0 or an errno value.
int WriteAll(int fd, std::initializer_list<ByteSpan> parts) {
  for (const ByteSpan part : parts) {
    std::size_t done = 0;
    while (done < part.size()) {
      const ssize_t written = write(fd, part.data() + done, part.size() - done);
      if (written < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += static_cast<std::size_t>(written);
    }
  }
  return 0;
}

// Creates a new, empty file ".<name>.XXXXXX" beside `target_name`, with mode
// 0666 so that the umask (and a default ACL of the folder) apply as for any
// new file. Returns 0 or an errno value.
int CreateTemporary(const std::string& target_name, std::string& temp_name, int& fd) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
  const std::string stem =
      FolderOf(target_name) + "." + BaseOf(target_name).substr(0, kMaxTempStemLength) + ".";
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    temp_name = stem;
    for (int i = 0; i < 6; ++i) temp_name += kLetters[pick(random)];
    fd = open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Makes the rename durable; a folder that cannot be synced changes nothing
// about the save, which is complete by then.
void SyncFolder(const std::string& target_name) {
  const std::string folder = FolderOf(target_name);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A device, a pipe or a file open elsewhere: no temporary file, no rename.
// One of this process's own descriptors is written through a copy of it, so
// that its position and its append mode hold; any other target is opened
// through the path as given, a regular file (one that another process holds
// open) for appending. A reader that goes away gives an error, not SIGPIPE.
bool WriteInPlace(const std::string& path, const Target& target,
                  std::initializer_list<ByteSpan> parts, std::string& error) {
  const int flags =
      O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISREG(target.status.st_mode) ? O_APPEND : 0);
  const int fd = target.ownDescriptor >= 0 ? fcntl(target.ownDescriptor, F_DUPFD_CLOEXEC, 0)
                                           : open(path.c_str(), flags);
  if (fd < 0) {
    error = Message(kCannotCreate, path, errno);
    return false;
  }
  sigset_t pipe_signal, previous_mask;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool pipe_signal_was_pending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous_mask);

  int err = WriteAll(fd, parts);
  if (close(fd) != 0 && err == 0) err = errno;

  if (err == EPIPE && !pipe_signal_was_pending) {
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);

  if (err != 0) {
    error = Message(kCannotWrite, path, err);
    return false;
  }
  return true;
}

}  // namespace

bool SaveFileAtomically(const std::string& path, std::initializer_list<ByteSpan> parts,
                        std::string& error) {
  if (path.empty()) {
    error = Message(kCannotCreate, path, ENOENT);
    return false;
  }
  Target target;
  if (const int err = ResolveTarget(path, target)) {
    error = Message(kCannotCreate, path, err);
    return false;
  }
  if (target.throughDescriptor || (target.exists && !S_ISREG(target.status.st_mode))) {
    return WriteInPlace(path, target, parts, error);
  }
  // A file the user may not write stays as it is, as it would when opened for
  // writing.
  if (target.exists && faccessat(AT_FDCWD, target.name.c_str(), W_OK, AT_EACCESS) != 0) {
    error = Message(kCannotCreate, path, errno);
    return false;
  }

  std::string temp_name;
  int fd = -1;
  if (const int err = CreateTemporary(target.name, temp_name, fd)) {
    error = Message(kCannotCreate, path, err);
    return false;
  }
  if (target.exists) {
    // Best effort: only the owner or the superuser may change these, and a
    // file system without them saves the bytes all the same.
    if ((target.status.st_uid != geteuid() || target.status.st_gid != getegid()) &&
        fchown(fd, target.status.st_uid, target.status.st_gid) != 0) {
      // the replacement belongs to the user who saved it
    }
    if (fchmod(fd, target.status.st_mode & 07777) != 0) {
      // the replacement keeps the permissions of a new file
    }
  }

  int err = WriteAll(fd, parts);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    unlink(temp_name.c_str());
    error = Message(kCannotWrite, path, err);
    return false;
  }
  if (rename(temp_name.c_str(), target.name.c_str()) != 0) {
    err = errno;
    unlink(temp_name.c_str());
    error = Message(kCannotReplace, path, err);
    return false;
  }
  SyncFolder(target.name);
  return true;
}

}  // namespace duoframe
