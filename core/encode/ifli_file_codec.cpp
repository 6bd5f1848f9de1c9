// Encoding and decoding the files of one IFLI picture by their layout tables.
#include <algorithm>

#include "duoframe/ifli_file_formats.h"

namespace duoframe {
namespace {

// Funpaint II: the 14-byte signature follows the load address, then the
// packing flag and the escape byte; the picture data starts behind them.
constexpr std::size_t kFunpaintFlagOffset = 16;
constexpr std::size_t kFunpaintEscapeOffset = 17;
constexpr std::size_t kFunpaintDataOffset = 18;

// 33603 -> "33,603"
std::string Grouped(std::size_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: in 33603 at i = 2, with three
    // left. The test on i keeps 603 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

// Builds the full-size file from the layout tables. Bytes that no table covers stay 0, among them
// Funpaint's packing flag, so the result already reads as an unpacked file.
std::vector<std::uint8_t> Unpacked(const IfliFileLayout& layout, const IfliImageBytes& image) {
  std::vector<std::uint8_t> file(layout.fileSize, 0);
  for (const IfliSignature& signature : layout.signatures)
    std::copy(signature.bytes.begin(), signature.bytes.end(),
              file.begin() + static_cast<std::ptrdiff_t>(signature.fileOffset));
  for (const IfliBlock& block : layout.blocks)
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(block.imageOffset), block.length,
                file.begin() + static_cast<std::ptrdiff_t>(block.fileOffset));
  return file;  // the backgrounds stay 0, black
}

// Checks the fixed bytes that lie within `bytes`.
bool SignaturesMatch(const IfliFileLayout& layout, IfliFileFormat format,
                     std::span<const std::uint8_t> bytes, std::string& error) {
  // Files cut short pass here if the bytes they have are right, and DecodeIfliFile then refuses
  // them by their size or packed data, which says more than a missing signature.
  for (const IfliSignature& signature : layout.signatures) {
    // A short file is checked as far as it goes.
    if (signature.fileOffset >= bytes.size()) continue;
    // Of a 10-byte Funpaint file, the text at offset 2 is compared over min(14, 8) = 8 bytes.
    const std::size_t present =
        std::min(signature.bytes.size(), bytes.size() - signature.fileOffset);
    if (std::equal(signature.bytes.begin(),
                   signature.bytes.begin() + static_cast<std::ptrdiff_t>(present),
                   bytes.begin() + static_cast<std::ptrdiff_t>(signature.fileOffset)))
      continue;
    error = "not a " + std::string(layout.name) + " file: " +
            (format == IfliFileFormat::kExecutable ? "the program is not Duoframe's picture viewer"
             : signature.fileOffset == 0           ? "its load address is not the editor's"
                                                   : "its signature is missing");
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> PackFunpaintData(std::span<const std::uint8_t> data,
                                           std::uint8_t& escape) {
  std::array<std::size_t, 256> counts{};
  for (const std::uint8_t b : data) ++counts[b];
  // The rarest byte value becomes the escape, the lowest one on a tie, because each run of it
  // costs three bytes whatever its length.
  escape =
      static_cast<std::uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
  std::vector<std::uint8_t> packed;
  packed.reserve(data.size());
  for (std::size_t i = 0; i < data.size();) {
    const std::uint8_t value = data[i];
    // Runs stop at 255 to fit the count byte, so 600 equal bytes become runs of 255, 255 and 90. A
    // count of 0 is never written, though the reader accepts it.
    std::size_t run = 1;
    while (i + run < data.size() && run < 255 && data[i + run] == value) ++run;
    // A coded run takes three bytes, so it saves space only from four equal bytes on. The escape
    // value must be coded even when it stands alone, or the reader would take it for the start of
    // a run.
    if (run > 3 || value == escape) {
      packed.insert(packed.end(), {escape, static_cast<std::uint8_t>(run), value});
    } else {
      packed.insert(packed.end(), run, value);
    }
    i += run;
  }
  return packed;
}

// The size of `data` says when the picture is complete, as the stream has no end mark. On failure
// `data` may be partly filled, so DecodeIfliFile passes a scratch buffer.
bool UnpackFunpaintData(std::span<const std::uint8_t> packed, std::uint8_t escape,
                        std::span<std::uint8_t> data, std::string& error) {
  std::size_t out = 0;
  std::size_t in = 0;
  while (out < data.size()) {
    if (in >= packed.size()) {
      error = "the packed picture ends after " + Grouped(out) + " of " + Grouped(data.size()) +
              " bytes";
      return false;
    }
    if (packed[in] != escape) {
      data[out++] = packed[in++];
      continue;
    }
    // A run needs its count and value bytes too, at in + 1 and in + 2.
    if (in + 2 >= packed.size()) {
      error = "the packed picture ends inside a run";
      return false;
    }
    const std::size_t run = packed[in + 1] == 0 ? 256 : packed[in + 1];
    // Compared with the room left, which is at least 1 inside this loop, so the fill below cannot
    // pass the end of `data`.
    if (run > data.size() - out) {
      error = "a packed run goes past the end of the picture";
      return false;
    }
    std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(out), run, packed[in + 2]);
    out += run;
    in += 3;
  }
  // The stream must end exactly where the picture is full; leftover bytes count as damage.
  if (in != packed.size()) {
    error = Grouped(packed.size() - in) + " bytes follow the packed picture";
    return false;
  }
  return true;
}

std::vector<std::uint8_t> EncodeIfliFile(IfliFileFormat format, const IfliImageBytes& image) {
  const IfliFileLayout& layout = LayoutOf(format);
  std::vector<std::uint8_t> file = Unpacked(layout, image);
  if (format != IfliFileFormat::kFunpaint) return file;
  std::uint8_t escape = 0;
  const std::vector<std::uint8_t> packed =
      PackFunpaintData(std::span(file).subspan(kFunpaintDataOffset), escape);
  // On equal size the plain file is kept, with its flag still 0.
  if (kFunpaintDataOffset + packed.size() >= file.size()) return file;
  // Cuts the file back to its 18-byte header, which keeps load address and signature. The packed
  // bytes are a separate vector, so they survive the cut.
  file.resize(kFunpaintDataOffset);
  file[kFunpaintFlagOffset] = 1;
  file[kFunpaintEscapeOffset] = escape;
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}

bool DecodeIfliFile(IfliFileFormat format, std::span<const std::uint8_t> bytes,
                    IfliImageBytes& image, std::string& error) {
  const IfliFileLayout& layout = LayoutOf(format);
  const std::string what = "not a " + std::string(layout.name) + " file: ";
  std::vector<std::uint8_t> unpacked;
  // The size is tested before the flag is read, since a shorter file may not have that byte.
  const bool packed = format == IfliFileFormat::kFunpaint && bytes.size() > kFunpaintDataOffset &&
                      bytes[kFunpaintFlagOffset] != 0;
  if (!SignaturesMatch(layout, format, bytes, error)) return false;
  if (packed) {
    // The header is copied as it is and the buffer grown to the full 33,694 bytes, leaving 33,676
    // for the unpacker to fill.
    unpacked.assign(bytes.begin(), bytes.begin() + kFunpaintDataOffset);
    unpacked.resize(layout.fileSize);
    if (!UnpackFunpaintData(bytes.subspan(kFunpaintDataOffset), bytes[kFunpaintEscapeOffset],
                            std::span(unpacked).subspan(kFunpaintDataOffset), error)) {
      error = "damaged " + std::string(layout.name) + " file: " + error;
      return false;
    }
    // From here on both forms are read alike. `unpacked` is declared outside this block because
    // `bytes` now points into it.
    bytes = unpacked;
  }
  if (bytes.size() != layout.fileSize) {
    error = what + Grouped(bytes.size()) + " bytes, not " + Grouped(layout.fileSize);
    return false;
  }
  // Collected in a local, so `image` changes only on success. The background bytes are not looked
  // at.
  IfliImageBytes read{};
  for (const IfliBlock& block : layout.blocks)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(block.fileOffset), block.length,
                read.begin() + static_cast<std::ptrdiff_t>(block.imageOffset));
  image = read;
  return true;
}

}  // namespace duoframe
