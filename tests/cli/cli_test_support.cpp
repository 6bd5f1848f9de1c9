/*
 * Makes input pictures, reads results back and runs the converter or a shell script as a child
 * process. RunConvert and RunShell both go through RunProgram, which sends the child's output to
 * files in the working folder, or standard error to a pseudo-terminal, waits for the end and
 * gathers text, exit status and peak memory in a RunResult.
 */
#include "cli_test_support.h"

#include <fcntl.h>
#include <png.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bmp_writer.h"

namespace duoframe::cli_test {
namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return text;  // end of file, or EIO once a terminal's other side is closed
    }
  }
}

}  // namespace

Bytes MakeBmp(int width, int height, const std::function<PixelWord(int, int)>& color) {
  std::vector<std::uint32_t> values;
  values.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) values.push_back(color(x, y));
  }
  test::BmpFormat format;
  format.width = width;
  format.height = height;
  return test::BmpFor(format, values);
}

PixelWord Pattern(int x, int y) {
  // Unsigned, so that large coordinates wrap instead of overflowing. The texture lies in 0..22:
  // (10, 0) gives 79190 % 23 = 1, so red is 7 + 1 = 8, green 0 and blue 5 + 3 = 8.
  const unsigned texture =
      (static_cast<unsigned>(x) * 7919u ^ static_cast<unsigned>(y) * 104729u) % 23u;
  return MakePixel(static_cast<unsigned>(x * 255 / 330) + texture,
                   static_cast<unsigned>(y * 255 / 210),
                   static_cast<unsigned>((x + y) % 256) / 2 + texture * 3);
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives nothing, an empty one gives empty bytes, so a test can tell
// the two apart.
std::optional<Bytes> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::optional<Picture> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // A Picture has a fixed size, so another size is refused before the pixels are read. The
  // reader's state must be freed here; png_image_finish_read frees it itself.
  if (image.width != kPictureWidth || image.height != kPictureHeight) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  Bytes rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  Picture picture{};
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = MakePixel(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return picture;
}

namespace {

// Runs the program args[0] with `args` (argv[0] included) in `workingFolder`.
RunResult RunProgram(const std::vector<std::string>& args, const std::string& workingFolder,
                     bool stderrTerminal) {
  const std::string outPath = workingFolder + "/.stdout";
  const std::string errPath = workingFolder + "/.stderr";
  int master = -1, slave = -1;
  if (stderrTerminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");

  std::vector<char*> argv;
  // execv wants writable strings. The pointers lead into `copies`, which must not change after
  // they are taken.
  std::vector<std::string> copies(args);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err =
        stderrTerminal ? slave : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit leaves the child without flushing the stream buffers or running the exit handlers it
    // inherited from the test program.
    if (out < 0 || err < 0 || ::chdir(workingFolder.c_str()) != 0) ::_exit(127);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (master >= 0) ::close(master);
    ::setenv("CONVERT", DUOFRAME_CONVERT, 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  RunResult result;
  std::string terminalText;
  if (stderrTerminal) {
    ::close(slave);
    // Read before waiting, since a child that fills the terminal's buffer blocks until someone
    // reads. The slave end is closed first, or the read would never meet the end.
    terminalText = ReadAll(master);
    ::close(master);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  result.peakKilobytes = usage.ru_maxrss;
  // Death by a signal is reported as a shell does: SIGTERM, 15, gives 143.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto text = [](const std::string& path) {
    const auto bytes = ReadBytes(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  result.out = text(outPath);
  result.err = stderrTerminal ? terminalText : text(errPath);
  // Removed before returning, so that tests that list the folder do not find them.
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return result;
}

}  // namespace

RunResult RunConvert(const std::vector<std::string>& args, const std::string& workingFolder,
                     bool stderrTerminal) {
  std::vector<std::string> argv = {DUOFRAME_CONVERT};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, workingFolder, stderrTerminal);
}

RunResult RunShell(const std::string& script, const std::string& workingFolder) {
  return RunProgram({"/bin/sh", "-c", script}, workingFolder, false);
}

}  // namespace duoframe::cli_test
