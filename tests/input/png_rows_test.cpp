// A plain PNG picture read in one pass (png_data.h: ReadPngRows), and the
// scaled framings that read it so: the rows as stored, any doubt refused,
// and the same picture (or the same refusal) as through libvips.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "duoframe/picture_reader.h"
#include "duoframe/png_data.h"

namespace duoframe {
namespace {

using Bytes = std::vector<std::uint8_t>;

// PNG stores its numbers with the high byte first: 13 is written as 0, 0, 0, 13.
void PutBe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

Bytes Chunk(const std::string& type, const Bytes& data) {
  // Twelve bytes surround the data: length, type and CRC, four each. The CRC covers type and data
  // but not the length, so it starts at offset 4.
  Bytes chunk(12 + data.size());
  PutBe32(chunk.data(), static_cast<std::uint32_t>(data.size()));
  std::memcpy(chunk.data() + 4, type.data(), 4);
  if (!data.empty()) std::memcpy(chunk.data() + 8, data.data(), data.size());
  PutBe32(chunk.data() + 8 + data.size(),
          static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size()))));
  return chunk;
}

Bytes Deflated(const Bytes& data) {
  // `size` goes in as the room available and comes back as the length used, to which the buffer is
  // then cut.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 1), Z_OK);
  out.resize(size);
  return out;
}

// A picture of random samples; its rows as stored, and as filtered (the
// filter types 0 to 4 in turn, row by row).
struct Picture {
  int width, height, colorType, depth;
  std::vector<Bytes> rows;
  Bytes filtered;
  Bytes deflated;

  Picture(int w, int h, int type, int bits) : width(w), height(h), colorType(type), depth(bits) {
    // Samples per pixel for colour types 0, 2, 4 and 6. A palette picture is not built here;
    // File() can only put its type in the header.
    const int channels = type == 0 ? 1 : type == 2 ? 3 : type == 4 ? 2 : 4;
    // Rounded up to whole bytes: five 1-bit pixels take one byte. The padding bits are random as
    // well, and the tests expect them back as stored.
    const std::size_t rowBytes = (static_cast<std::size_t>(w) * channels * bits + 7) / 8;
    // The filters look back by one whole pixel, or by one byte where pixels are smaller: 6 bytes
    // for 16-bit RGB, 1 for 1-bit grey.
    const std::size_t step = std::max(1, channels * bits / 8);
    // Seeded from the shape and kind, so the same arguments give the same picture in every run.
    std::mt19937 random(static_cast<unsigned>(w * 131 + h * 7 + type * 3 + bits));
    const Bytes zeros(rowBytes, 0);
    for (int y = 0; y < h; ++y) {
      Bytes row(rowBytes);
      for (std::size_t i = 0; i < rowBytes; i += 4) {
        const std::uint32_t bits = random();
        std::memcpy(row.data() + i, &bits, std::min<std::size_t>(4, rowBytes - i));
      }
      // Filters work on the unfiltered row above, and the first row has zeros above it. The
      // reference points into `rows`, so the new row is appended only after its last use.
      const Bytes& above = y > 0 ? rows.back() : zeros;
      const int filter = y % 5;
      filtered.push_back(static_cast<std::uint8_t>(filter));
      for (std::size_t i = 0; i < rowBytes; ++i) {
        const int a = i >= step ? row[i - step] : 0, b = above[i], c = i >= step ? above[i - step] : 0;
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        // One prediction for each filter type: none, left, above, their average, and Paeth. Paeth
        // takes whichever neighbour is nearest to a + b - c, ties going to a, then b. With a = 10,
        // b = 20, c = 12 the distances are 8, 2 and 6, so it picks 20.
        const int predicted[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
        // The difference wraps at 256, as the format requires: 3 less a prediction of 10 is stored
        // as 249.
        filtered.push_back(static_cast<std::uint8_t>(row[i] - predicted[filter]));
      }
      rows.push_back(std::move(row));
    }
    deflated = Deflated(filtered);
  }

  // The file: `before` chunks between the header and the data, `data` for
  // the filtered rows (compressed here).
  Bytes File(const Bytes& before = {}, const Bytes* data = nullptr, int interlace = 0,
             int type = -1) const {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header(13, 0);
    PutBe32(header.data(), static_cast<std::uint32_t>(width));
    PutBe32(header.data() + 4, static_cast<std::uint32_t>(height));
    header[8] = static_cast<std::uint8_t>(depth);
    header[9] = static_cast<std::uint8_t>(type >= 0 ? type : colorType);
    header[12] = static_cast<std::uint8_t>(interlace);
    // Each chunk made here gets a correct CRC, whatever its content, so altered rows reach the
    // reader as well-formed chunks. `before` is inserted as it is and may hold several chunks.
    for (const Bytes& part : {Chunk("IHDR", header), before,
                              Chunk("IDAT", data != nullptr ? Deflated(*data) : deflated),
                              Chunk("IEND", {})})
      file.insert(file.end(), part.begin(), part.end());
    return file;
  }
};

ByteSource Source(const Bytes& bytes) {
  ByteSource source;
  source.memory = bytes;
  source.size = bytes.size();
  return source;
}

// The rows ReadPngRows hands on, or nothing when it refuses the file.
std::optional<std::vector<Bytes>> ReadRows(const Bytes& file) {
  PngHeader header;
  if (!ReadPngHeader(Source(file), header)) return std::nullopt;
  std::vector<Bytes> rows;
  // Rows must arrive from the top, one by one, and each is copied as it comes. Those collected
  // before a failure are dropped, since a refusal gives no rows at all.
  const bool read = ReadPngRows(Source(file), header, [&](int y, const std::uint8_t* row) {
    EXPECT_EQ(y, static_cast<int>(rows.size()));
    rows.emplace_back(row, row + header.rowBytes);
  });
  if (!read) return std::nullopt;
  return rows;
}

struct Kind {
  int colorType, depth;
};
// Each pairing of colour type and depth that PNG allows except the palette ones, which the next
// test expects to be refused.
constexpr Kind kKinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8},
                           {2, 16}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

