// Reads a picture through libvips, bounded and fail-fast:
// - libvips starts once, on first use, from whichever thread gets there
//   first; untrusted loaders (PDF, SVG, Matlab, FITS, raw ...) stay blocked
//   and the operation cache is off, so nothing is held between files.
// - The header alone is read first; a picture over the pixel limit is refused
//   before any pixel is decoded.
// - Loads are sequential and fail on any decoder error, a truncated file
//   included ("fail_on" error).
// - The whole picture is reduced where it is larger than any framing needs:
//   on load (JPEG by 2, 4 or 8 in the decoder; WebP by any factor), then by
//   an integer box average that leaves at least twice the size needed, so the
//   framer's Lanczos filter does the final reduction.
// - Colour: alpha is flattened onto black, an embedded ICC profile converted
//   to sRGB (16 bits), other pictures (grey, CMYK, 16-bit) brought to sRGB;
//   the samples are 16 bits whatever the source depth.
// - EXIF orientation is applied to the decoded pixels here, so the top-left
//   corner is read from the stored corner it comes from.

#include "vips_picture.h"

#include "jpeg_dc.h"
#include "orientation.h"

#include <dlfcn.h>
#include <gmodule.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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
using vips::VSource;

// libvips reports some decoder errors only as warnings, possibly from its
// worker threads; loads running side by side may see each other's.
std::mutex warningMutex;
std::string firstWarning;

std::string TakeFirstWarning() {
  std::lock_guard lock(warningMutex);
  return std::exchange(firstWarning, {});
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
    // Decoder warnings would reach the terminal as extra lines; the first is
    // kept instead, as the reason of a load that fails without an error text.
    g_log_set_handler(
        "VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
          std::lock_guard lock(warningMutex);
          if (firstWarning.empty() && message != nullptr) firstWarning = message;
        },
        nullptr);
    vips_cache_set_max(0);
  });
}

// An ISO base media file ("ftyp" at offset 4): HEIF, AVIF (or MP4, which
// no loader takes).
bool LooksLikeHeif(const std::string& path, std::span<const std::uint8_t> bytes) {
  char head[8] = {};
  if (path.empty()) {
    if (bytes.size() < 8) return false;
    std::copy_n(bytes.data(), 8, head);
  } else {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    const std::size_t got = std::fread(head, 1, 8, file);
    std::fclose(file);
    if (got < 8) return false;
  }
  return std::string_view(head + 4, 4) == "ftyp";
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

VSource OpenSource(const std::string& path, std::span<const std::uint8_t> bytes) {
  return path.empty() ? VSource::new_from_memory(bytes.data(), bytes.size())
                      : VSource::new_from_file(path.c_str());
}

VImage Load(const std::string& path, std::span<const std::uint8_t> bytes, VOption* options) {
  return VImage::new_from_source(
      OpenSource(path, bytes), "",
      options->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR));
}

// Alpha onto black, colours to 16-bit sRGB, exactly three bands.
VImage ToRgb16(VImage image) {
  const bool deep = image.format() == VIPS_FORMAT_USHORT;
  if (image.has_alpha()) {
    image = image
                .flatten(VImage::option()
                             ->set("background", std::vector<double>{0.0})
                             ->set("max_alpha", deep ? 65535.0 : 255.0))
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

// The stored pixels of `image` (3-band ushort), decoded now.
std::vector<std::uint16_t> Pixels(const VImage& image) {
  std::size_t size = 0;
  void* memory = image.write_to_memory(&size);
  const auto* first = static_cast<const std::uint16_t*>(memory);
  std::vector<std::uint16_t> pixels(first, first + size / sizeof(std::uint16_t));
  g_free(memory);
  return pixels;
}

void ReadCorner(const std::string& path, std::span<const std::uint8_t> bytes,
                const Orientation& orientation, int storedWidth, int storedHeight, int uprightWidth,
                int uprightHeight, Picture& corner) {
  const int w = std::min(uprightWidth, kPictureWidth);
  const int h = std::min(uprightHeight, kPictureHeight);
  // The stored rectangle the upright corner comes from.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  orientation.Stored(0, 0, storedWidth, storedHeight, x0, y0);
  orientation.Stored(w - 1, h - 1, storedWidth, storedHeight, x1, y1);
  const int left = std::min(x0, x1);
  const int top = std::min(y0, y1);
  const int width = std::abs(x1 - x0) + 1;
  const int height = std::abs(y1 - y0) + 1;

  VImage image = ToRgb16(Load(path, bytes, VImage::option()));
  const std::vector<std::uint16_t> stored = Pixels(image.extract_area(left, top, width, height));
  corner.fill(0x00FFFFFF);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sx = 0, sy = 0;
      orientation.Stored(x, y, storedWidth, storedHeight, sx, sy);
      const std::uint16_t* p =
          stored.data() + (static_cast<std::size_t>(sy - top) * width + (sx - left)) * 3;
      // 16 to 8 bits, rounding; exact for pictures of 8 bits.
      const auto narrow = [](unsigned v) { return (v * 255u + 32767u) / 65535u; };
      corner[static_cast<std::size_t>(y) * kPictureWidth + x] =
          MakePixel(narrow(p[0]), narrow(p[1]), narrow(p[2]));
    }
  }
}

