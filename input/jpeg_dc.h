#pragma once
// A fast path for large progressive JPEG files reduced by 8 on load.
//
// At an eighth of its size a JPEG picture is made of the blocks' DC
// coefficients alone, and a progressive file sends those in its first scan,
// before the bulk of the data. Rather than decoding every later scan only to
// ignore it (most of the time of such a load), this reads the file up to the
// end of the scans that carry the DC coefficients of every component, to
// within one bit of their final precision, and stops there.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace duoframe {

struct DcPicture {
  int width = 0;
  int height = 0;
  int bands = 0;  // 1 grey, 3 RGB
  std::vector<std::uint8_t> pixels;
};

enum class DcRead { kNotSuitable, kRead, kFailed };

// Reads the file at `path` (or `bytes` when `path` is empty) at an eighth of
// its size when it is a progressive grey or YCbCr JPEG; kNotSuitable for
// every other JPEG, which is then read the usual way. Any decoder error or
// warning on the data read, or a file that does not end with its end-of-image
// marker (cut short), is kFailed with the decoder's message in `error`. The
// later scans are not decoded, so damage inside them goes unseen.
DcRead ReadJpegDc(const std::string& path, std::span<const std::uint8_t> bytes, DcPicture& picture,
                  std::string& error);

}  // namespace duoframe
