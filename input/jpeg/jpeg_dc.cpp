#include "jpeg_dc.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "decoder_warnings.h"

namespace duoframe {
namespace {

struct ErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  char warning[JMSG_LENGTH_MAX];
  bool failed;
};

// The first fault is the reason, whether a warning or this error.
[[noreturn]] void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  if (!errors->failed) (*info->err->format_message)(info, errors->message);
  errors->failed = true;
  std::longjmp(errors->jump, 1);
}

// Level -1 is a warning about the data: damage fails the load, a harmless
// one is kept.
void OnMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  if (level >= 0 || errors->failed) return;
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  if (!WarningMeansDamage(text)) {
    if (errors->warning[0] == 0) std::memcpy(errors->warning, text, sizeof text);
    return;
  }
  std::memcpy(errors->message, text, sizeof text);
  errors->failed = true;
}

// libjpeg reads the source through this: 64 KB at a time, and at the end a
// warning and an end-of-image marker, as its own file reader does.
struct SourceManager {
  jpeg_source_mgr manager;
  const ByteSource* source;
  std::uint64_t position;
  JOCTET buffer[1 << 16];
};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  auto* src = reinterpret_cast<SourceManager*>(info->src);
  std::size_t count = 0;
  if (!ReadAt(*src->source, src->position, src->buffer, count) || count == 0) {
    WARNMS(info, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    count = 2;
  } else {
    src->position += count;
  }
  src->manager.next_input_byte = src->buffer;
  src->manager.bytes_in_buffer = count;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  auto* src = reinterpret_cast<SourceManager*>(info->src);
  while (count > static_cast<long>(src->manager.bytes_in_buffer)) {
    count -= static_cast<long>(src->manager.bytes_in_buffer);
    FillInputBuffer(info);
  }
  if (count > 0) {
    src->manager.next_input_byte += count;
    src->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
  }
}

void TermSource(j_decompress_ptr) {}

void UseSource(jpeg_decompress_struct& info, SourceManager& src, const ByteSource& source) {
  src.source = &source;
  src.position = 0;
  src.manager.init_source = InitSource;
  src.manager.fill_input_buffer = FillInputBuffer;
  src.manager.skip_input_data = SkipInputData;
  src.manager.resync_to_restart = jpeg_resync_to_restart;
  src.manager.term_source = TermSource;
  src.manager.bytes_in_buffer = 0;
  src.manager.next_input_byte = nullptr;
  info.src = &src.manager;
}

// Whether every component's DC coefficients are known to within one bit.
bool DcKnown(const jpeg_decompress_struct& info) {
  for (int c = 0; c < info.num_components; ++c) {
    const int bits = info.coef_bits[c][0];
    if (bits < 0 || bits > 1) return false;
  }
  return true;
}

// Whether the markers kept hold only what the DC pixels and an orientation
// express; the orientation goes to `facts`.
bool PlainMarkers(const jpeg_decompress_struct& info, JpegFacts& facts) {
  if (info.saw_Adobe_marker) return false;
  int exifBlocks = 0;
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 2) return false;
    if (marker->marker != JPEG_APP0 + 1) continue;
    const std::span<const std::uint8_t> block(marker->data, marker->data_length);
    if (block.size() < 4 || std::memcmp(block.data(), "Exif", 4) != 0) continue;  // XMP
    // Every saved marker is kept whole (the length limit is the largest).
    if (marker->data_length != marker->original_length || ++exifBlocks > 1) return false;
    facts.orientation = ExifOrientation(block);
    if (facts.orientation == 0) return false;
  }
  return true;
}

