#pragma once
// All-or-nothing file saving for the converter's own picture files.

#include <cstdint>
#include <span>
#include <string>

namespace duoframe::cli {

// Writes `bytes` to a new temporary file in the target's folder and renames
// it over `path` once complete, so `path` ends up either with all the bytes
// or as it was. A symbolic link is followed (the file it names is replaced,
// the link stays); a device or pipe such as /dev/null is written in place.
// A new or replaced file gets the permission bits 0666 less the umask.
// On failure returns false with `error` set to "Cannot create file PATH:
// REASON" and leaves no temporary file behind.
bool SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                        std::string& error);

}  // namespace duoframe::cli
