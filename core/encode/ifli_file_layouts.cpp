// Where the blocks of an IFLI image sit in each file that holds one.
//
// Editor files start with their two-byte load address; every other offset
// below is the C64 address less the load address, plus those two bytes.
//
//   Gunpaint (.gun), load $4000, 33,603 bytes
//     $4000 frame 1 screens, "GUNPAINT (JZ)   " in the spare bytes at $43E8
//     $6000 frame 1 bitmap, $7F4F backgrounds of lines 0-176
//     $8000 colour RAM
//     $8400 frame 2 screens, $87E8 backgrounds of lines 177-196, $87FB of 197-199
//     $A400 frame 2 bitmap
//   Funpaint II (.fp2), load $3FF0, 33,694 bytes unpacked
//     $3FF0 "FUNPAINT (MT) ", packing flag, escape byte
//     $4000 frame 1 screens, $6000 frame 1 bitmap, $7F40 100 backgrounds
//     $8000 colour RAM
//     $83E8 frame 2 screens, $A3E8 frame 2 bitmap, $C328 100 backgrounds
//   Pixel Perfect (.pp), load $3C00, 33,602 bytes
//     $3C00 colour RAM (1,024 bytes)
//     $4000 frame 1 screens, $6000 frame 1 bitmap, $7F7F the background
//     $8000 frame 2 screens, $A000 frame 2 bitmap
//
// A screen block holds the 1,000 bytes a screen uses, the bitmap 8,000 and
// the colour RAM 1,000: the spare bytes behind them belong to the editors.
#include <algorithm>
#include <array>
#include <cctype>

#include "duoframe/c64.h"
#include "duoframe/ifli_file_formats.h"
#include "duoframe/ifli_files.h"

namespace duoframe {
namespace {

constexpr std::size_t kLoadAddressSize = 2;

// An offset of the image (duoframe/c64.h) as a size.
constexpr std::size_t Offset(int offset) {
  return static_cast<std::size_t>(offset);
}

// The image blocks of one file: frame A at `frameA`, frame B at `frameB`
// (each: 8 screens 1 KB apart, then the bitmap `bitmapGap` behind the first
// screen), colour RAM at `colorRam`; all as C64 addresses from `load`.
struct EditorPlacement {
  std::size_t load, frameAScreens, frameABitmap, colorRam, frameBScreens, frameBBitmap;
};

constexpr std::size_t kEditorBlockCount = 2 * (kCellLines + 1) + 1;

constexpr std::array<IfliBlock, kEditorBlockCount> EditorBlocks(const EditorPlacement& p) {
  std::array<IfliBlock, kEditorBlockCount> blocks{};
  std::size_t n = 0;
  const auto at = [&](std::size_t address) { return address - p.load + kLoadAddressSize; };
  for (std::size_t frame = 0; frame < 2; ++frame) {
    const std::size_t screens = frame == 0 ? p.frameAScreens : p.frameBScreens;
    const std::size_t bitmap = frame == 0 ? p.frameABitmap : p.frameBBitmap;
    for (int k = 0; k < kCellLines; ++k)
      blocks[n++] = {Offset(ScreenOffset(static_cast<int>(frame), k, 0)),
                     at(screens + kIfliScreenSize * k), kCellCount};
    blocks[n++] = {Offset(BitmapOffset(static_cast<int>(frame), 0, 0)), at(bitmap),
                   kIfliBitmapBytes};
  }
  blocks[n++] = {Offset(ColorRamOffset(0)), at(p.colorRam), kCellCount};
  return blocks;
}

template <std::size_t N>
constexpr std::array<std::uint8_t, N - 1> Text(const char (&text)[N]) {
  std::array<std::uint8_t, N - 1> bytes{};
  for (std::size_t i = 0; i + 1 < N; ++i) bytes[i] = static_cast<std::uint8_t>(text[i]);
  return bytes;
}

// Gunpaint.
constexpr std::uint8_t kGunpaintLoad[] = {0x00, 0x40};
constexpr auto kGunpaintText = Text("GUNPAINT (JZ)   ");
constexpr IfliSignature kGunpaintSignatures[] = {{0, kGunpaintLoad},
                                                 {0x43E8 - 0x4000 + 2, kGunpaintText}};
constexpr auto kGunpaintBlocks = EditorBlocks({0x4000, 0x4000, 0x6000, 0x8000, 0x8400, 0xA400});
constexpr IfliBlock kGunpaintBackgrounds[] = {
    {0, 0x7F4F - 0x4000 + 2, 177}, {0, 0x87E8 - 0x4000 + 2, 20}, {0, 0x87FB - 0x4000 + 2, 1}};

// Funpaint II.
constexpr std::uint8_t kFunpaintLoad[] = {0xF0, 0x3F};
constexpr auto kFunpaintText = Text("FUNPAINT (MT) ");
constexpr IfliSignature kFunpaintSignatures[] = {{0, kFunpaintLoad}, {2, kFunpaintText}};
constexpr auto kFunpaintBlocks = EditorBlocks({0x3FF0, 0x4000, 0x6000, 0x8000, 0x83E8, 0xA3E8});
constexpr IfliBlock kFunpaintBackgrounds[] = {{0, 0x7F40 - 0x3FF0 + 2, 100},
                                              {0, 0xC328 - 0x3FF0 + 2, 100}};

// Pixel Perfect.
constexpr std::uint8_t kPixelPerfectLoad[] = {0x00, 0x3C};
constexpr IfliSignature kPixelPerfectSignatures[] = {{0, kPixelPerfectLoad}};
constexpr auto kPixelPerfectBlocks =
    EditorBlocks({0x3C00, 0x4000, 0x6000, 0x3C00, 0x8000, 0xA000});
constexpr IfliBlock kPixelPerfectBackgrounds[] = {{0, 0x7F7F - 0x3C00 + 2, 1}};

// Ours.
constexpr IfliBlock kWholeImageRaw[] = {{0, 0, kIfliImageSize}};
constexpr IfliBlock kWholeImageExecutable[] = {{0, kExecutableHeaderSize, kIfliImageSize}};

}  // namespace

const IfliFileLayout& LayoutOf(IfliFileFormat format) {
  static const IfliSignature executableSignatures[] = {{0, ExecutableHeader()}};
  static const IfliFileLayout layouts[] = {
      {"raw IFLI", ".ifli", kIfliImageSize, {}, kWholeImageRaw, {}},
      {"Duoframe C64 program",
       ".prg",
       kExecutableFileSize,
       executableSignatures,
       kWholeImageExecutable,
       {}},
      {"Gunpaint", ".gun", 33'603, kGunpaintSignatures, kGunpaintBlocks, kGunpaintBackgrounds},
      {"Funpaint II", ".fp2", 33'694, kFunpaintSignatures, kFunpaintBlocks, kFunpaintBackgrounds},
      {"Pixel Perfect", ".pp", 33'602, kPixelPerfectSignatures, kPixelPerfectBlocks,
       kPixelPerfectBackgrounds},
  };
  return layouts[static_cast<std::size_t>(format)];
}

std::optional<IfliFileFormat> IfliFileFormatOf(std::string_view path) {
  for (const IfliFileFormat format : kIfliFileFormats) {
    const std::string_view extension = LayoutOf(format).extension;
    if (path.size() <= extension.size()) continue;
    const std::string_view tail = path.substr(path.size() - extension.size());
    if (std::equal(tail.begin(), tail.end(), extension.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
      return format;
  }
  return std::nullopt;
}

}  // namespace duoframe