// A progressive JPEG at an eighth of its size, from its first scans, with
// the header's ICC profile; nothing when the file does not suit.
std::optional<VImage> ReadDc(const std::string& path, std::span<const std::uint8_t> bytes,
                             const VImage& header) {
  DcPicture dc;
  std::string error;
  switch (ReadJpegDc(path, bytes, {}, dc, error)) {
    case DcRead::kNotSuitable:
      return std::nullopt;
    case DcRead::kFailed:
      throw VError(error);
    case DcRead::kRead:
      break;
  }
  VImage image =
      VImage::new_from_memory(dc.pixels.data(), dc.pixels.size(), dc.width, dc.height, dc.bands,
                              VIPS_FORMAT_UCHAR)
          .copy(VImage::option()->set(
              "interpretation", dc.bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB))
          .copy_memory();
  if (header.get_typeof(VIPS_META_ICC_NAME) != 0) {
    std::size_t length = 0;
    const void* profile = header.get_blob(VIPS_META_ICC_NAME, &length);
    vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, profile, length);
  }
  return image;
}

void ReadWhole(const std::string& path, std::span<const std::uint8_t> bytes,
               const std::string& loader, const VImage& header, const Orientation& orientation,
               int uprightWidth, int uprightHeight, SourcePicture& picture) {
  const double reduction = LargestReduction(uprightWidth, uprightHeight);
  const bool jpeg = loader.find("Jpeg") != std::string::npos;
  const bool webp = loader.find("Webp") != std::string::npos;
  double onLoad = 1.0;
  if (jpeg) onLoad = reduction >= 8 ? 8 : reduction >= 4 ? 4 : reduction >= 2 ? 2 : 1;
  if (webp && reduction >= 2) onLoad = std::floor(reduction / 2);
  std::optional<VImage> loaded;
  if (jpeg && onLoad == 8) loaded = ReadDc(path, bytes, header);
  if (!loaded) {
    VOption* options = VImage::option();
    if (jpeg) options->set("shrink", static_cast<int>(onLoad));
    if (webp && onLoad > 1) options->set("scale", 1.0 / onLoad);
    loaded = Load(path, bytes, options);
  }
  VImage image = ToRgb16(*loaded);
  const int box = std::max(1, static_cast<int>(std::floor(reduction / onLoad / 2)));
  if (box > 1) image = image.shrink(box, box);
  int width = 0, height = 0;
  std::vector<std::uint16_t> samples = TurnUpright(
      Pixels(image), image.width(), image.height(), orientation, [](std::uint16_t v) { return v; },
      width, height);
  picture.sampleWidth = width;
  picture.sampleHeight = height;
  picture.samples = std::move(samples);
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

VipsLoad DecodeWithVips(const std::string& path, std::span<const std::uint8_t> bytes,
                        const LoadRequest& request, SourcePicture& picture, std::string& error) {
  StartVips();
  if (LooksLikeHeif(path, bytes)) LoadHeifModule();
  vips_error_clear();
  TakeFirstWarning();
  std::string loader;
  try {
    VSource source = OpenSource(path, bytes);
    const char* name = vips_foreign_find_load_source(source.get_source());
    if (name == nullptr || !Allowed(name)) {
      vips_error_clear();
      return VipsLoad::kNotRecognised;
    }
    loader = name;
  } catch (const VError&) {
    vips_error_clear();
    return VipsLoad::kNotRecognised;
  }

  try {
    const VImage header = Load(path, bytes, VImage::option());
    const int storedWidth = header.width();
    const int storedHeight = header.height();
    if (static_cast<std::int64_t>(storedWidth) * storedHeight > request.maxPixels) {
      error = PixelLimitMessage(storedWidth, storedHeight, request.maxPixels);
      return VipsLoad::kFailed;
    }
    Orientation orientation;
    if (header.get_typeof(VIPS_META_ORIENTATION) != 0) {
      const int code = header.get_int(VIPS_META_ORIENTATION);
      if (code >= 1 && code <= 8) orientation.code = code;
    }
    SourcePicture result;
    result.width = orientation.Swaps() ? storedHeight : storedWidth;
    result.height = orientation.Swaps() ? storedWidth : storedHeight;
    if (request.corner) {
      ReadCorner(path, bytes, orientation, storedWidth, storedHeight, result.width, result.height,
                 result.corner);
    }
    if (request.whole)
      ReadWhole(path, bytes, loader, header, orientation, result.width, result.height, result);
    picture = std::move(result);
    return VipsLoad::kLoaded;
  } catch (const VError& e) {
    const std::string warning = TakeFirstWarning();
    std::string reason = FirstErrorLine(e.what());
    if (reason.empty()) reason = FirstErrorLine(warning);
    if (reason.empty()) reason = "the decoder gave no reason";
    error = "Cannot read picture: " + reason;
    vips_error_clear();
    return VipsLoad::kFailed;
  }
}

}  // namespace duoframe

extern "C" __attribute__((visibility("default"))) duoframe::VipsLoad duoframe_decode_with_vips(
    const std::string& path, std::span<const std::uint8_t> bytes,
    const duoframe::LoadRequest& request, duoframe::SourcePicture& picture, std::string& error) {
  return duoframe::DecodeWithVips(path, bytes, request, picture, error);
}