// A decompressor with its error and source managers, destroyed as one.
struct Decompressor {
  ErrorManager errors{};
  SourceManager source{};
  jpeg_decompress_struct info{};
  Decompressor() {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
};

// The header, with nothing to destroy between setjmp and longjmp.
bool ReadHeader(Decompressor& d, const ByteSource& source, JpegFacts& facts) {
  if (setjmp(d.errors.jump) != 0) return false;
  jpeg_create_decompress(&d.info);
  UseSource(d.info, d.source, source);
  jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&d.info, TRUE);
  if (d.errors.failed) return false;
  facts.width = static_cast<int>(d.info.image_width);
  facts.height = static_cast<int>(d.info.image_height);
  facts.bands = d.info.num_components;
  facts.progressive = jpeg_has_multiple_scans(&d.info);
  const bool grey = d.info.jpeg_color_space == JCS_GRAYSCALE && d.info.num_components == 1;
  const bool color = d.info.jpeg_color_space == JCS_YCbCr && d.info.num_components == 3;
  facts.firstScansSuit = facts.progressive && (grey || color);
  facts.plain = PlainMarkers(d.info, facts);
  if (!facts.plain) facts.orientation = 1;
  // As the decoder sizes its buffer: whole blocks of each component, rows
  // rounded up to its sampling, 64 coefficients of 2 bytes per block.
  facts.coefficientBytes = 0;
  for (int c = 0; c < d.info.num_components; ++c) {
    const jpeg_component_info& component = d.info.comp_info[c];
    const std::uint64_t rows = (static_cast<std::uint64_t>(component.height_in_blocks) +
                                component.v_samp_factor - 1) /
                               component.v_samp_factor * component.v_samp_factor;
    facts.coefficientBytes +=
        static_cast<std::uint64_t>(component.width_in_blocks) * rows * 64 * sizeof(JCOEF);
  }
  return true;
}

// The decoding proper, with nothing to destroy between setjmp and longjmp.
DcRead Decode(Decompressor& d, DcPicture& picture) {
  jpeg_decompress_struct& info = d.info;
  ErrorManager& errors = d.errors;
  if (setjmp(errors.jump) != 0) return DcRead::kFailed;
  info.scale_num = 1;
  info.scale_denom = 8;
  info.buffered_image = TRUE;
  info.do_block_smoothing = FALSE;
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  // A scan is complete once the next one starts (or the picture ends).
  bool ready = false;
  int status = JPEG_SUSPENDED;
  for (;;) {
    status = jpeg_consume_input(&info);
    if (errors.failed) return DcRead::kFailed;
    if (status == JPEG_REACHED_EOI || (status == JPEG_REACHED_SOS && ready)) break;
    if (status == JPEG_REACHED_SOS) ready = DcKnown(info);
  }
  jpeg_start_output(&info, info.input_scan_number);
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  picture.bands = info.output_components;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * picture.bands);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.pixels.data() +
                   static_cast<std::size_t>(info.output_scanline) * picture.width * picture.bands;
    jpeg_read_scanlines(&info, &row, 1);
    if (errors.failed) return DcRead::kFailed;
  }
  jpeg_finish_output(&info);
  // The rest of the file is read through for its damage alone.
  while (status != JPEG_REACHED_EOI) {
    status = jpeg_consume_input(&info);
    if (errors.failed) return DcRead::kFailed;
  }
  return DcRead::kRead;
}

// Decodes every scan at an eighth of the size, for the warnings alone, a row
// at a time into `row` (the caller's, as nothing here may need destroying
// when the decoder jumps back).
bool Check(Decompressor& d, std::vector<JSAMPLE>& row) {
  jpeg_decompress_struct& info = d.info;
  if (setjmp(d.errors.jump) != 0) return false;
  info.scale_num = 1;
  info.scale_denom = 8;
  info.do_fancy_upsampling = FALSE;
  info.dct_method = JDCT_IFAST;
  jpeg_start_decompress(&info);
  row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
  JSAMPROW rows[1] = {row.data()};
  while (info.output_scanline < info.output_height) {
    jpeg_read_scanlines(&info, rows, 1);
    if (d.errors.failed) return false;
  }
  jpeg_finish_decompress(&info);
  return !d.errors.failed;
}

