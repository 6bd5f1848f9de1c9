// Reads a picture through libvips, bounded and fail-fast:
// - libvips starts once, on first use, from whichever thread gets there
//   first; untrusted loaders (PDF, SVG, Matlab, FITS, raw ...) stay blocked
//   and the operation cache is off, so nothing is held between files.
// - The header alone is read first; a picture over the pixel limit is refused
//   before any pixel is decoded.
// - Loads are sequential and fail on any decoder error, a truncated file
//   included ("fail_on" error), and on any warning that decoder_warnings.h
//   counts as damage; a GIF whose frame data ends before its last pixel
//   is refused (gif_frame_data.h). One load runs at a time, so that the
//   warnings and the error text libvips keeps for the whole process belong
//   to it.
// - A WebP picture is decoded by libwebp, scaled or cropped as it decodes;
//   of an animation, the first frame alone (webp_decode.h).
// - The pixels are pulled a strip at a time and reduced as they arrive
//   (box_reducer.h), as load_policy.h plans; the top-left corner is kept from
//   the same decode. Only a JPEG reduced by its decoder needs a second,
//   full-size decode for the corner.
// - Colour: alpha is flattened onto black (whatever the colour space), an
//   embedded ICC profile converted to sRGB (16 bits), other pictures (grey,
//   CMYK, 16-bit) brought to sRGB; the samples are 16 bits whatever the
//   source depth.
// - EXIF orientation is applied to the decoded pixels here, so the top-left
//   corner is read from the stored corner it comes from.

#include "vips_picture.h"

#include <unistd.h>

#include "box_reducer.h"
#include "corner_picture.h"
#include "duoframe/decoder_budget.h"
#include "duoframe/gif_frame_data.h"
#include "duoframe/png_data.h"
#include "decoder_warnings.h"
#include "interlaced_png.h"
#include "jpeg_dc.h"
#include "load_policy.h"
#include "orientation.h"
#include "webp_decode.h"

#include <dlfcn.h>
#include <gmodule.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <vips/vips8>

namespace duoframe {
namespace {

using vips::VError;
using vips::VImage;
using vips::VOption;
using vips::VRegion;
using vips::VSource;

// One load at a time: libvips keeps one error text for the whole process,
// and reports some decoder faults only as warnings, possibly from its worker
// threads.
std::mutex loadMutex;
std::mutex warningMutex;
std::vector<std::string> warnings;

std::vector<std::string> TakeWarnings() {
  std::lock_guard lock(warningMutex);
  return std::exchange(warnings, {});
}

// libvips loads its optional modules (HEIF, ImageMagick, PDF, JPEG XL,
// OpenSlide) at start-up, which costs more than decoding a large JPEG; all
// but HEIF are blocked here anyway. So it starts without them (pointed at a
// home folder that does not exist, only while it starts) and the HEIF module
// is loaded when a file looks like HEIF or AVIF.
void StartVips() {
  static std::once_flag started;
  std::call_once(started, [] {
    const char* home = std::getenv("VIPSHOME");
    const std::string savedHome = home != nullptr ? home : "";
    ::setenv("VIPSHOME", "/nonexistent/duoframe-no-vips-modules", 1);
    const int status = VIPS_INIT("duoframe");
    if (home != nullptr) {
      ::setenv("VIPSHOME", savedHome.c_str(), 1);
    } else {
      ::unsetenv("VIPSHOME");
    }
    if (status != 0) return;
    vips_block_untrusted_set(TRUE);
    // Decoder warnings would reach the terminal as extra lines; they are
    // kept instead, for the load to judge.
    g_log_set_handler(
        "VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
          std::lock_guard lock(warningMutex);
          if (message != nullptr && warnings.size() < 16) warnings.emplace_back(message);
        },
        nullptr);
    vips_cache_set_max(0);
  });
}

// An ISO base media file ("ftyp" at offset 4): HEIF, AVIF (or MP4, which
// no loader takes).
bool LooksLikeHeif(const ByteSource& source) {
  std::uint8_t head[8] = {};
  std::size_t got = 0;
  return ReadAt(source, 0, head, got) && got == 8 &&
         std::string_view(reinterpret_cast<const char*>(head) + 4, 4) == "ftyp";
}

// Loads libvips' HEIF module from the folder beside libvips itself.
void LoadHeifModule() {
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    Dl_info library{};
    if (::dladdr(reinterpret_cast<void*>(&vips_init), &library) == 0 ||
        library.dli_fname == nullptr)
      return;
    std::string folder = library.dli_fname;
    folder.erase(folder.rfind('/') + 1);
    const std::string path = folder + "vips-modules-" + std::to_string(vips_version(0)) + "." +
                             std::to_string(vips_version(1)) + "/vips-heif.so";
    if (GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LAZY))
      g_module_make_resident(module);
  });
}

