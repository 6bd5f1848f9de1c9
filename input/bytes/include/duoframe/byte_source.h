#pragma once
// Where the readers' bytes come from: a block of memory or an open regular
// file, read at any offset. An input is opened once; every reader it passes
// works from that one open file or its bytes, so what is checked is what is
// decoded. The decoders ask only for the bytes they need, so a large file is
// never read as a whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace duoframe {

// Little-endian numbers in a file's bytes.
inline std::uint32_t Le16(const std::uint8_t* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8;
}
inline std::uint32_t Le32(const std::uint8_t* p) {
  return Le16(p) | Le16(p + 2) << 16;
}

struct ByteSource {
  std::span<const std::uint8_t> memory;  // the bytes, when fd < 0
  int fd = -1;                           // an open regular file, read with pread
  std::uint64_t size = 0;                // total bytes available
};

// Copies up to dst.size() bytes starting at offset into dst and sets count to
// the number copied, which is short only where the source ends. Returns false
// on an I/O error.
bool ReadAt(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> dst,
            std::size_t& count);

// An open file that closes itself.
struct OpenFile {
  int fd = -1;
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();
};

// Opens a regular file for reading and describes it as a source. Returns
// false when the path does not name a regular file that can be read (missing,
// access denied, a folder or a device).
bool OpenFileSource(const std::string& path, OpenFile& file, ByteSource& source);

ByteSource MemorySource(std::span<const std::uint8_t> bytes);

// Reads a source front to back through a buffer (large: keep it on the heap).
class ByteReader {
 public:
  explicit ByteReader(const ByteSource& source, std::uint64_t start = 0)
      : source_(source), position_(start) {}

  // The next byte; false at the end of the data or on an I/O error.
  bool Byte(std::uint8_t& b) {
    if (next_ == length_ && !Refill()) return false;
    b = buffer_[next_++];
    return true;
  }

  void Skip(std::uint64_t count) {
    const std::uint64_t buffered = length_ - next_;
    if (count <= buffered) {
      next_ += static_cast<std::size_t>(count);
      return;
    }
    position_ += count - buffered;
    next_ = length_ = 0;
  }

  std::uint64_t Position() const { return position_ - (length_ - next_); }

  // Skips to the next 0xFF byte; false when there is none.
  bool SkipToFf() {
    for (;;) {
      const std::uint8_t* at = std::find(buffer_ + next_, buffer_ + length_, 0xFF);
      if (at != buffer_ + length_) {
        next_ = static_cast<std::size_t>(at - buffer_);
        return true;
      }
      next_ = length_;
      if (!Refill()) return false;
    }
  }

 private:
  bool Refill() {
    std::size_t count = 0;
    if (!ReadAt(source_, position_, buffer_, count) || count == 0) return false;
    position_ += count;
    length_ = count;
    next_ = 0;
    return true;
  }

  const ByteSource& source_;
  std::uint64_t position_;
  std::uint8_t buffer_[64 * 1024];
  std::size_t length_ = 0;
  std::size_t next_ = 0;
};


// An input opened once: a regular file is read where it lies; anything else
// (standard input, a pipe, a named pipe, a device) is read whole, up to
// maxBytes, into `bytes` while it is small and into `spill`, an unnamed
// temporary file, when it is larger, and read from there. Reading it costs
// time in proportion to its size, and memory no more than a small picture's
// file.
struct OpenedInput {
  OpenFile file;
  OpenFile spill;
  std::vector<std::uint8_t> bytes;
  ByteSource source;
};

enum class OpenResult { kOpened, kCannotOpen, kFailed };

// Opens `path`. kCannotOpen when it cannot be opened or is a folder (the
// caller reports it); kFailed with `error` when a stream fails or passes
// maxBytes. A stream whose first bytes start no picture format the readers
// know is not read further: those bytes are all a reader needs to refuse it.
OpenResult OpenInput(const std::string& path, std::size_t maxBytes, OpenedInput& input,
                     std::string& error);

// Reads the stream `fd` (standard input) into `input` the same way; `name` is
// what messages call it. Standard input redirected from a regular file is
// read where it lies.
bool ReadStreamInput(int fd, const std::string& name, std::size_t maxBytes, OpenedInput& input,
                     std::string& error);

}  // namespace duoframe