TEST(PngRows, EveryKindAndFilterComesBackAsStored) {
  for (const Kind kind : kKinds) {
    // One pixel; fewer pixels than a byte of a low depth's samples; rows
    // many blocks of inflated data long.
    for (const auto& [width, height] : {std::pair{1, 1}, {5, 7}, {70000, 4}}) {
      const Picture picture(width, height, kind.colorType, kind.depth);
      const auto rows = ReadRows(picture.File());
      ASSERT_TRUE(rows.has_value()) << kind.colorType << "/" << kind.depth << " " << width;
      EXPECT_TRUE(*rows == picture.rows) << kind.colorType << "/" << kind.depth << " " << width;
    }
  }
}

TEST(PngRows, AnythingButAPlainWholePictureIsRefused) {
  const Picture picture(40, 30, 2, 8);
  const Bytes whole = picture.File();
  const auto edited = [&](auto edit) {
    Bytes file = whole;
    edit(file);
    return file;
  };
  // Changes the rows before they are compressed, so the checksums match and only the content is
  // wrong. `edited` alters the finished file instead, so there the checksum no longer fits.
  const auto withData = [&](auto edit) {
    Bytes data = picture.filtered;
    edit(data);
    return picture.File({}, &data);
  };
  const std::size_t rowBytes = 40 * 3 + 1;
  // The end chunk is 12 bytes, so dropping 12 removes exactly that, and the byte 13 from the end
  // is the last of the data chunk's CRC. Rows are 121 bytes with their filter byte, so offset 121
  // * 29 is the filter of the last of the 30 rows.
  const std::pair<const char*, Bytes> cases[] = {
      {"a palette", picture.File(Chunk("PLTE", Bytes(768, 0)), nullptr, 0, 3)},
      {"interlaced", picture.File({}, nullptr, 1)},
      {"a gamma", picture.File(Chunk("gAMA", {0, 1, 0x86, 0xA0}))},
      {"a transparent colour", picture.File(Chunk("tRNS", Bytes(6, 0)))},
      {"a private chunk", picture.File(Chunk("prVt", {1}))},
      {"a long text", picture.File(Chunk("tEXt", Bytes(100000, 'x')))},
      {"cut before its end chunk", Bytes(whole.begin(), whole.end() - 12)},
      {"cut in its data", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))},
      {"a wrong CRC", edited([](Bytes& file) { file[file.size() - 13] ^= 1; })},
      {"no such filter", withData([&](Bytes& data) { data[rowBytes * 29] = 5; })},
      {"a row short", withData([&](Bytes& data) { data.resize(data.size() - rowBytes); })},
      {"a byte short", withData([](Bytes& data) { data.pop_back(); })},
      {"a byte over", withData([](Bytes& data) { data.push_back(0); })},
  };
  for (const auto& [what, file] : cases) EXPECT_FALSE(ReadRows(file).has_value()) << what;
  Bytes kept = Chunk("tEXt", {'k', 0, 'v'});
  for (const Bytes& more : {Chunk("pHYs", Bytes(9, 1)), Chunk("tIME", Bytes(7, 1))})
    kept.insert(kept.end(), more.begin(), more.end());
  EXPECT_TRUE(ReadRows(picture.File(kept)).has_value());
}

// A private chunk, which libvips passes over, sends a file through libvips.
TEST(PngRows, ScaledPictureIsTheOneLibvipsGives) {
  const LoadRequest scaled{.corner = true, .whole = true};
  for (const Kind kind : kKinds) {
    const Picture picture(2001, 1301, kind.colorType, kind.depth);
    SourcePicture ours, theirs;
    std::string error;
    ASSERT_TRUE(LoadSourcePictureBytes(picture.File(), scaled, ours, error)) << error;
    ASSERT_TRUE(LoadSourcePictureBytes(picture.File(Chunk("prVt", {1})), scaled, theirs, error))
        << error;
    const std::string name = std::to_string(kind.colorType) + "/" + std::to_string(kind.depth);
    // Without a reduction the comparison would not touch the scaling at all.
    EXPECT_LT(ours.sampleWidth, picture.width) << name;  // reduced
    EXPECT_EQ(ours.sampleWidth, theirs.sampleWidth) << name;
    EXPECT_TRUE(ours.samples == theirs.samples) << name;
    EXPECT_TRUE(ours.corner == theirs.corner) << name;
  }
}

TEST(PngRows, DamageIsRefusedInTheDecodersWords) {
  const Picture picture(600, 400, 2, 16);
  Bytes data = picture.filtered;
  // Rows are 3601 bytes, so this division and multiplication land on the filter byte of row 200 of
  // 400. Types end at 4, so 7 is invalid, but only once half the picture is read.
  data[data.size() / 2 / (600 * 6 + 1) * (600 * 6 + 1)] = 7;  // a row's filter
  // Once as a plain file and once with the private chunk, so both ways of reading must end in the
  // same message.
  for (const Bytes& before : {Bytes{}, Chunk("prVt", {1})}) {
    SourcePicture ours;
    std::string error;
    EXPECT_FALSE(LoadSourcePictureBytes(picture.File(before, &data),
                                        {.corner = false, .whole = true}, ours, error));
    EXPECT_EQ(error, "Cannot read picture: libpng read error");
  }
}

}  // namespace
}  // namespace duoframe