// The loaders we let read outside files: the common picture formats only.
bool Allowed(std::string_view loader) {
  for (std::string_view format : {"Jpeg", "Png", "Nsgif", "Webp", "Tiff", "Heif"})
    if (loader.find(format) != std::string_view::npos) return true;
  return false;
}

// A libvips source over the one open input; a file is read from its start.
VSource OpenSource(const ByteSource& source) {
  if (source.fd < 0) return VSource::new_from_memory(source.memory.data(), source.memory.size());
  ::lseek(source.fd, 0, SEEK_SET);
  return VSource::new_from_descriptor(source.fd);
}

// libvips fails a JPEG on any libjpeg warning, stray bytes between two
// segments included, and does not say which; libjpeg judges a JPEG file's
// data before libvips' pixels are used (DecodeWithVips), so it is read
// without failing on warnings. Every other loader fails on its errors and
// only warns about what it gets past, judged here.
VipsFailOn FailOn(const std::string& loader) {
  return loader.find("Jpeg") != std::string::npos ? VIPS_FAIL_ON_NONE : VIPS_FAIL_ON_ERROR;
}

std::string loaderName;  // the loader of the load in progress (under loadMutex)

VImage Load(const ByteSource& source, VOption* options) {
  return VImage::new_from_source(
      OpenSource(source), "",
      options->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", FailOn(loaderName)));
}

// Alpha onto black, colours to 16-bit sRGB, exactly three bands.
VImage ToRgb16(VImage image) {
  const bool deep = image.format() == VIPS_FORMAT_USHORT;
  if (image.has_alpha()) {
    // Black is no ink in RGB and grey, full black ink in CMYK.
    const double full = deep ? 65535.0 : 255.0;
    const std::vector<double> black = image.interpretation() == VIPS_INTERPRETATION_CMYK
                                          ? std::vector<double>{0.0, 0.0, 0.0, full}
                                          : std::vector<double>{0.0};
    image = image.flatten(VImage::option()->set("background", black)->set("max_alpha", full))
                .cast(image.format());
  }
  bool converted = false;
  if (image.get_typeof(VIPS_META_ICC_NAME) != 0) {
    try {
      image = image.icc_transform("srgb", VImage::option()
                                              ->set("embedded", true)
                                              ->set("depth", 16)
                                              ->set("intent", VIPS_INTENT_RELATIVE));
      converted = true;
    } catch (const VError&) {  // a profile lcms cannot use: read the values as they are
      vips_error_clear();
    }
  }
  if (!converted) {
    const bool wide = image.format() != VIPS_FORMAT_UCHAR && image.format() != VIPS_FORMAT_CHAR;
    image = image.colourspace(wide ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
  }
  if (image.bands() > 3) image = image.extract_band(0, VImage::option()->set("n", 3));
  if (image.bands() < 3)
    image = image.bandjoin({image, image}).extract_band(0, VImage::option()->set("n", 3));
  if (image.format() == VIPS_FORMAT_USHORT) return image;
  if (image.format() == VIPS_FORMAT_UCHAR)
    return (image.cast(VIPS_FORMAT_USHORT) * 257).cast(VIPS_FORMAT_USHORT);
  return image.cast(VIPS_FORMAT_USHORT);
}

// Pulls the pixels of `image` (3-band ushort) a strip at a time, top to
// bottom, into `reducer`; a very wide picture a part of a strip at a time.
// With `rows`, only the rows above it.
void Stream(const VImage& image, BoxReducer& reducer, int rows = -1) {
  constexpr int kStripColumns = 1 << 16;
  const int width = image.width();
  const int height = rows >= 0 ? std::min(rows, image.height()) : image.height();
  // About a quarter of a million pixels a strip: a narrow picture in tall
  // strips, so that the pipeline is not asked once per few pixels.
  const int kStripRows = std::clamp((1 << 18) / std::max(width, 1), 16, 4096);
  VRegion region = VRegion::new_from_image(image);
  for (int top = 0; top < height; top += kStripRows) {
    const int rows = std::min(kStripRows, height - top);
    for (int left = 0; left < width; left += kStripColumns) {
      const int columns = std::min(kStripColumns, width - left);
      region.prepare(left, top, columns, rows);
      for (int y = top; y < top + rows; ++y)
        reducer.Put(left, y, reinterpret_cast<const std::uint16_t*>(region.addr(left, y)), columns);
    }
  }
  reducer.Finish();
}

// Gives `to` the ICC profile of `from`, if it has one.
void CopyProfile(const VImage& from, VImage& to) {
  if (from.get_typeof(VIPS_META_ICC_NAME) == 0) return;
  std::size_t length = 0;
  const void* profile = from.get_blob(VIPS_META_ICC_NAME, &length);
  vips_image_set_blob_copy(to.get_image(), VIPS_META_ICC_NAME, profile, length);
}

// Pulls the decoded pixels of `image` a strip at a time, top to bottom (with
// `rows`, only the rows above it), as they come from the decoder, and keeps
// those of `area` in `kept`: an image of them, with `image`'s interpretation
// and ICC profile, so that converting it gives the pixels that converting
// the whole would give there. `kept` must outlive the image.
VImage KeepRegion(const VImage& image, const Rectangle& area, int rows,
                  std::vector<std::uint8_t>& kept) {
  const std::size_t pixelBytes = VIPS_IMAGE_SIZEOF_PEL(image.get_image());
  const std::size_t areaRowBytes = pixelBytes * static_cast<std::size_t>(area.width);
  kept.assign(areaRowBytes * static_cast<std::size_t>(area.height), 0);
  const int width = image.width();
  const int height = rows >= 0 ? std::min(rows, image.height()) : image.height();
  const int kStripRows = std::clamp((1 << 18) / std::max(width, 1), 16, 4096);
  VRegion region = VRegion::new_from_image(image);
  for (int top = 0; top < height; top += kStripRows) {
    const int count = std::min(kStripRows, height - top);
    region.prepare(0, top, width, count);
    for (int y = std::max(top, area.top); y < std::min(top + count, area.top + area.height); ++y)
      std::copy_n(region.addr(area.left, y), areaRowBytes,
                  kept.data() + static_cast<std::size_t>(y - area.top) * areaRowBytes);
  }
  VImage result =
      VImage::new_from_memory(kept.data(), kept.size(), area.width, area.height, image.bands(),
                              image.format())
          .copy(VImage::option()->set("interpretation", image.interpretation()));
  CopyProfile(image, result);
  return result;
}

// Whether converting `image` to 16-bit RGB (ToRgb16) only repeats a grey
// band three times and widens each 8-bit value v to v * 257: 8-bit grey or
// sRGB without alpha or colour profile.
bool WidensAlone(const VImage& image) {
  return image.format() == VIPS_FORMAT_UCHAR && !image.has_alpha() &&
         image.get_typeof(VIPS_META_ICC_NAME) == 0 &&
         ((image.bands() == 1 && image.interpretation() == VIPS_INTERPRETATION_B_W) ||
          (image.bands() == 3 && image.interpretation() == VIPS_INTERPRETATION_sRGB));
}

// Stream for an image that WidensAlone: the same samples, widened here
// rather than by libvips' conversions of the whole picture.
void StreamWidened(const VImage& image, BoxReducer& reducer) {
  const int width = image.width();
  const int height = image.height();
  const int bands = image.bands();
  const int kStripRows = std::clamp((1 << 18) / std::max(width, 1), 16, 4096);
  std::vector<std::uint16_t> row(static_cast<std::size_t>(width) * 3);
  VRegion region = VRegion::new_from_image(image);
  for (int top = 0; top < height; top += kStripRows) {
    const int rows = std::min(kStripRows, height - top);
    region.prepare(0, top, width, rows);
    for (int y = top; y < top + rows; ++y) {
      const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(region.addr(0, y));
      std::uint16_t* out = row.data();
      if (bands == 1) {
        for (int x = 0; x < width; ++x, out += 3)
          out[0] = out[1] = out[2] = static_cast<std::uint16_t>(in[x] * 257);
      } else {
        for (int i = 0; i < width * 3; ++i) out[i] = static_cast<std::uint16_t>(in[i] * 257);
      }
      reducer.Put(0, y, row.data(), width);
    }
  }
  reducer.Finish();
}

// 8-bit pixels decoded outside libvips (grey, RGB or RGBA), with the
// header's ICC profile; `pixels` must outlive the image.
VImage FromPixels(const std::vector<std::uint8_t>& pixels, int width, int height, int bands,
                  const VImage& header) {
  VImage image =
      VImage::new_from_memory(const_cast<std::uint8_t*>(pixels.data()), pixels.size(), width,
                              height, bands, VIPS_FORMAT_UCHAR)
          .copy(VImage::option()->set(
              "interpretation", bands <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
  CopyProfile(header, image);
  return image;
}

// A progressive JPEG at an eighth of its size, from its first scans, with
// the header's ICC profile.
VImage ReadDc(const ByteSource& source, const VImage& header, std::vector<std::uint8_t>& pixels,
              std::string& warning) {
  DcPicture dc;
  std::string error;
  if (ReadJpegDc(source, dc, error, warning) != DcRead::kRead) throw VError(error);
  pixels = std::move(dc.pixels);
  return FromPixels(pixels, dc.width, dc.height, dc.bands, header);
}

// A WebP picture (an animation's first frame), decoded by libwebp straight
// to the sizes the load needs (webp_decode.h): the whole picture scaled to
// the plan's reduced size, the corner cropped from it at full size. A load
// of the corner alone still decodes all of the frame's data, for its damage.
void ReadWebp(const WebpFile& file, const VImage& header, const LoadPlan& plan,
              const Orientation& orientation, const LoadRequest& request, SourcePicture& picture) {
  const int storedWidth = file.width;
  const int storedHeight = file.height;
  const int boxAcross = orientation.Swaps() ? plan.boxDown : plan.boxAcross;
  const int boxDown = orientation.Swaps() ? plan.boxAcross : plan.boxDown;
  const int bands = file.alpha ? 4 : 3;
  const Rectangle whole{0, 0, storedWidth, storedHeight};
  std::vector<std::uint8_t> pixels;
  std::string reason;
  if (request.whole) {
    const int width = (storedWidth + boxAcross - 1) / boxAcross;
    const int height = (storedHeight + boxDown - 1) / boxDown;
    if (!DecodeWebp(file, whole, width, height, pixels, reason)) throw VError(reason);
    BoxReducer reducer(width, height, 1, 1, {}, true);
    Stream(ToRgb16(FromPixels(pixels, width, height, bands, header)), reducer);
    picture.samples = TurnUpright(
        reducer.Reduced(), width, height, orientation, [](std::uint16_t v) { return v; },
        picture.sampleWidth, picture.sampleHeight);
  } else if (!CheckWebpFrame(file, reason)) {
    throw VError(reason);
  }
  if (request.corner) {
    // libwebp crops lossy pictures from an even column and row.
    const Rectangle corner = StoredCorner(orientation, storedWidth, storedHeight);
    const Rectangle crop{corner.left & ~1, corner.top & ~1, corner.width + (corner.left & 1),
                         corner.height + (corner.top & 1)};
    if (!DecodeWebp(file, crop, crop.width, crop.height, pixels, reason)) throw VError(reason);
    BoxReducer reducer(
        crop.width, crop.height, 1, 1,
        {corner.left - crop.left, corner.top - crop.top, corner.width, corner.height}, false);
    Stream(ToRgb16(FromPixels(pixels, crop.width, crop.height, bands, header)), reducer);
    FillCorner(reducer.Kept(), orientation, storedWidth, storedHeight, picture.corner);
  }
}

// An interlaced PNG picture whose frame holds more than this is read pass
// by pass (interlaced_png.h) rather than put together whole by libvips.
constexpr std::uint64_t kLargeInterlacedBytes = std::uint64_t{64} << 20;

// The bytes libvips holds to put an interlaced PNG picture together.
std::uint64_t InterlacedFrameBytes(const VImage& header) {
  return static_cast<std::uint64_t>(header.width()) * header.height() * header.bands() *
         (header.format() == VIPS_FORMAT_USHORT ? 2 : 1);
}

bool IsInterlacedPng(const std::string& loader, const VImage& header) {
  return loader.find("Png") != std::string::npos && header.get_typeof("interlaced") != 0 &&
         header.get_int("interlaced") != 0;
}

// What libvips holds to decode the picture in `header` a strip at a time,
// top to bottom: its loader keeps up to 512 of the latest lines (all of a
// shorter picture), and the colour conversion as many again at least; GIF,
// HEIF/AVIF and interlaced PNG decoders hold a whole frame besides (libheif
// in its own planes and picture, and libvips a copy: three times the
// picture, as measured).
std::uint64_t LibvipsDecodeBytes(const std::string& loader, const VImage& header) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(header.width()) * header.height();
  const std::uint64_t pixelBytes =
      static_cast<std::uint64_t>(header.bands()) * vips_format_sizeof(header.format());
  const std::uint64_t lines =
      static_cast<std::uint64_t>(std::min(header.height(), 512)) * header.width() * pixelBytes;
  std::uint64_t frame = 0;
  if (loader.find("Heif") != std::string::npos) {
    frame = 3 * pixels * pixelBytes;
  } else if (loader.find("gif") != std::string::npos) {  // VipsForeignLoadNsgif...
    frame = pixels * 4;
  } else if (IsInterlacedPng(loader, header)) {
    frame = InterlacedFrameBytes(header);
  }
  return frame + 2 * lines;
}

// "PNG", "interlaced PNG", "GIF", ... for a libvips loader's name.
std::string KindName(const std::string& loader, const VImage& header) {
  if (IsInterlacedPng(loader, header)) return "interlaced PNG";
  for (const auto& [part, name] : {std::pair{"Png", "PNG"}, {"gif", "GIF"}, {"Tiff", "TIFF"},
                                   {"Jpeg", "JPEG"}, {"Heif", "HEIF/AVIF picture"}})
    if (loader.find(part) != std::string::npos) return name;
  return "picture";
}

// A large interlaced PNG picture: the whole from its first pass (the plan
// reduces by 8 or more: the rest of its reduction, in whole blocks, follows),
// the corner picked out of every pass.
void ReadInterlacedPng(const ByteSource& source, const VImage& header, const LoadPlan& plan,
                       const Orientation& orientation, const LoadRequest& request,
                       SourcePicture& picture) {
  const int storedWidth = header.width();
  const int storedHeight = header.height();
  const int boxAcross = orientation.Swaps() ? plan.boxDown : plan.boxAcross;
  const int boxDown = orientation.Swaps() ? plan.boxAcross : plan.boxDown;
  const Rectangle corner =
      request.corner ? StoredCorner(orientation, storedWidth, storedHeight) : Rectangle{};
  InterlacedPng png;
  std::string reason;
  const bool read = ReadInterlacedPng(source, request.whole, corner, png, reason);
  // Reaching the corner would take seconds of decoding.
  const std::string cornerBehind =
      png.cornerBehind == 0 ? std::string()
                            : "the top-left corner lies behind " +
                                  std::to_string((png.cornerBehind + (1 << 20) - 1) >> 20) +
                                  " MB of data to decode, more than the limit of " +
                                  std::to_string(kMaxInterlacedPngDecodedBytes >> 20) + " MB";
  if (!read && !cornerBehind.empty())
    throw VError(std::to_string(storedWidth) + "x" + std::to_string(storedHeight) +
                 " interlaced PNG: " + cornerBehind + " (the scaled framings read it)");
  if (!read) throw VError(reason);
  if (request.whole) {
    BoxReducer reducer(png.passWidth, png.passHeight, boxAcross / 8, boxDown / 8, {}, true);
    Stream(ToRgb16(FromPixels(png.firstPass, png.passWidth, png.passHeight, png.bands, header)),
           reducer);
    picture.samples = TurnUpright(
        reducer.Reduced(), reducer.ReducedWidth(), reducer.ReducedHeight(), orientation,
        [](std::uint16_t v) { return v; }, picture.sampleWidth, picture.sampleHeight);
  }
  if (request.corner && !cornerBehind.empty()) {
    picture.corner.fill(MakePixel(255, 255, 255));
    picture.warning = cornerBehind + ", and is left white (the scaled framings show the picture)";
  } else if (request.corner) {
    BoxReducer reducer(corner.width, corner.height, 1, 1, {0, 0, corner.width, corner.height},
                       false);
    Stream(ToRgb16(FromPixels(png.kept, corner.width, corner.height, png.bands, header)), reducer);
    FillCorner(reducer.Kept(), orientation, storedWidth, storedHeight, picture.corner);
  }
}

// Widens a row of a plain PNG picture to 16-bit RGB as libvips and ToRgb16
// do: 16-bit samples as stored, 8-bit ones v * 257, grey of 1, 2 or 4 bits
// first stretched to 8 bits (v * 255, v * 85, v * 17), grey repeated in the
// three bands, alpha flattened onto black at the stored depth (v * alpha /
// the largest alpha, rounded down); and puts it into `reducer`, a run of
// pixels at a time.
void PutPngRow(const PngHeader& png, int y, const std::uint8_t* row,
               std::vector<std::uint16_t>& run, BoxReducer& reducer) {
  constexpr int kRun = 4096;
  const int channels = png.channels;
  const bool alpha = channels == 2 || channels == 4;
  const int colors = alpha ? channels - 1 : channels;
  const int depth = png.depth;
  run.resize(static_cast<std::size_t>(kRun) * 3);
  for (int left = 0; left < png.width; left += kRun) {
    const int count = std::min(kRun, png.width - left);
    std::uint16_t* out = run.data();
    if (depth < 8) {
      // Grey alone. A run starts on a whole byte (kRun is a multiple of 8).
      const int perByte = 8 / depth, mask = (1 << depth) - 1, scale = 255 / mask * 257;
      const std::uint8_t* in = row + left / perByte;
      for (int x = 0; x < count; in++) {
        const int byte = *in;
        for (int shift = 8 - depth; shift >= 0 && x < count; shift -= depth, ++x, out += 3)
          out[0] = out[1] = out[2] = static_cast<std::uint16_t>((byte >> shift & mask) * scale);
      }
    } else if (depth == 8) {
      const std::uint8_t* in = row + static_cast<std::size_t>(left) * channels;
      for (int x = 0; x < count; ++x, out += 3, in += channels) {
        const unsigned a = alpha ? in[colors] : 255;
        for (int c = 0; c < 3; ++c)
          out[c] = static_cast<std::uint16_t>(in[colors == 1 ? 0 : c] * a / 255 * 257);
      }
    } else {
      const std::uint8_t* in = row + static_cast<std::size_t>(left) * channels * 2;
      for (int x = 0; x < count; ++x, out += 3, in += channels * 2) {
        const std::uint32_t a = alpha ? std::uint32_t{in[colors * 2]} << 8 | in[colors * 2 + 1] : 65535;
        for (int c = 0; c < 3; ++c) {
          const std::uint8_t* sample = in + (colors == 1 ? 0 : c * 2);
          out[c] = static_cast<std::uint16_t>((std::uint32_t{sample[0]} << 8 | sample[1]) * a / 65535);
        }
      }
    }
    reducer.Put(left, y, run.data(), count);
  }
}

// A plain PNG picture (png_data.h): grey or RGB, with or without alpha, the whole
// read in one pass: inflated, unfiltered and reduced row by row, with the
// samples libvips would give (and the corner kept on the way, as Read does).
// False, `picture` untouched, for any other picture and on any doubt about
// the data: libvips then reads it as before, and judges it in its words.
bool ReadPlainPng(const ByteSource& source, const std::string& loader, const VImage& header,
                  const LoadPlan& plan, const Orientation& orientation,
                  const LoadRequest& request, SourcePicture& picture) {
  PngHeader png;
  if (!request.whole || loader.find("Png") == std::string::npos || orientation.code != 1 ||
      header.get_typeof(VIPS_META_ICC_NAME) != 0 || !ReadPngHeader(source, png) ||
      png.interlaced || png.colorType == 3 ||
      png.width != header.width() || png.height != header.height() ||
      header.bands() != png.channels)
    return false;
  const Rectangle corner =
      request.corner ? StoredCorner(orientation, png.width, png.height) : Rectangle{};
  BoxReducer reducer(png.width, png.height, plan.boxAcross, plan.boxDown, corner, true);
  std::vector<std::uint16_t> run;
  if (!ReadPngRows(source, png, [&](int y, const std::uint8_t* row) {
        PutPngRow(png, y, row, run, reducer);
      }))
    return false;
  reducer.Finish();
  if (request.corner)
    FillCorner(reducer.Kept(), orientation, png.width, png.height, picture.corner);
  picture.samples = TurnUpright(
      reducer.Reduced(), reducer.ReducedWidth(), reducer.ReducedHeight(), orientation,
      [](std::uint16_t v) { return v; }, picture.sampleWidth, picture.sampleHeight);
  return true;
}

// Reads the picture as `plan` says into `picture`; `stored*` is its size as
// stored, before `orientation`; `dataChecked` as for DecodeWithVips.
void Read(const ByteSource& source, const VImage& header, const LoadPlan& plan,
          const Orientation& orientation, int storedWidth, int storedHeight,
          const LoadRequest& request, bool dataChecked, SourcePicture& picture) {
  const int boxAcross = orientation.Swaps() ? plan.boxDown : plan.boxAcross;
  const int boxDown = orientation.Swaps() ? plan.boxAcross : plan.boxDown;
  const Rectangle corner =
      request.corner ? StoredCorner(orientation, storedWidth, storedHeight) : Rectangle{};
  const bool sameDecode = plan.decoderShrink == 1;
  std::vector<std::uint16_t> reduced;
  int reducedWidth = 0, reducedHeight = 0;
  if (request.whole) {
    std::vector<std::uint8_t> dcPixels;  // behind the first-scans picture
    VImage image = plan.firstScans
                       ? ReadDc(source, header, dcPixels, picture.warning)
                       : Load(source, plan.decoderShrink > 1
                                          ? VImage::option()->set("shrink", plan.decoderShrink)
                                          : VImage::option());
    const bool widensAlone = WidensAlone(image);
    if (!widensAlone) image = ToRgb16(image);
    const int shrink = plan.decoderShrink;
    BoxReducer reducer(image.width(), image.height(), boxAcross / shrink, boxDown / shrink,
                       sameDecode ? corner : Rectangle{}, true);
    if (widensAlone) {
      StreamWidened(image, reducer);
    } else {
      Stream(image, reducer);
    }
    reducedWidth = reducer.ReducedWidth();
    reducedHeight = reducer.ReducedHeight();
    reduced = std::move(reducer.Reduced());
    if (sameDecode && request.corner)
      FillCorner(reducer.Kept(), orientation, storedWidth, storedHeight, picture.corner);
  }
  if (request.corner && (!sameDecode || !request.whole)) {
    // The whole picture read through, for its damage, keeping the corner;
    // data already checked, only as far down as the corner goes (a
    // progressive JPEG still reads all of its scans first). Only the
    // corner's pixels are converted.
    const VImage decoded = Load(source, VImage::option());
    std::vector<std::uint8_t> kept;
    const VImage stored =
        KeepRegion(decoded, corner, dataChecked ? corner.top + corner.height : -1, kept);
    BoxReducer reducer(corner.width, corner.height, 1, 1, {0, 0, corner.width, corner.height},
                       false);
    Stream(ToRgb16(stored), reducer);
    FillCorner(reducer.Kept(), orientation, storedWidth, storedHeight, picture.corner);
  }
  if (request.whole) {
    picture.samples = TurnUpright(
        reduced, reducedWidth, reducedHeight, orientation, [](std::uint16_t v) { return v; },
        picture.sampleWidth, picture.sampleHeight);
  }
}

JpegFacts FactsOf(const DuoframeJpegHeader& header) {
  JpegFacts facts;
  facts.width = header.width;
  facts.height = header.height;
  facts.bands = header.bands;
  facts.progressive = header.progressive != 0;
  facts.firstScansSuit = header.firstScansSuit != 0;
  facts.plain = header.plain != 0;
  facts.orientation = header.orientation;
  facts.coefficientBytes = header.coefficientBytes;
  return facts;
}

}  // namespace

std::string FirstErrorLine(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // "VipsJpeg: Premature end of input file" -> "Premature end of input file"
    const auto colon = line.find(": ");
    if (colon != std::string_view::npos &&
        line.substr(0, colon).find(' ') == std::string_view::npos)
      line.remove_prefix(colon + 2);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (!line.empty()) return std::string(line);
  }
  return {};
}

int DecodeWithVips(const ByteSource& source, const LoadRequest& request, bool checked,
                   const DuoframeJpegHeader& jpegHeader, SourcePicture& picture,
                   std::string& error) {
  std::lock_guard lock(loadMutex);
  StartVips();
  if (LooksLikeHeif(source)) LoadHeifModule();
  vips_error_clear();
  TakeWarnings();
  std::string loader;
  try {
    VSource vipsSource = OpenSource(source);
    const char* name = vips_foreign_find_load_source(vipsSource.get_source());
    if (name == nullptr || !Allowed(name)) {
      vips_error_clear();
      return kDuoframeVipsNotRecognised;
    }
    loader = name;
    loaderName = loader;
  } catch (const VError&) {
    vips_error_clear();
    return kDuoframeVipsNotRecognised;
  }

  try {
    const VImage header = Load(source, VImage::option());
    const int storedWidth = header.width();
    const int storedHeight = header.height();
    if (static_cast<std::int64_t>(storedWidth) * storedHeight > request.maxPixels) {
      error = PixelLimitMessage(storedWidth, storedHeight, request.maxPixels);
      return kDuoframeVipsFailed;
    }
    const bool isWebp = loader.find("Webp") != std::string::npos;
    WebpFile webp;
    if (isWebp) {
      std::string reason;
      if (!OpenWebp(source, webp, reason)) {
        error = "Cannot read picture: " + reason;
        return kDuoframeVipsFailed;
      }
      const std::uint64_t losslessBytes = std::uint64_t{4} *
                                          static_cast<std::uint32_t>(webp.frame.width) *
                                          static_cast<std::uint32_t>(webp.frame.height);
      if (webp.lossless && losslessBytes > kMaxWebpLosslessBytes) {
        error = DecodeBudgetMessage(webp.frame.width, webp.frame.height, "lossless WebP",
                                    losslessBytes, kMaxWebpLosslessBytes);
        return kDuoframeVipsFailed;
      }
    }
    Orientation orientation;
    if (header.get_typeof(VIPS_META_ORIENTATION) != 0) {
      const int code = header.get_int(VIPS_META_ORIENTATION);
      if (code >= 1 && code <= 8) orientation.code = code;
    }
    SourcePicture result;
    result.width = orientation.Swaps() ? storedHeight : storedWidth;
    result.height = orientation.Swaps() ? storedWidth : storedHeight;
    PictureKind kind = PictureKind::kOther;
    JpegFacts facts;
    bool jpeg = false;  // libjpeg reads the header
    if (loader.find("Jpeg") != std::string::npos) {
      // The header as the program read it, or read here.
      switch (jpegHeader.state) {
        case kDuoframeJpegHeaderRead:
          jpeg = true;
          facts = FactsOf(jpegHeader);
          break;
        case kDuoframeJpegHeaderUnreadable:
          jpeg = false;
          break;
        default:
          jpeg = ReadJpegFacts(source, facts);
      }
      kind = jpeg && facts.firstScansSuit ? PictureKind::kProgressiveJpeg : PictureKind::kJpeg;
    }
    const LoadPlan plan = PlanLoad(result.width, result.height, kind);
    // libjpeg judges a JPEG's data before libvips' pixels are used: the
    // first-scans reader reads all of it when the whole is read (before the
    // corner), CheckJpegData otherwise, unless the caller has.
    const bool readByFirstScans = plan.firstScans && request.whole;
    if (jpeg && !checked && !readByFirstScans) {
      std::string reason;
      if (!CheckJpegData(source, reason, result.warning)) {
        error = "Cannot read picture: " + reason;
        return kDuoframeVipsFailed;
      }
      checked = true;
    }
    // The corner alone of a PNG picture is decoded as far down as it goes
    // once zlib alone has judged the whole of the data, which costs a part
    // of decoding and converting it all.
    if (!checked && request.corner && !request.whole && loader.find("Png") != std::string::npos &&
        !IsInterlacedPng(loader, header))
      checked = PngDataIsWhole(source);
    const bool largeInterlaced = IsInterlacedPng(loader, header) &&
                                 InterlacedFrameBytes(header) > kLargeInterlacedBytes;
    const bool fromFirstPass = plan.boxAcross >= 8 && plan.boxDown >= 8;
    if (!isWebp && !(largeInterlaced && (fromFirstPass || !request.whole))) {
      const std::uint64_t bytes = LibvipsDecodeBytes(loader, header);
      if (bytes > kMaxDecoderBytes) {
        error = "Cannot read picture: " +
                DecoderBudgetMessage(std::to_string(storedWidth) + "x" +
                                         std::to_string(storedHeight) + " " +
                                         KindName(loader, header),
                                     bytes);
        return kDuoframeVipsFailed;
      }
    }
    // The GIF decoder leaves what a short frame lacks black, without a word.
    if (std::string reason;
        loader.find("gif") != std::string::npos && !GifFrameComplete(source, reason)) {
      error = "Cannot read picture: " + reason;
      return kDuoframeVipsFailed;
    }
    if (isWebp) {
      ReadWebp(webp, header, plan, orientation, request, result);
    } else if (largeInterlaced && (fromFirstPass || !request.whole)) {
      ReadInterlacedPng(source, header, plan, orientation, request, result);
    } else if (!ReadPlainPng(source, loader, header, plan, orientation, request, result)) {
      Read(source, header, plan, orientation, storedWidth, storedHeight, request,
           checked || readByFirstScans, result);
    }
    for (const std::string& warning : TakeWarnings()) {
      if (WarningMeansDamage(warning)) {
        // A decoder error that libvips turned into a warning and a black
        // tile: the decoder's own reason, when it gave one, as when the
        // error reaches the caller.
        std::string reason = FirstErrorLine(vips_error_buffer());
        if (reason.empty()) reason = FirstErrorLine(warning);
        error = "Cannot read picture: " + reason;
        vips_error_clear();
        return kDuoframeVipsFailed;
      }
      if (result.warning.empty()) result.warning = FirstErrorLine(warning);
    }
    picture = std::move(result);
    return kDuoframeVipsLoaded;
  } catch (const VError& e) {
    // Some decoders tell why only in a warning, the first they give.
    std::string reason = FirstErrorLine(e.what());
    for (const std::string& warning : TakeWarnings())
      if (reason.empty()) reason = FirstErrorLine(warning);
    if (reason.empty()) reason = "the decoder gave no reason";
    error = "Cannot read picture: " + reason;
    vips_error_clear();
    return kDuoframeVipsFailed;
  }
}

}  // namespace duoframe

