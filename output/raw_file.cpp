// The raw IFLI data file: the image alone, no header.
#include "duoframe/atomic_save.h"
#include "duoframe/ifli_files.h"

namespace duoframe {

bool WriteRawFile(const std::string& path, const IfliImageBytes& image, std::string& error) {
  return SaveFileAtomically(path, {ByteSpan(image)}, error);
}

}  // namespace duoframe
