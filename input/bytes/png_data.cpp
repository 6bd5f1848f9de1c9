#include "duoframe/png_data.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

namespace duoframe {
namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Samples a pixel holds in each colour type; 0 for no such type.
int Channels(std::uint8_t colorType) {
  switch (colorType) {
    case 0:
    case 3:
      return 1;
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 0;
  }
}

// Whether a colour type takes a sample depth.
bool DepthFits(int colorType, int depth) {
  switch (colorType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default:
      return depth == 8 || depth == 16;
  }
}

// Inflates the image data straight into the room `sink` gives (Space(), a
// span never empty), telling it what came (Took(count); false from it stops
// the read), and judges that the bytes of its rows come to exactly `total`
// and end with the stream.
template <class Sink>
class Inflater {
 public:
  Inflater(std::uint64_t total, Sink sink) : total_(total), sink_(sink) {
    if (inflateInit(&z_) != Z_OK) status_ = Z_MEM_ERROR;
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates the next piece of compressed data; false once it is damaged.
  bool Put(const std::uint8_t* data, std::size_t size) {
    if (status_ == Z_STREAM_END && size > 0) status_ = Z_DATA_ERROR;  // data after its end
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(size);
    while (z_.avail_in > 0 && status_ == Z_OK) {
      const std::span<std::uint8_t> space = sink_.Space();
      z_.next_out = space.data();
      z_.avail_out = static_cast<uInt>(space.size());
      status_ = inflate(&z_, Z_NO_FLUSH);
      const std::uint64_t count = space.size() - z_.avail_out;
      if (inflated_ + count > total_) status_ = Z_DATA_ERROR;  // more data than rows
      if (status_ != Z_DATA_ERROR && count > 0 && !sink_.Took(static_cast<std::size_t>(count)))
        status_ = Z_DATA_ERROR;
      inflated_ += count;
      if (status_ == Z_BUF_ERROR) status_ = Z_OK;
      if (status_ == Z_STREAM_END && z_.avail_in > 0) status_ = Z_DATA_ERROR;
    }
    return status_ == Z_OK || status_ == Z_STREAM_END;
  }

  bool Whole() const { return status_ == Z_STREAM_END && inflated_ == total_; }

 private:
  z_stream z_{};
  int status_ = Z_OK;
  std::uint64_t total_;
  std::uint64_t inflated_ = 0;
  Sink sink_;
};

// Judges the filter type of each row as the bytes come.
class FilterTypes {
 public:
  explicit FilterTypes(std::uint64_t rowBytes) : rowBytes_(rowBytes) {}
  std::span<std::uint8_t> Space() { return out_; }
  bool Took(std::size_t size) {
    for (; nextRow_ < position_ + size; nextRow_ += rowBytes_)
      if (out_[nextRow_ - position_] > 4) return false;  // no such filter
    position_ += size;
    return true;
  }

