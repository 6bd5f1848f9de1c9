#pragma once
// Saving a file all-or-nothing.
//
//   if (!SaveFileAtomically(path, {ByteSpan(header), ByteSpan(body)}, error)) ...

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace duoframe {

using ByteSpan = std::span<const std::uint8_t>;

// Writes `parts`, one after the other, as the whole content of `path`.
//
// A new file, or an existing regular file, is replaced atomically: the bytes
// go to a temporary file in the same folder, which is flushed to the disk and
// renamed over the target only when complete. A new file gets the permission
// bits 0666 less the umask, a replaced file keeps its own. A symbolic link is
// followed and the file it points to is replaced; the link stays. An existing
// target that is not a regular file (a device such as /dev/null, a pipe, a
// terminal) is written in place, and so is whatever a descriptor link names
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N): this process's own descriptor
// is written at its position and in its mode (a shell's ">> log" appends),
// another process's file through the path, a regular file appended to.
//
// On failure returns false with `error` naming `path` and the system's reason
// ("Cannot create file /x/picture.prg: No such file or directory"); the
// temporary file is removed and an existing target is left as it was.
bool SaveFileAtomically(const std::string& path, std::initializer_list<ByteSpan> parts,
                        std::string& error);

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of the saves in
// progress before the program ends (as the signal ends it), so that no
// partly written file is left behind. A signal the program was started with
// ignored stays ignored. For programs that end on these signals.
void RemoveTemporaryFilesOnSignals();

}  // namespace duoframe
