// Writes small BMP files of every kind the reader accepts into a folder, as
// seeds for the fuzzer: input_fuzz_seeds <folder>.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_writer.h"

using duoframe::PixelWord;
using duoframe::test::BmpFor;
using duoframe::test::BmpFormat;
using duoframe::test::Bytes;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  // The stream is a temporary, so each file is flushed and closed when the statement ends. An
  // ofstream makes files but no directories, so the folder must exist beforehand.
  auto write = [&](const std::string& name, const Bytes& bytes) {
    std::ofstream(folder + "/" + name + ".bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  };
  struct Kind {
    const char* name;
    int headerSize;
    int bits;
    std::uint32_t compression;
    // The number of palette entries, 0 where pixels hold their colour directly. It also chooses
    // below between palette indices and full 32-bit values.
    int palette;
    std::array<std::uint32_t, 3> masks;
  } const kinds[] = {
      {"pal1", 40, 1, 0, 2, {}},
      {"pal4", 40, 4, 0, 16, {}},
      {"pal8", 40, 8, 0, 256, {}},
      {"rle8", 40, 8, 1, 256, {}},
      {"rle4", 40, 4, 2, 16, {}},
      {"rgb555", 40, 16, 0, 0, {}},
      {"masks565", 40, 16, 3, 0, {0xF800, 0x07E0, 0x001F}},
      {"masks565v4", 108, 16, 3, 0, {0xF800, 0x07E0, 0x001F}},
      {"rgb24", 40, 24, 0, 0, {}},
      {"rgb24v5", 124, 24, 0, 0, {}},
      {"rgb32", 40, 32, 0, 0, {}},
      {"masks32", 40, 32, 3, 0, {0xFF00, 0xFF0000, 0xFF000000}},
      {"core4", 12, 4, 0, 16, {}},
      {"core24", 12, 24, 0, 0, {}},
  };
  for (const auto& k : kinds) {
    for (bool topDown : {false, true}) {
      // The 12-byte header holds its height as an unsigned 16-bit number, and a top-down picture
      // is marked by a negative height, so that pair cannot be written.
      if (topDown && k.headerSize == 12) continue;
      BmpFormat format{.width = 13,
                       .height = 5,
                       .topDown = topDown,
                       .bits = k.bits,
                       .compression = k.compression,
                       .headerSize = k.headerSize};
      for (int i = 0; i < k.palette; ++i) {
        format.palette.push_back(duoframe::MakePixel(i * 29, 255 - i, i * 7));
      }
      format.masks = k.masks;
      std::vector<std::uint32_t> values;
      for (int y = 0; y < format.height; ++y) {
        for (int x = 0; x < format.width; ++x) {
          // x / 3 runs from 0 to 4 and y * 5 steps over that range, so the runs are numbered 0 to
          // 24. The odd multiplier spreads them over 32 bits and keeps them distinct.
          const std::uint32_t v = static_cast<std::uint32_t>(x / 3 + y * 5) * 2654435761u;
          // Indices change only every four columns, which gives the run-length kinds repeats to
          // pack. At 13 by 5 the sum reaches 3 + 4 = 7, so the remainder matters only for two
          // entries.
          values.push_back(k.palette ? (x / 4 + y) % static_cast<std::uint32_t>(k.palette) : v);
        }
      }
      write(std::string(k.name) + (topDown ? "_topdown" : ""), BmpFor(format, values));
    }
  }
  // Moves, an end of row and a literal, which the encoder above never writes.
  for (std::uint32_t compression : {1u, 2u}) {
    const int bits = compression == 1 ? 8 : 4;
    BmpFormat format{.width = 8, .height = 4, .bits = bits, .compression = compression};
    format.palette.assign(1u << bits, 0x00406080);
    format.palette[1] = 0x00FF0000;
    // Read as 8 bits: a run of two, a move 3 across and 1 along, a literal of three indices with
    // its pad byte, end of row, a run of four, end of picture. At 4 bits the three indices fit in
    // the bytes 1 and 2, so the following 1, 0 becomes a run of one and the stream stays in step.
    write(
        compression == 1 ? "rle8_moves" : "rle4_moves",
        duoframe::test::BmpFile(format, {2, 1, 0, 2, 3, 1, 0, 3, 1, 2, 1, 0, 0, 0, 4, 0x11, 0, 1}));
  }
  write("empty", {});
  Bytes cut =
      BmpFor({.width = 4, .height = 4, .bits = 24}, std::vector<std::uint32_t>(16, 0x808080));
  // Rows are 4 * 3 = 12 bytes with no padding, so losing 20 bytes takes one row and 8 bytes of
  // another, while the headers still promise 48.
  cut.resize(cut.size() - 20);
  write("rgb24_short", cut);
  return 0;
}
