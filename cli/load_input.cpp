#include "load_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "duoframe/source_picture.h"
#include "options.h"

namespace duoframe::cli {
namespace {

// Standard input is read whole; a larger picture than this is refused rather
// than held in memory.
constexpr std::size_t kMaxStandardInput = std::size_t{1} << 30;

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

bool LoadStandardInput(const LoadRequest& request, SourcePicture& picture, std::string& error) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "Cannot read standard input: " + Reason(errno);
      return false;
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxStandardInput) {
      error = "Cannot read standard input: more than 1 GiB";
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return LoadSourcePictureBytes(bytes, request, picture, error);
}

}  // namespace

bool LoadInput(const std::string& input, const FramingSettings& framing, SourcePicture& original,
               Picture& picture, std::string& error) {
  const LoadRequest request = RequestFor(framing);
  const bool loaded = input == kStandardStream ? LoadStandardInput(request, original, error)
                                               : LoadSourcePicture(input, request, original, error);
  if (loaded) {
    FramePicture(original, framing, picture);
    return true;
  }
  if (input == kStandardStream) return false;
  if (error == "Cannot open file " + input) {
    if (const std::string reason = OpenFailureReason(input); !reason.empty())
      error += ": " + reason;
  }
  return false;
}

}  // namespace duoframe::cli