// Decodes every scan (a multi-scan file is read whole when decompression
// starts) and keeps the stored rectangle `rect` at full size, RGB, each 8-bit
// sample widened to 16 bits; the rows below it are not made.
bool DecodeRectangle(Decompressor& d, Rectangle rect, std::vector<JSAMPLE>& row,
                     std::vector<std::uint16_t>& kept) {
  jpeg_decompress_struct& info = d.info;
  if (setjmp(d.errors.jump) != 0) return false;
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  if (d.errors.failed) return false;
  const int bands = info.output_components;
  row.resize(static_cast<std::size_t>(info.output_width) * bands);
  kept.resize(static_cast<std::size_t>(rect.width) * rect.height * 3);
  JSAMPROW rows[1] = {row.data()};
  std::uint16_t* out = kept.data();
  while (static_cast<int>(info.output_scanline) < rect.top + rect.height) {
    const int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, rows, 1);
    if (d.errors.failed) return false;
    if (y < rect.top) continue;
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      for (int c = 0; c < 3; ++c) *out++ = static_cast<std::uint16_t>(row[x * bands + c % bands] * 257);
    }
  }
  jpeg_abort_decompress(&info);
  return !d.errors.failed;
}

}  // namespace

bool ReadProgressiveJpegRectangle(const ByteSource& source, Rectangle rect,
                                  std::vector<std::uint16_t>& kept, std::string& error,
                                  std::string& warning) {
  auto d = std::make_unique<Decompressor>();
  JpegFacts facts;
  std::vector<JSAMPLE> row;
  std::vector<std::uint16_t> result;
  if (!ReadHeader(*d, source, facts) || !facts.firstScansSuit || rect.width <= 0 ||
      rect.height <= 0 || rect.left < 0 || rect.top < 0 || rect.left + rect.width > facts.width ||
      rect.top + rect.height > facts.height || !DecodeRectangle(*d, rect, row, result)) {
    error = d->errors.message[0] != 0 ? d->errors.message : "the JPEG data is damaged";
    return false;
  }
  warning = d->errors.warning;
  kept = std::move(result);
  return true;
}

int ExifOrientation(std::span<const std::uint8_t> block) {
  if (block.size() < 6 + 8 || std::memcmp(block.data(), "Exif\0\0", 6) != 0) return 0;
  const std::span<const std::uint8_t> tiff = block.subspan(6);
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 0;
  // Callers keep `at` + 4 within the block.
  const auto u16 = [&](std::size_t at) -> std::uint32_t {
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  const auto u32 = [&](std::size_t at) -> std::uint32_t {
    return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  };
  if (u16(2) != 42) return 0;
  const std::size_t directory = u32(4);
  if (directory < 8 || directory > tiff.size() - 2) return 0;
  const std::size_t count = u16(directory);
  if (count == 0 || directory + 2 + count * 12 + 4 > tiff.size()) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = directory + 2 + i * 12;
    if (u16(entry) != 0x0112) continue;
    if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 0;  // one SHORT
    const std::uint32_t orientation = u16(entry + 8);
    return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 0;
  }
  return 0;
}

bool ReadJpegFacts(const ByteSource& source, JpegFacts& facts) {
  auto d = std::make_unique<Decompressor>();
  JpegFacts result;
  if (!ReadHeader(*d, source, result)) return false;
  facts = result;
  return true;
}

bool CheckJpegData(const ByteSource& source, std::string& error, std::string& warning) {
  auto d = std::make_unique<Decompressor>();
  JpegFacts facts;
  std::vector<JSAMPLE> row;
  if (!ReadHeader(*d, source, facts) || !Check(*d, row)) {
    error = d->errors.message;
    return false;
  }
  warning = d->errors.warning;
  return true;
}

DcRead ReadJpegDc(const ByteSource& source, DcPicture& picture, std::string& error,
                  std::string& warning) {
  auto d = std::make_unique<Decompressor>();
  JpegFacts facts;
  if (!ReadHeader(*d, source, facts)) {
    error = d->errors.message;
    return DcRead::kFailed;
  }
  if (!facts.firstScansSuit) return DcRead::kNotSuitable;
  DcPicture result;
  const DcRead read = Decode(*d, result);
  if (read == DcRead::kFailed) {
    error = d->errors.message;
    return read;
  }
  warning = d->errors.warning;
  picture = std::move(result);
  return read;
}

}  // namespace duoframe
