#include "duoframe/picture_signatures.h"

namespace duoframe {

bool MayStartPicture(std::string_view head) {
  if (head.size() < kSignatureBytes) return true;
  // The same starts the decoders themselves look for: libjpeg needs only its
  // start-of-image marker, TIFF comes as classic and as BigTIFF, HEIF and
  // AVIF as ISO media files (their brands are the decoder's to judge).
  using namespace std::string_view_literals;
  for (std::string_view magic : {"BM"sv, "\xFF\xD8"sv, "\x89PNG\r\n\x1A\n"sv, "GIF8"sv,
                                 "II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv})
    if (head.starts_with(magic)) return true;
  return (head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") || head.substr(4, 4) == "ftyp";
}

}  // namespace duoframe
