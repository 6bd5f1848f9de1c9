/*
 * Decodes a multi-scan JPEG to an eighth of its size from its early scans, and reads the
 * orientation out of an EXIF block. ReadJpegDc owns the file, the libjpeg state and the result;
 * Decode drives libjpeg in buffered-image mode, and the file's last two bytes are checked once it
 * succeeds. Errors reach Decode in two ways: fatal ones by longjmp to its setjmp, warnings by a
 * flag it tests between libjpeg calls. Both leave their text in the shared ErrorManager, from
 * which ReadJpegDc copies it.
 */
#include "jpeg_dc.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace duoframe {
namespace {

struct ErrorManager {
  // Must stay the first member: libjpeg hands back only a pointer to it, which the callbacks cast
  // to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool failed;
};

[[noreturn]] void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  errors->failed = true;
  // libjpeg requires that error_exit does not return; the jump lands in Decode, which then returns
  // kFailed.
  std::longjmp(errors->jump, 1);
}

// Level -1 is a warning about the data (corrupt or cut short): an error here.
void OnMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  // Levels 0 and up are trace messages. After a first warning later ones are dropped, so the
  // message kept is the earliest.
  if (level >= 0 || errors->failed) return;
  (*info->err->format_message)(info, errors->message);
  errors->failed = true;
}

// Whether every component's DC coefficients are known to within one bit.
bool DcKnown(const jpeg_decompress_struct& info) {
  for (int c = 0; c < info.num_components; ++c) {
    // libjpeg holds -1 here until a scan carries this component's DC, then the number of low bits
    // still to come: 2 is too coarse, 1 or 0 will do.
    const int bits = info.coef_bits[c][0];
    if (bits < 0 || bits > 1) return false;
  }
  return true;
}

// Whether the markers kept hold only what the DC pixels and an orientation
// express; the orientation goes to `header`.
bool PlainMarkers(const jpeg_decompress_struct& info, DcHeader& header) {
  // libjpeg parses the Adobe marker itself, so this flag is set without that marker being saved.
  if (info.saw_Adobe_marker) return false;
  int exifBlocks = 0;
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 2) return false;
    if (marker->marker != JPEG_APP0 + 1) continue;
    const std::span<const std::uint8_t> block(marker->data, marker->data_length);
    if (block.size() < 4 || std::memcmp(block.data(), "Exif", 4) != 0) continue;  // XMP
    // Every saved marker is kept whole (the length limit is the largest).
    if (marker->data_length != marker->original_length || ++exifBlocks > 1) return false;
    // Stays at the caller's default of 1 when the file has no EXIF block; a 0 from a malformed one
    // rejects the file.
    header.orientation = ExifOrientation(block);
    if (header.orientation == 0) return false;
  }
  return true;
}

// The decoding proper, with nothing to destroy between setjmp and longjmp.
DcRead Decode(jpeg_decompress_struct& info, ErrorManager& errors, std::FILE* file,
              std::span<const std::uint8_t> bytes, const DcAccept& accept, DcPicture& picture) {
  // The setjmp must come before the first libjpeg call, since any of them may jump back here.
  if (setjmp(errors.jump) != 0) return DcRead::kFailed;
  jpeg_create_decompress(&info);
  if (file != nullptr) {
    jpeg_stdio_src(&info, file);
  } else {
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  }
  if (accept) {
    // libjpeg discards these markers unless told to keep them before the header is read.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
  }
  jpeg_read_header(&info, TRUE);
  if (errors.failed) return DcRead::kFailed;
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1;
  const bool color = info.jpeg_color_space == JCS_YCbCr && info.num_components == 3;
  if (!jpeg_has_multiple_scans(&info) || !(grey || color)) return DcRead::kNotSuitable;
  if (accept) {
    DcHeader header{static_cast<int>(info.image_width), static_cast<int>(info.image_height),
                    info.num_components, 1};
    // PlainMarkers runs first so that `accept` sees the orientation already filled in.
    if (!PlainMarkers(info, header) || !accept(header)) return DcRead::kNotSuitable;
  }
  // One pixel for each 8 x 8 area, rounded up: 4001 x 3000 gives 501 x 375. These settings must
  // precede jpeg_start_decompress, which fixes the output size.
  info.scale_num = 1;
  info.scale_denom = 8;
  info.buffered_image = TRUE;
  // Smoothing would estimate AC coefficients not yet received from neighbouring blocks and so
  // alter the pixels.
  info.do_block_smoothing = FALSE;
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  // A scan is complete once the next one starts (or the picture ends).
  bool ready = false;
  for (;;) {
    const int status = jpeg_consume_input(&info);
    if (errors.failed) return DcRead::kFailed;
    // A suspension raises no libjpeg message, so the text is written here for ReadJpegDc to copy.
    if (status == JPEG_SUSPENDED) {
      std::snprintf(errors.message, sizeof errors.message, "Premature end of JPEG file");
      return DcRead::kFailed;
    }
    if (status == JPEG_REACHED_EOI || (status == JPEG_REACHED_SOS && ready)) break;
    // At a start of scan the coefficient state already counts the scan just beginning, so `ready`
    // is acted on only at the next one. With all DC in scan 1, the second start sets it and the
    // third ends the loop.
    if (status == JPEG_REACHED_SOS) ready = DcKnown(info);
  }
  jpeg_start_output(&info, info.input_scan_number);
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  picture.bands = info.output_components;
  // The vector belongs to ReadJpegDc, so a longjmp out of a later call skips no destructor.
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * picture.bands);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.pixels.data() +
                   static_cast<std::size_t>(info.output_scanline) * picture.width * picture.bands;
    jpeg_read_scanlines(&info, &row, 1);
    if (errors.failed) return DcRead::kFailed;
  }
  return DcRead::kRead;
}

