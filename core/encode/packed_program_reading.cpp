// Reading back the packed C64 program and telling every IFLI picture file
// apart.
#include <algorithm>
#include <memory>

#include "duoframe/ifli_file_formats.h"
#include "duoframe/ifli_file_reading.h"
#include "duoframe/lz_pack.h"
#include "duoframe/packed_executable.h"

namespace duoframe {
namespace {


// Inverts IfliFileFormatFor by trying the listed forms in turn, so the two mappings cannot drift
// apart. The packed program is left out of the list, because DecodeIfliPicture recognises it by
// its bytes instead. DecodeIfliPicture dereferences the result, so a new file format needs a form
// in this list.
std::optional<OutputFormat> OutputFormatOf(IfliFileFormat format) {
  for (const OutputFormat form : {OutputFormat::kRaw, OutputFormat::kExecutable, OutputFormat::kGunpaint,
                                  OutputFormat::kFunpaint, OutputFormat::kPixelPerfect}) {
    if (IfliFileFormatFor(form) == format) return form;
  }
  return std::nullopt;
}

}  // namespace

// Where the file holds the word with the end of the packed data.
std::size_t EndAt(const PackedProgramLayout& layout) {
  // The file begins with a two-byte load address, so memory address A sits at offset 2 + A - load
  // address. With a load address of $0801 and an end pointer at $0810 the word is at offset 17.
  return 2 + layout.endPointer - layout.loadAddress;
}

// Compares the file with the fixed unpacking code, byte for byte, leaving out the one word that
// varies with the packed length. It does not look at the packed stream, so a true result does not
// yet mean that the picture can be read.
bool IsPackedExecutable(std::span<const std::uint8_t> bytes) {
  const std::span<const std::uint8_t> code = PackedProgramCode();
  const PackedProgramLayout layout = PackedLayout();
  const std::size_t endAt = EndAt(layout);
  // Keeps the indexing below in range and demands at least one byte of packed data after the code.
  if (bytes.size() <= 2 + code.size()) return false;
  if (bytes[0] != (layout.loadAddress & 0xFF) || bytes[1] != layout.loadAddress >> 8) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (2 + i == endAt || 2 + i == endAt + 1) continue;  // the end of the packed data
    if (bytes[2 + i] != code[i]) return false;
  }
  return true;
}

// Does in memory what the program does on the C64, then gathers the picture's blocks. The image is
// assigned at the very end, so a failure leaves the caller's image as it was.
bool DecodePackedExecutable(std::span<const std::uint8_t> bytes, IfliImageBytes& image,
                            std::string& error) {
  if (!IsPackedExecutable(bytes)) {
    error = "not a packed C64 program of Duoframe's";
    return false;
  }
  const PackedProgramLayout layout = PackedLayout();
  const std::size_t endAt = EndAt(layout);
  const std::size_t end = bytes[endAt] | std::size_t{bytes[endAt + 1]} << 8;
  // The stored end is the address just past the last byte. A file of 1002 bytes loading at $0801
  // holds 1000 bytes of program and must name $0BE9.
  if (end != layout.loadAddress + bytes.size() - 2) {
    error = "the packed C64 program is cut short or too long";
    return false;
  }
  const std::size_t codeSize = PackedProgramCode().size();
  // Unpacked twice, over memory of 0s and of $FF bytes: a picture byte that
  // differs between the two is one the stream never wrote (nor copied from
  // one it wrote).
  const std::span<const std::uint8_t> stream = bytes.subspan(2 + codeSize);
  // The stream's address in C64 memory, directly behind the code.
  const auto streamAddress = static_cast<std::uint16_t>(layout.loadAddress + codeSize);
  // make_unique zeroes this array, which gives the run over 0s; the second array is filled with
  // $FF below.
  auto memory = std::make_unique<std::array<std::uint8_t, 0x10000>>();
  auto other = std::make_unique<std::array<std::uint8_t, 0x10000>>();
  other->fill(0xFF);
  if (!UnpackBlocks(stream, streamAddress, *memory, error) ||
      !UnpackBlocks(stream, streamAddress, *other, error)) {
    error = "the packed C64 program does not unpack: " + error;
    return false;
  }
  std::size_t unwritten = 0;
  for (const PackedImageBlock& block : layout.blocks) {
    for (std::size_t i = block.address; i < block.address + block.length; ++i)
      unwritten += (*memory)[i] != (*other)[i] ? 1 : 0;
  }
  if (unwritten != 0) {
    error = "the packed C64 program's data leaves " + std::to_string(unwritten) + " bytes of the picture unwritten";
    return false;
  }
  IfliImageBytes read{};
  for (const PackedImageBlock& block : layout.blocks) {
    std::copy_n(memory->begin() + block.address, block.length,
                read.begin() + static_cast<std::ptrdiff_t>(block.imageOffset));
  }
  image = read;
  return true;
}

bool DecodeIfliPicture(std::span<const std::uint8_t> bytes, std::string_view name,
                       IfliImageBytes& image, OutputFormat& form, std::string& error) {
  const std::optional<IfliFileFormat> named = IfliFileFormatOf(name);
  // This test comes before the extension is trusted, since a plain and a packed program share the
  // executable format. A name that stands for another format skips it.
  if (IsPackedExecutable(bytes) && (!named || *named == IfliFileFormat::kExecutable)) {
    if (!DecodePackedExecutable(bytes, image, error)) return false;
    form = OutputFormat::kPackedExecutable;
    return true;
  }
  if (named) {
    // A known extension is final: if the file does not fit it, the error is reported and no other
    // format is tried.
    if (!DecodeIfliFile(*named, bytes, image, error)) return false;
    form = *OutputFormatOf(*named);
    return true;
  }
  // No known extension: the form whose load address, signature and size fit
  // (raw data, which has neither, last).
  for (const IfliFileFormat format : {IfliFileFormat::kExecutable, IfliFileFormat::kGunpaint,
                                      IfliFileFormat::kFunpaint, IfliFileFormat::kPixelPerfect,
                                      IfliFileFormat::kRaw}) {
    // A failed try is expected here, so its message is dropped and one general error is given
    // after the loop.
    std::string ignored;
    if (DecodeIfliFile(format, bytes, image, ignored)) {
      form = *OutputFormatOf(format);
      return true;
    }
  }
  error = "not an IFLI picture: no C64 program, raw IFLI data, Gunpaint, Funpaint II or Pixel "
          "Perfect file of " +
          std::to_string(bytes.size()) + " bytes";
  return false;
}

std::vector<std::uint8_t> EncodeIfliPicture(OutputFormat form, const IfliImageBytes& image) {
  return form == OutputFormat::kPackedExecutable ? EncodePackedExecutable(image)
                                                 : EncodeIfliFile(IfliFileFormatFor(form), image);
}

}  // namespace duoframe
