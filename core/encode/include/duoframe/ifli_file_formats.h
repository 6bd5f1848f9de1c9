#pragma once
// The files that hold one IFLI picture, written and read back: our raw IFLI
// data (.ifli), our C64 program (.prg), and the files of the C64 IFLI
// editors Gunpaint (.gun), Funpaint II (.fp2) and Pixel Perfect (.pp).
//
// Every form is a re-layout of the same `IfliImageBytes`: one table per form
// (`LayoutOf`) says where each block of the image sits in the file, and both
// the writer and the reader follow it. Editor frame 1 is our frame A, editor
// frame 2 (shown one hires pixel to the right) our frame B. The editors'
// per-line background colours are written black (0), as our viewer shows
// them; a file read with another background still opens, shown on black.
//
//   std::vector<std::uint8_t> bytes = EncodeIfliFile(IfliFileFormat::kGunpaint, image);
//   if (!DecodeIfliFile(IfliFileFormat::kGunpaint, bytes, image, error)) ...
//
// Reading never trusts the file: a wrong size, a missing signature or a
// damaged packed stream is refused with a clear message and leaves `image`
// unchanged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "duoframe/c64.h"

namespace duoframe {

enum class IfliFileFormat { kRaw, kExecutable, kGunpaint, kFunpaint, kPixelPerfect };

inline constexpr IfliFileFormat kIfliFileFormats[] = {
    IfliFileFormat::kRaw, IfliFileFormat::kExecutable, IfliFileFormat::kGunpaint,
    IfliFileFormat::kFunpaint, IfliFileFormat::kPixelPerfect};

// One block of the image in a file: `length` bytes from `imageOffset` of the
// image sit at `fileOffset` of the (unpacked) file.
struct IfliBlock {
  std::size_t imageOffset;
  std::size_t fileOffset;
  std::size_t length;
};

// Fixed bytes of a file (load address, signature, the viewer).
struct IfliSignature {
  std::size_t fileOffset;
  std::span<const std::uint8_t> bytes;
};

struct IfliFileLayout {
  std::string_view name;       // "Gunpaint"
  std::string_view extension;  // ".gun"
  std::size_t fileSize;        // unpacked
  std::span<const IfliSignature> signatures;
  std::span<const IfliBlock> blocks;
  // Bytes of the file that the editor reads as background colours (black, 0).
  std::span<const IfliBlock> backgrounds;  // imageOffset unused
};

const IfliFileLayout& LayoutOf(IfliFileFormat format);

// The form named by a file's extension (any letter case), if it is one of these.
std::optional<IfliFileFormat> IfliFileFormatOf(std::string_view path);

// The whole file. Funpaint II is packed when that makes it smaller.
std::vector<std::uint8_t> EncodeIfliFile(IfliFileFormat format, const IfliImageBytes& image);

// Reads `bytes` as a file of `format` into `image`. On failure returns false
// with `error` saying what is wrong ("not a Gunpaint file: 1,200 bytes, not
// 33,603"), and `image` is left as it was.
bool DecodeIfliFile(IfliFileFormat format, std::span<const std::uint8_t> bytes,
                    IfliImageBytes& image, std::string& error);

// Funpaint II's run-length packing of the bytes after its 16-byte header:
// a run is ESC, count (1..255; 0 reads as 256), value. Exposed for tests.
std::vector<std::uint8_t> PackFunpaintData(std::span<const std::uint8_t> data,
                                           std::uint8_t& escape);
bool UnpackFunpaintData(std::span<const std::uint8_t> packed, std::uint8_t escape,
                        std::span<std::uint8_t> data, std::string& error);

}  // namespace duoframe
