#pragma once
// Where the reader's bytes come from: a block of memory or an open file, read
// at any offset. The decoders ask only for the bytes they need, so a large
// file is never read as a whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace duoframe::bmp {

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

}  // namespace duoframe::bmp
