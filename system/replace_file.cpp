// Replacing a file: the bytes go to a new temporary file beside the target
// (unnamed where the file system allows, so that even a killed save leaves
// nothing behind), which is flushed to the disk and named as the target, or
// renamed over it, only when complete, so the target is at every moment
// either the old file or the new one, also after a crash; the folder is
// flushed after the rename, so that a save reported as done is on the disk
// under its name. The named temporary files of saves in progress are known,
// so that a signal that ends the program removes them first.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "save_target.h"

namespace duoframe::save {
namespace {

constexpr std::size_t kMaxTempStemLength = 200;  // a temporary name stays below NAME_MAX
constexpr int kTempNameAttempts = 100;

// The temporary files being written, for the signal handler: fixed slots, so
// that it reads them without locks or allocation. Constant-initialised (all
// zero), so that they take no time at start and their pages no memory until a
// save uses them.
constexpr std::size_t kSlots = 64;
constexpr std::size_t kSlotLength = 4096;
struct Slot {
  std::atomic<bool> used{false};
  char name[kSlotLength]{};
};
constinit std::array<Slot, kSlots> slots;

// Claims a slot for `name`; -1 when all are taken or the name is too long
// (the save goes on, only without the clean-up).
int Remember(const std::string& name) {
  if (name.size() >= kSlotLength) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!slots[i].used.load() && slots[i].used.compare_exchange_strong(expected, true)) {
      std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void Forget(int slot) {
  if (slot >= 0) slots[static_cast<std::size_t>(slot)].used.store(false);
}

// A temporary file is named and created with the ending signals blocked on
// its thread, counted in `creating`; once a signal handler has set `ending`,
// no new one is begun. The handler waits for those begun on other threads,
// so that none is created after it has looked at the slots.
std::atomic<bool> ending{false};
std::atomic<int> creating{0};
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes every temporary file in progress, then ends the program as the
// signal would have.
void RemoveTemporariesAndDie(int signal) {
  ending.store(true);
  while (creating.load() != 0) {
    // another thread is between naming its temporary file and creating it
  }
  for (Slot& slot : slots)
    if (slot.used.load()) unlink(slot.name);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// A save that fails because a signal is ending the program (its temporary
// file removed under it) waits here for the end instead of reporting it.
void WaitIfEnding() {
  if (!ending.load()) return;
  for (;;) pause();
}

// Blocks the ending signals on this thread while it lives.
struct EndingSignalsBlocked {
  sigset_t previous;
  EndingSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : kEndingSignals) sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  }
  ~EndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;
};

// Gives a new name ".<name>.XXXXXX" beside `targetName` to a file that
// `create` makes under it (false with errno set when it cannot, EEXIST when
// the name is taken). Returns 0 or an errno value.
template <typename Create>
int NameTemporary(const std::string& targetName, std::string& tempName, int& slot, Create create) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
  const std::string stem =
      FolderOf(targetName) + "." + BaseOf(targetName).substr(0, kMaxTempStemLength) + ".";
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    tempName = stem;
    for (int i = 0; i < 6; ++i) tempName += kLetters[pick(random)];
    int err = 0;
    bool begun = false;
    bool created = false;
    {
      const EndingSignalsBlocked blocked;
      creating.fetch_add(1);
      begun = !ending.load();
      if (begun) {
        // Known before it exists, so that no moment has it on disk unknown.
        slot = Remember(tempName);
        created = create(tempName.c_str());
        err = errno;
      }
      creating.fetch_sub(1);
    }
    if (!begun) {
      WaitIfEnding();
      return EINTR;
    }
    if (created) return 0;
    Forget(slot);
    slot = -1;
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

// Creates a new, empty file ".<name>.XXXXXX" beside `targetName`, with mode
// 0666 so that the umask (and a default ACL of the folder) apply as for any
// new file. Returns 0 or an errno value.
int CreateTemporary(const std::string& targetName, std::string& tempName, int& fd, int& slot) {
  return NameTemporary(targetName, tempName, slot, [&](const char* name) {
    fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0;
  });
}

// A file without a name in the target's folder, where the file system has
// them; -1 where it has not.
int OpenUnnamed(const std::string& targetName) {
  const std::string folder = FolderOf(targetName);
  return open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Gives the unnamed file `fd` the name `name`; false with errno when it cannot
// (EEXIST when the name is taken).
bool LinkUnnamed(int fd, const char* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;  // no /proc: the privileged way
  return linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0;
}

// A replacement keeps the owner and permissions of the file it replaces.
void KeepOwnerAndMode(int fd, const Target& target) {
  if (!target.exists) return;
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

// Makes the rename durable; a folder that cannot be synced changes nothing
// about the save, which is complete by then.
void SyncFolder(const std::string& targetName) {
  const std::string folder = FolderOf(targetName);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Renames the written temporary `tempName` over the target, all or nothing,
// and flushes the folder; the temporary is removed when that fails.
bool RenameIntoPlace(const std::string& path, const Target& target, const std::string& tempName,
                     int slot, std::string& error) {
  if (rename(tempName.c_str(), target.name.c_str()) != 0) {
    const int err = errno;
    WaitIfEnding();
    unlink(tempName.c_str());
    Forget(slot);
    error = Message(kCannotReplace, path, err);
    return false;
  }
  Forget(slot);
  SyncFolder(target.name);
  return true;
}

// The bytes go to the unnamed file `fd`, which is named when complete: a new
// file directly under its name; a file that exists is replaced by a rename
// from a temporary name, which exists only between the two calls. Closes fd.
bool ReplaceFromUnnamed(const std::string& path, const Target& target, int fd,
                        std::initializer_list<ByteSpan> parts, std::string& error) {
  int err = WriteAll(fd, parts);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (err != 0) {
    close(fd);
    WaitIfEnding();
    error = Message(kCannotWrite, path, err);
    return false;
  }
  if (!target.exists) {
    if (LinkUnnamed(fd, target.name.c_str())) {
      close(fd);
      SyncFolder(target.name);
      return true;
    }
    if (errno != EEXIST) {
      err = errno;
      close(fd);
      error = Message(kCannotCreate, path, err);
      return false;
    }
  }
  std::string tempName;
  int slot = -1;
  err = NameTemporary(target.name, tempName, slot,
                      [&](const char* name) { return LinkUnnamed(fd, name); });
  close(fd);
  if (err != 0) {
    error = Message(kCannotCreate, path, err);
    return false;
  }
  return RenameIntoPlace(path, target, tempName, slot, error);
}

}  // namespace

bool ReplaceFile(const std::string& path, const Target& target,
                 std::initializer_list<ByteSpan> parts, std::string& error) {
  // A file the user may not write stays as it is, as it would when opened for
  // writing.
  if (target.exists && faccessat(AT_FDCWD, target.name.c_str(), W_OK, AT_EACCESS) != 0) {
    error = Message(kCannotCreate, path, errno);
    return false;
  }

  std::string tempName;
  int fd = -1;
  int slot = -1;
  if (const int unnamed = OpenUnnamed(target.name); unnamed >= 0) {
    KeepOwnerAndMode(unnamed, target);
    return ReplaceFromUnnamed(path, target, unnamed, parts, error);
  }
  if (const int err = CreateTemporary(target.name, tempName, fd, slot)) {
    error = Message(kCannotCreate, path, err);
    return false;
  }
  KeepOwnerAndMode(fd, target);

  int err = WriteAll(fd, parts);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    WaitIfEnding();
    unlink(tempName.c_str());
    Forget(slot);
    error = Message(kCannotWrite, path, err);
    return false;
  }
  return RenameIntoPlace(path, target, tempName, slot, error);
}

}  // namespace duoframe::save

namespace duoframe {

void RemoveTemporaryFilesOnSignals() {
  for (int signal : save::kEndingSignals) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: stays so
    action = {};
    action.sa_handler = save::RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace duoframe
