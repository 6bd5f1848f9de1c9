#include "load_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "duoframe/picture_reader.h"
#include "options.h"

namespace duoframe::cli {
namespace {

std::string Reason(int err) {
  return std::generic_category().message(err);
}

// Why the reader could not open `path`, asked again of the system; empty when
// it opens now.
std::string OpenFailureReason(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Reason(errno);
  struct stat status {};
  const int statResult = fstat(fd, &status);
  const int err = errno;
  close(fd);
  if (statResult != 0) return Reason(err);
  if (S_ISDIR(status.st_mode)) return Reason(EISDIR);
  if (!S_ISREG(status.st_mode)) return "Not a regular file";
  return {};
}

}  // namespace

const Picture* LoadInput(const std::string& input, const FramingSettings& framing,
                         SourcePicture& original, Picture& scratch, std::string& error) {
  LoadRequest request = RequestFor(framing);
  request.keepOnFailure = false;  // `original` is the workspace's
  const bool loaded =
      input == kStandardStream
          ? LoadSourcePictureStream(STDIN_FILENO, "standard input", request, original, error)
          : LoadSourcePicture(input, request, original, error);
  if (loaded && original.emptyFile) {
    // The desktop program shows an empty input as an empty white picture; a
    // converter that made one would hide a lost file.
    error = "file is empty";
    return nullptr;
  }
  if (loaded) return &FramedPicture(original, framing, scratch);
  if (input == kStandardStream) return nullptr;
  if (error == "Cannot open file " + input) {
    if (const std::string reason = OpenFailureReason(input); !reason.empty())
      error += ": " + reason;
  }
  return nullptr;
}

}  // namespace duoframe::cli
