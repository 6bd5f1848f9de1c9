/*
 * Turns away an empty path, resolves any other to its target, then passes the parts to an in-place
 * write or a replacement.
 */
#include "duoframe/atomic_save.h"

#include <cerrno>

#include "save_target.h"

namespace duoframe {

bool SaveFileAtomically(const std::string& path, std::initializer_list<ByteSpan> parts,
                        std::string& error) {
  if (path.empty()) {
    error = save::Message(save::kCannotCreate, path, ENOENT);
    return false;
  }
  save::Target target;
  if (const int err = save::ResolveTarget(path, target)) {
    error = save::Message(save::kCannotCreate, path, err);
    return false;
  }
  // A target that does not exist yet and involves no descriptor goes on to ReplaceFile.
  if (target.throughDescriptor || (target.exists && !S_ISREG(target.status.st_mode))) {
    return save::WriteInPlace(path, target, parts, error);
  }
  return save::ReplaceFile(path, target, parts, error);
}

}  // namespace duoframe
