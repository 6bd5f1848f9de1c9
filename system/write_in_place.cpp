#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "save_target.h"

namespace duoframe::save {

// Writing in place: no temporary file, no rename. One of this process's own
// descriptors is written through a copy of it, so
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
  sigset_t pipeSignal, previousMask;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool pipeSignalWasPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);

  int err = WriteAll(fd, parts);
  if (close(fd) != 0 && err == 0) err = errno;

  if (err == EPIPE && !pipeSignalWasPending) {
    const timespec noWait{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);

  if (err != 0) {
    error = Message(kCannotWrite, path, err);
    return false;
  }
  return true;
}

}  // namespace duoframe::save