 private:
  std::uint64_t rowBytes_;
  std::uint64_t position_ = 0;  // bytes of rows so far
  std::uint64_t nextRow_ = 0;   // where the next row's filter byte is
  std::array<std::uint8_t, 1 << 18> out_;
};

// Walks every chunk after the header chunk's start, a piece at a time, each
// CRC checked: `chunk(type, length)` says whether to go on, `data(bytes,
// size)` takes the image data. True on reaching the end chunk with the image
// data in one run and every chunk whole.
template <class OnChunk, class OnData>
bool WalkChunks(const ByteSource& source, OnChunk&& chunk, OnData&& data) {
  auto piece = std::make_unique<std::array<std::uint8_t, 1 << 16>>();
  bool dataSeen = false, dataEnded = false;
  std::size_t got = 0;
  for (std::uint64_t position = 8;;) {
    std::uint8_t head[8];
    if (!ReadAt(source, position, head, got) || got != sizeof head) return false;
    const std::uint64_t length = BigEndian32(head);
    const std::string_view type(reinterpret_cast<const char*>(head) + 4, 4);
    if (length > 0x7FFFFFFF || position + 12 + length > source.size) return false;
    if (!chunk(type, length)) return false;
    const bool imageData = type == "IDAT";
    if (imageData && dataEnded) return false;  // image data in two runs
    dataSeen = dataSeen || imageData;
    dataEnded = dataSeen && !imageData;
    uLong crc = crc32(0, head + 4, 4);
    for (std::uint64_t at = 0; at < length;) {
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(piece->size(), length - at));
      if (!ReadAt(source, position + 8 + at, {piece->data(), size}, got) || got != size)
        return false;
      crc = crc32(crc, piece->data(), static_cast<uInt>(size));
      if (imageData && !data(piece->data(), size)) return false;
      at += size;
    }
    std::uint8_t stored[4];
    if (!ReadAt(source, position + 8 + length, stored, got) || got != 4 ||
        BigEndian32(stored) != static_cast<std::uint32_t>(crc))
      return false;
    if (type == "IEND") return dataSeen;
    position += 12 + length;
  }
}

// The chunks a plain picture may hold besides its image data: none of them
// changes the pixels a decoder gives.
bool PlainChunk(std::string_view type, std::uint64_t length) {
  if (type == "IHDR" || type == "IDAT" || type == "IEND" || type == "tIME" || type == "pHYs")
    return true;
  return type == "tEXt" && length <= (std::uint64_t{1} << 16);
}

// Undoes the filter of a row (`row[0]` its type, 0 to 4) in place, against
// the row above (`above`, all zeros for the first); `step` is the bytes a
// pixel (at least 1).
void Unfilter(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes, std::size_t step) {
  std::uint8_t* p = row + 1;
  const std::uint8_t* q = above + 1;
  switch (row[0]) {
    case 1:
      for (std::size_t i = step; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(p[i] + p[i - step]);
      break;
    case 2:
      for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(p[i] + q[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < std::min(step, bytes); ++i)
        p[i] = static_cast<std::uint8_t>(p[i] + (q[i] >> 1));
      for (std::size_t i = step; i < bytes; ++i)
        p[i] = static_cast<std::uint8_t>(p[i] + ((p[i - step] + q[i]) >> 1));
      break;
    case 4:
      for (std::size_t i = 0; i < std::min(step, bytes); ++i)
        p[i] = static_cast<std::uint8_t>(p[i] + q[i]);
      for (std::size_t i = step; i < bytes; ++i) {
        const int a = p[i - step], b = q[i], c = q[i - step];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        p[i] = static_cast<std::uint8_t>(p[i] + predicted);
      }
      break;
    default:
      break;
  }
}

// Inflated bytes of rows, up to a block's worth.
struct Block {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
};

// Blocks of inflated rows passed from the inflating thread to the reading
// one; a few at a time at most. The inflating side is an Inflater's sink.
class Blocks {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 18;
  static constexpr std::size_t kMostBlocks = 8;

  // The inflating side: room in the block being filled, and how much of it
  // was filled; each full block is handed on. False once the reader has
  // stopped.
  std::span<std::uint8_t> Space() {
    if (!filling_.bytes) {
      std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!filling_.bytes) filling_.bytes = std::make_unique<std::uint8_t[]>(kBlockBytes);
    return {filling_.bytes.get() + filling_.size, kBlockBytes - filling_.size};
  }
  bool Took(std::size_t size) {
    filling_.size += size;
    return filling_.size < kBlockBytes || Send();
  }
  // Hands on the last block and says how the inflating ended.
  void End(bool whole) {
    if (filling_.size > 0) Send();
    std::lock_guard lock(mutex_);
    ended_ = true;
    whole_ = whole;
    changed_.notify_all();
  }

  // The reading side: the next block into `block` (its old bytes given
  // back); false at the end.
  bool Next(Block& block) {
    std::unique_lock lock(mutex_);
    if (block.bytes) {
      block.size = 0;
      spare_.push_back(std::move(block));
    }
    changed_.wait(lock, [&] { return !full_.empty() || ended_; });
    if (full_.empty()) return false;
    block = std::move(full_.front());
    full_.pop_front();
    changed_.notify_all();
    return true;
  }
  // The reader stops early: the inflating side ends at its next block.
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }
  bool Whole() {
    std::lock_guard lock(mutex_);
    return ended_ && whole_;
  }

 private:
  bool Send() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return full_.size() < kMostBlocks || stopped_; });
    if (stopped_) return false;
    full_.push_back(std::move(filling_));
    filling_ = {};
    changed_.notify_all();
    return true;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> full_;
  std::vector<Block> spare_;
  Block filling_;
  bool ended_ = false, whole_ = false, stopped_ = false;
};

}  // namespace

