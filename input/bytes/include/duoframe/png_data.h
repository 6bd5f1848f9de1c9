#pragma once
// A PNG file's image data read with zlib alone.
//
// PngDataIsWhole judges whether the data is whole: every chunk's CRC, the
// compressed data inflated to exactly the bytes its rows need, each row's
// filter type valid, the stream's own checksum, and the end chunk. Nothing
// is unfiltered or converted, so it costs about what zlib needs to inflate
// the data; a reader that wants only the first rows of a large picture
// decodes those and judges the rest this way.
//
// ReadPngRows reads a plain picture's rows, judged the same way: inflated on
// a thread of its own while the rows are unfiltered (the current and the
// previous row held) and handed on, top to bottom, as stored. Plain: not
// interlaced, no palette, and no chunk but the header, the image data, the
// end and the few that never change a decoder's pixels (small tEXt, tIME,
// pHYs), so the rows are the samples any decoder gives.
//
//   if (PngDataIsWhole(source)) /* decode only the rows needed */;
//
//   PngHeader header;
//   if (ReadPngHeader(source, header) && /* a kind the reader takes */ &&
//       ReadPngRows(source, header, [&](int y, const std::uint8_t* row) { ... }))
//     /* every row came, and the data is whole */;
//   else /* decode it otherwise, and let that decoder judge it */;

#include <cstddef>
#include <cstdint>
#include <functional>

#include "duoframe/byte_source.h"

namespace duoframe {

// True for a non-interlaced PNG file whose data is whole as above; false for
// anything else (another format, an interlaced picture, any fault), which
// the decoder is then left to read through and judge in its own words.
bool PngDataIsWhole(const ByteSource& source);

// The header chunk, its values valid together.
struct PngHeader {
  int width = 0;
  int height = 0;
  int depth = 0;      // bits a sample: 1, 2, 4, 8 or 16
  int colorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  int channels = 0;   // samples a pixel
  bool interlaced = false;
  std::size_t rowBytes = 0;  // the samples of a row, its filter byte not counted
};

// False for a file that does not start as a PNG file with a valid header
// chunk (a size up to 2^31 - 1 each way).
bool ReadPngHeader(const ByteSource& source, PngHeader& header);

// Hands each row of the plain picture in `source` (`header` read from it)
// to `row` unfiltered, top to bottom. True when every row came and the data
// is whole; false on any doubt: not plain, or a fault anywhere (the rows
// already handed on are then to be thrown away).
bool ReadPngRows(const ByteSource& source, const PngHeader& header,
                 const std::function<void(int y, const std::uint8_t* row)>& row);

}  // namespace duoframe
