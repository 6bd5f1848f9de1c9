/*
 * Sorts the output formats by what they hold: a plain picture file, or a C64 program, packed or
 * not, bare or on a disk image. A disk image gets the same program bytes as the bare executable.
 */
#include "duoframe/output_formats.h"

#include "duoframe/packed_executable.h"

namespace duoframe {

bool HasPackedForm(OutputFormat format) {
  return format == OutputFormat::kExecutable || format == OutputFormat::kDiskImage;
}

// A format without a packed form comes back unchanged, as do the packed ones, so applying this
// twice is harmless.
OutputFormat PackedFormOf(OutputFormat format) {
  if (format == OutputFormat::kExecutable) return OutputFormat::kPackedExecutable;
  if (format == OutputFormat::kDiskImage) return OutputFormat::kPackedDiskImage;
  return format;
}

bool IsDiskImage(OutputFormat format) {
  return format == OutputFormat::kDiskImage || format == OutputFormat::kPackedDiskImage;
}

std::string_view ExtensionOf(OutputFormat format) {
  // Must come first: the mapping below turns disk images into kExecutable, whose extension is the
  // program's.
  if (IsDiskImage(format)) return ".d64";
  return LayoutOf(IfliFileFormatFor(format)).extension;
}

IfliFileFormat IfliFileFormatFor(OutputFormat format) {
  switch (format) {
    case OutputFormat::kRaw:
      return IfliFileFormat::kRaw;
    case OutputFormat::kGunpaint:
      return IfliFileFormat::kGunpaint;
    case OutputFormat::kFunpaint:
      return IfliFileFormat::kFunpaint;
    case OutputFormat::kPixelPerfect:
      return IfliFileFormat::kPixelPerfect;
    case OutputFormat::kExecutable:
    case OutputFormat::kDiskImage:
    case OutputFormat::kPackedExecutable:
    case OutputFormat::kPackedDiskImage:
      break;
  }
  return IfliFileFormat::kExecutable;
}

std::vector<std::uint8_t> ProgramFileFor(OutputFormat format, const IfliImageBytes& image,
                                         const PackedTune* tune) {
  // Only the packed program takes the tune, null for none; below, it is ignored.
  if (format == OutputFormat::kPackedExecutable || format == OutputFormat::kPackedDiskImage) {
    return EncodePackedExecutable(image, tune);
  }
  return EncodeIfliFile(IfliFileFormat::kExecutable, image);
}

}  // namespace duoframe
