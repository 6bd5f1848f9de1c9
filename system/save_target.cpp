/*
 * Finds out which file a save finally writes, and provides the message, path and write helpers
 * that both ways of saving use. ResolveTarget walks the path's symbolic links one hop at a time:
 * lstat tells whether the name is missing, a real file or another link, and a link in a descriptor
 * folder ends the walk early. The Target it fills records what was found, and errors travel as
 * errno values until Message turns them into text.
 */
#include "save_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace duoframe::save {

std::string Message(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::generic_category().message(err);
}

std::string FolderOf(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string BaseOf(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit
constexpr std::size_t kMaxLinkLength = 1 << 16;

// Returns 0 or an errno value.
int ReadLink(const std::string& name, std::string& link) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink(name.c_str(), buffer.data(), buffer.size());
    if (length < 0) return errno;
    // readlink cuts a long link without an error, so a result that fills the buffer may be
    // incomplete: 256 bytes read into 256 are read again into 512.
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
  // Both /proc/123/fd and /proc/123/task/456/fd give "123": the text from index 6 up to the next
  // slash.
  const std::string pid = name.substr(6, name.find('/', 6) - 6);
  return pid == std::to_string(getpid()) ? FolderKind::kOwnDescriptors : FolderKind::kDescriptors;
}

// A descriptor link's number ("1" -> 1); -1 when the name is not a number.
int DescriptorNumber(const std::string& base) {
  // At most nine digits, so that stoi cannot overflow an int.
  if (base.empty() || base.size() > 9 || base.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stoi(base);
}

}  // namespace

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
    // Checked before the link is read, since a descriptor link may read as "pipe:[123]", which is
    // no path; stat then follows it to the open file itself.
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
    // A relative link counts from the folder that holds it: "dir/a" holding "b" leads to "dir/b".
    name = !link.empty() && link.front() == '/' ? link : FolderOf(name) + link;
  }
  return ELOOP;
}

int WriteAll(int fd, std::initializer_list<ByteSpan> parts) {
  for (const ByteSpan part : parts) {
    // write may take fewer bytes than asked, so the rest of the part is offered again from `done`.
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

}  // namespace duoframe::save