bool ReadPngHeader(const ByteSource& source, PngHeader& header) {
  std::uint8_t head[33];  // signature, then the header chunk
  std::size_t got = 0;
  if (!ReadAt(source, 0, head, got) || got != sizeof head ||
      std::memcmp(head, "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) != 0)
    return false;
  const std::uint32_t width = BigEndian32(head + 16), height = BigEndian32(head + 20);
  const int depth = head[24], colorType = head[25], channels = Channels(head[25]);
  if (channels == 0 || !DepthFits(colorType, depth) || head[26] != 0 || head[27] != 0 ||
      head[28] > 1 || width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
    return false;
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  header.depth = depth;
  header.colorType = colorType;
  header.channels = channels;
  header.interlaced = head[28] == 1;
  header.rowBytes =
      static_cast<std::size_t>((std::uint64_t{width} * static_cast<unsigned>(channels * depth) + 7) / 8);
  return true;
}

bool PngDataIsWhole(const ByteSource& source) {
  PngHeader header;
  if (!ReadPngHeader(source, header) || header.interlaced) return false;
  const std::uint64_t rowBytes = header.rowBytes + 1;
  auto filterTypes = std::make_unique<FilterTypes>(rowBytes);
  Inflater<FilterTypes&> rows(rowBytes * static_cast<std::uint64_t>(header.height), *filterTypes);
  return WalkChunks(
             source, [](std::string_view, std::uint64_t) { return true; },
             [&](const std::uint8_t* data, std::size_t size) { return rows.Put(data, size); }) &&
         rows.Whole();
}

bool ReadPngRows(const ByteSource& source, const PngHeader& header,
                 const std::function<void(int y, const std::uint8_t* row)>& row) {
  if (header.interlaced || header.colorType == 3) return false;
  const std::size_t rowBytes = header.rowBytes + 1;
  const std::size_t step = std::max<std::size_t>(1, static_cast<std::size_t>(header.channels * header.depth / 8));
  Blocks blocks;
  std::thread inflating([&] {
    bool whole = false;
    try {
      Inflater<Blocks&> rows(std::uint64_t{rowBytes} * static_cast<std::uint64_t>(header.height),
                             blocks);
      whole = WalkChunks(source, PlainChunk, [&](const std::uint8_t* data, std::size_t size) {
                return rows.Put(data, size);
              }) &&
              rows.Whole();
    } catch (...) {  // no memory: a doubt like any other
      whole = false;
    }
    blocks.End(whole);
  });
  struct Joined {
    Blocks& blocks;
    std::thread& thread;
    ~Joined() {
      blocks.Stop();
      thread.join();
    }
  } joined{blocks, inflating};

  std::vector<std::uint8_t> current(rowBytes), above(rowBytes, 0);
  Block block;
  std::size_t filled = 0;
  int y = 0;
  while (blocks.Next(block)) {
    for (std::size_t at = 0; at < block.size;) {
      const std::size_t n = std::min(rowBytes - filled, block.size - at);
      std::memcpy(current.data() + filled, block.bytes.get() + at, n);
      filled += n;
      at += n;
      if (filled < rowBytes) continue;
      if (current[0] > 4 || y >= header.height) return false;
      Unfilter(current.data(), above.data(), header.rowBytes, step);
      row(y++, current.data() + 1);
      std::swap(current, above);
      filled = 0;
    }
  }
  return blocks.Whole() && y == header.height && filled == 0;
}

}  // namespace duoframe
