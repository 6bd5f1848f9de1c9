#pragma once
// What a save writes to, and the pieces both ways of saving share.

#include <sys/stat.h>

#include <initializer_list>
#include <string>

#include "duoframe/atomic_save.h"

namespace duoframe::save {

inline constexpr const char* kCannotCreate = "Cannot create file";
inline constexpr const char* kCannotWrite = "Cannot write file";
inline constexpr const char* kCannotReplace = "Cannot replace file";

// "<what> <path>: <the system's reason for err>"
std::string Message(const char* what, const std::string& path, int err);

// "dir/name" -> "dir/"; "name" -> "".
std::string FolderOf(const std::string& name);
std::string BaseOf(const std::string& name);

// The file that the bytes finally go to.
struct Target {
  std::string name;  // the path with its symbolic links followed
  bool exists = false;
  struct stat status {};
  // The path leads through a link in a process's descriptor folder
  // (/dev/stdout, /proc/self/fd/N): the file is open elsewhere, and may be
  // open for appending, so it is written in place, never replaced.
  bool throughDescriptor = false;
  int ownDescriptor = -1;  // that descriptor, when it is one of this process's
};

// Follows symbolic links from `path`; the last name need not exist (a link
// may point to a file yet to be made). A descriptor link ends the walk: what
// it names (a pipe, a socket, a file being appended to) is not a path to
// follow. Returns 0 or an errno value.
int ResolveTarget(const std::string& path, Target& target);

// Writes every part to `fd`. Returns 0 or an errno value.
int WriteAll(int fd, std::initializer_list<ByteSpan> parts);

// A new or regular file: the bytes go to a temporary file beside it, flushed
// to the disk and renamed over it when complete.
bool ReplaceFile(const std::string& path, const Target& target,
                 std::initializer_list<ByteSpan> parts, std::string& error);

// A device, a pipe or a file open elsewhere: written where it is.
bool WriteInPlace(const std::string& path, const Target& target,
                  std::initializer_list<ByteSpan> parts, std::string& error);

}  // namespace duoframe::save