namespace {

using duoframe::ByteSource;
using duoframe::kPixelCount;
using duoframe::LoadRequest;
using duoframe::SourcePicture;

// Copies `text` into a zero-ended buffer of `size` bytes, cut to fit.
void Put(const std::string& text, char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return;
  const std::size_t length = std::min(text.size(), size - 1);
  std::copy_n(text.data(), length, buffer);
  buffer[length] = '\0';
}

int Decode(const DuoframeVipsRequest& request, DuoframeVipsPicture& out, std::string& error) {
  ByteSource source;
  source.fd = request.fd;
  source.size = request.size;
  if (request.fd < 0) source.memory = {request.bytes, static_cast<std::size_t>(request.size)};
  LoadRequest load;
  load.corner = request.corner != 0;
  load.whole = request.whole != 0;
  load.maxPixels = request.maxPixels;
  SourcePicture picture;
  const int result =
      duoframe::DecodeWithVips(source, load, request.checked != 0, request.jpeg, picture, error);
  if (result != kDuoframeVipsLoaded) return result;
  if (load.whole) {
    std::uint16_t* samples =
        out.samples != nullptr ? out.samples(out.context, picture.samples.size()) : nullptr;
    if (samples == nullptr && !picture.samples.empty()) {
      error = "Cannot read picture: not enough memory";
      return kDuoframeVipsFailed;
    }
    std::copy(picture.samples.begin(), picture.samples.end(), samples);
    out.sampleWidth = picture.sampleWidth;
    out.sampleHeight = picture.sampleHeight;
  }
  if (load.corner && out.corner != nullptr)
    std::copy_n(picture.corner.begin(), kPixelCount, out.corner);
  out.width = picture.width;
  out.height = picture.height;
  Put(picture.warning, out.warning, out.warningSize);
  return kDuoframeVipsLoaded;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int duoframe_decode_with_vips(
    const DuoframeVipsRequest* request, DuoframeVipsPicture* picture) {
  // No exception leaves the module: the program may have a C++ runtime of
  // its own, linked in.
  std::string error;
  int result = kDuoframeVipsFailed;
  try {
    result = Decode(*request, *picture, error);
  } catch (const std::bad_alloc&) {
    error = "Cannot read picture: not enough memory";
  } catch (...) {
    error = "Cannot read picture: the decoder failed";
  }
  if (result == kDuoframeVipsFailed) Put(error, picture->error, picture->errorSize);
  return result;
}
