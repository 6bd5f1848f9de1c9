#include "duoframe/picture_signatures.h"

#include <algorithm>
#include <cstdint>

namespace duoframe {
namespace {

using namespace std::string_view_literals;

// The formats the readers take: how each starts and how messages name it.
// libjpeg needs only its start-of-image marker; TIFF comes as classic and as
// BigTIFF, HEIF and AVIF as ISO media files (their brands are the decoder's
// to judge).
struct PictureFormat {
  std::string_view name;
  bool (*starts)(std::string_view head);
};

constexpr PictureFormat kPictureFormats[] = {
    {"BMP", [](std::string_view h) { return h.starts_with("BM"); }},
    {"JPEG", [](std::string_view h) { return h.starts_with("\xFF\xD8"); }},
    {"PNG", [](std::string_view h) { return h.starts_with("\x89PNG\r\n\x1A\n"); }},
    {"GIF", [](std::string_view h) { return h.starts_with("GIF8"); }},
    {"WebP", [](std::string_view h) { return h.starts_with("RIFF") && h.substr(8, 4) == "WEBP"; }},
    {"TIFF",
     [](std::string_view h) {
       for (std::string_view magic : {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv})
         if (h.starts_with(magic)) return true;
       return false;
     }},
    {"HEIF/AVIF", [](std::string_view h) { return h.substr(4, 4) == "ftyp"; }},
};

// "BMP, JPEG, PNG, GIF, WebP, TIFF and HEIF/AVIF"
std::string FormatsRead() {
  std::string text;
  for (const PictureFormat& format : kPictureFormats) {
    if (!text.empty()) text += &format == std::end(kPictureFormats) - 1 ? " and " : ", ";
    text += format.name;
  }
  return text;
}

std::uint8_t At(std::string_view head, std::size_t i) {
  return i < head.size() ? static_cast<std::uint8_t>(head[i]) : 0;
}

// Formats known by a signature at their start.
struct Signature {
  std::string_view magic;
  std::string_view what;
};

constexpr Signature kSignatures[] = {
    {"%PDF-", "a PDF document"},
    {"%!PS", "a PostScript document"},
    {"v/1\x01", "an OpenEXR picture"},
    {"SIMPLE  =", "a FITS picture"},
    {"\0\0\0\x0CjP  \r\n\x87\n"sv, "a JPEG 2000 picture"},
    {"\xFF\x4F\xFF\x51", "a JPEG 2000 codestream"},
    {"\xFF\x0A", "a JPEG XL picture"},
    {"\0\0\0\x0CJXL \r\n\x87\n"sv, "a JPEG XL picture"},
    {"8BPS", "a Photoshop (PSD) picture"},
    {"\0\0\1\0"sv, "a Windows icon (ICO)"},
    {"\0\0\2\0"sv, "a Windows cursor (CUR)"},
    {"/* XPM */", "an XPM picture"},
    {"#?RADIANCE", "a Radiance HDR picture"},
    {"#?RGBE", "a Radiance HDR picture"},
    {"\x08\xF2\xA6\xB6", "a libvips picture (.v)"},
    {"\xB6\xA6\xF2\x08", "a libvips picture (.v)"},
    {"PK\3\4", "a ZIP archive"},
    {"\x1F\x8B", "a gzip archive"},
    {"\x7F" "ELF", "a program (ELF)"},
    {"RIFF", "a RIFF file (sound or video)"},
    {"\x01\x08", "a C64 program (it loads at $0801)"},
};

// Netpbm: "P1".."P7", "PF", "Pf", then white space.
std::string_view Netpbm(std::string_view head) {
  if (head.size() < 3 || head[0] != 'P') return {};
  const char space = head[2];
  if (space != ' ' && space != '\n' && space != '\r' && space != '\t') return {};
  switch (head[1]) {
    case '1':
    case '4':
      return "a PBM picture (Netpbm)";
    case '2':
    case '5':
      return "a PGM picture (Netpbm)";
    case '3':
    case '6':
      return "a PPM picture (Netpbm)";
    case '7':
      return "a PAM picture (Netpbm)";
    case 'F':
    case 'f':
      return "a PFM picture (Netpbm)";
    default:
      return {};
  }
}

// PCX: a maker byte, a version, run-length encoding, a pixel depth.
bool LooksLikePcx(std::string_view head) {
  const std::uint8_t version = At(head, 1), bits = At(head, 3);
  return head.size() >= 128 && At(head, 0) == 0x0A && version <= 5 && version != 1 &&
         At(head, 2) == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

// TGA has no signature: its header's colour map flag, picture type and pixel
// depth must make sense, and its size must not be 0.
bool LooksLikeTga(std::string_view head) {
  if (head.size() < 18) return false;
  const std::uint8_t mapType = At(head, 1), type = At(head, 2), bits = At(head, 16);
  const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 ||
                         type == 11;
  const bool knownBits = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
  const bool mapMatches = (mapType == 1) == (type == 1 || type == 9);
  const unsigned width = At(head, 12) | At(head, 13) << 8;
  const unsigned height = At(head, 14) | At(head, 15) << 8;
  return mapType <= 1 && knownType && knownBits && mapMatches && width > 0 && height > 0 &&
         (At(head, 17) & 0xC0) == 0;
}

// Text: no control characters but white space (UTF-8 passes as it is).
std::string_view Text(std::string_view head) {
  if (head.empty()) return {};
  for (unsigned char c : head)
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f') return {};
  std::string_view rest = head;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  rest.remove_prefix(std::min(rest.find_first_not_of(" \t\r\n"), rest.size()));
  if (rest.starts_with("<svg") || (rest.starts_with("<") && head.find("<svg") != head.npos))
    return "an SVG drawing";
  if (rest.starts_with("<?xml")) return "an XML document";
  if (rest.starts_with("<")) return "an HTML or XML document";
  // A table: its first lines (two or more) hold the same number of commas.
  std::size_t lines = 0;
  std::ptrdiff_t commas = -1;
  for (std::size_t end; (end = rest.find('\n')) != rest.npos; rest.remove_prefix(end + 1)) {
    const std::ptrdiff_t count = std::count(rest.begin(), rest.begin() + end, ',');
    if (count == 0 || (commas >= 0 && count != commas)) return "text";
    commas = count;
    ++lines;
  }
  return lines >= 2 ? "text (a CSV table)" : "text";
}

}  // namespace

bool MayStartPicture(std::string_view head) {
  if (head.size() < kSignatureBytes) return true;
  return std::any_of(std::begin(kPictureFormats), std::end(kPictureFormats),
                     [&](const PictureFormat& format) { return format.starts(head); });
}

std::string LooksLike(std::string_view head) {
  // Before the signatures: a TGA picture may start as a Windows cursor does.
  if (LooksLikeTga(head)) return "a TGA picture";
  for (const Signature& signature : kSignatures)
    if (head.starts_with(signature.magic)) return std::string(signature.what);
  if (const std::string_view netpbm = Netpbm(head); !netpbm.empty()) return std::string(netpbm);
  if (LooksLikePcx(head)) return "a PCX picture";
  return std::string(Text(head));
}

std::string NotAPictureMessage(std::string_view head) {
  const std::string formats = "; it reads " + FormatsRead();
  const PictureFormat* format =
      std::find_if(std::begin(kPictureFormats), std::end(kPictureFormats),
                   [&](const PictureFormat& f) { return f.starts(head); });
  if (format != std::end(kPictureFormats) && format->name == "HEIF/AVIF")
    return "This looks like an ISO media file (a video, or a HEIF/AVIF picture that this "
           "system's decoder does not read), not a picture format Duoframe reads" +
           formats;
  if (format != std::end(kPictureFormats))
    return "Cannot read picture: it starts as a " + std::string(format->name) +
           " file, but its decoder does not recognise it";
  const std::string what = LooksLike(head);
  if (what.empty())
    return "This is not a picture format Duoframe reads (its first bytes match no known format)" +
           formats;
  return "This looks like " + what + ", not a picture format Duoframe reads" + formats;
}

}  // namespace duoframe
