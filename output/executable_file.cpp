// The C64 program file: load address, viewer, then the image, which loads to
// $0B00-$8EFF where the viewer expects it.
#include "duoframe/atomic_save.h"
#include "duoframe/ifli_files.h"

namespace duoframe {

bool WriteExecutableFile(const std::string& path, const IfliImageBytes& image, std::string& error) {
  return SaveFileAtomically(path, {ByteSpan(ExecutableHeader()), ByteSpan(image)}, error);
}

}  // namespace duoframe
