#include "duoframe/output_formats.h"

namespace duoframe {

std::string_view ExtensionOf(OutputFormat format) {
  if (format == OutputFormat::kDiskImage) return ".d64";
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
      break;
  }
  return IfliFileFormat::kExecutable;
}

}  // namespace duoframe