// Whether the file ends with the end-of-image marker: the scans this path
// skips are not decoded, but a file cut short is still refused.
bool EndsComplete(std::FILE* file, std::span<const std::uint8_t> bytes) {
  std::uint8_t last[2] = {};
  if (file != nullptr) {
    if (std::fseek(file, -2, SEEK_END) != 0 || std::fread(last, 1, 2, file) != 2) return false;
  } else {
    if (bytes.size() < 2) return false;
    last[0] = bytes[bytes.size() - 2];
    last[1] = bytes[bytes.size() - 1];
  }
  return last[0] == 0xFF && last[1] == 0xD9;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> block) {
  // Six bytes of identifier and eight of TIFF header; the unsigned subtraction from the TIFF size
  // below relies on this minimum.
  if (block.size() < 6 + 8 || std::memcmp(block.data(), "Exif\0\0", 6) != 0) return 0;
  const std::span<const std::uint8_t> tiff = block.subspan(6);
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 0;
  // Callers keep `at` + 4 within the block.
  const auto u16 = [&](std::size_t at) -> std::uint32_t {
    // The bytes 12 01 in an "II" block and 01 12 in an "MM" block both give 0x0112.
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  const auto u32 = [&](std::size_t at) -> std::uint32_t {
    return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  };
  if (u16(2) != 42) return 0;
  const std::size_t directory = u32(4);
  if (directory < 8 || directory > tiff.size() - 2) return 0;
  const std::size_t count = u16(directory);
  // A two-byte count, 12 bytes an entry and a four-byte link must fit: one entry at offset 8 needs
  // 26 bytes. This keeps the loop's reads inside the block.
  if (count == 0 || directory + 2 + count * 12 + 4 > tiff.size()) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = directory + 2 + i * 12;
    if (u16(entry) != 0x0112) continue;
    if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 0;  // one SHORT
    // A SHORT sits in the first two bytes of the four-byte value field in either byte order.
    const std::uint32_t orientation = u16(entry + 8);
    return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 0;
  }
  return 0;
}

DcRead ReadJpegDc(const std::string& path, std::span<const std::uint8_t> bytes,
                  const DcAccept& accept, DcPicture& picture, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file;
  if (!path.empty()) {
    file.reset(std::fopen(path.c_str(), "rb"));
    if (!file) return DcRead::kNotSuitable;  // the usual way reports why
  }
  auto errors = std::make_unique<ErrorManager>();
  auto info = std::make_unique<jpeg_decompress_struct>();
  // Fills in every callback, so the two replacements must come after it.
  info->err = jpeg_std_error(&errors->manager);
  errors->manager.error_exit = OnError;
  errors->manager.emit_message = OnMessage;
  errors->failed = false;
  DcPicture result;
  const DcRead read = Decode(*info, *errors, file.get(), bytes, accept, result);
  // Runs for each outcome, as Decode returns early without finishing the decompression.
  jpeg_destroy_decompress(info.get());
  if (read == DcRead::kRead && !EndsComplete(file.get(), bytes)) {
    error = "Premature end of JPEG file";
    return DcRead::kFailed;
  }
  if (read == DcRead::kFailed) error = errors->message;
  if (read == DcRead::kRead) picture = std::move(result);
  return read;
}

}  // namespace duoframe
