#pragma once
// The two output files: raw IFLI data, and the C64 program (load address
// $0801, the 767-byte viewer, then the IFLI image) that shows the picture
// after LOAD and RUN.
//
// Saves are all-or-nothing: the bytes go to a temporary file in the target's
// folder, which replaces the target only when complete. On failure `error`
// names the file and the system's reason, and an existing target is left as
// it was.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "duoframe/c64.h"

namespace duoframe {

inline constexpr std::size_t kViewerStubSize = 767;
inline constexpr std::size_t kExecutableHeaderSize = 2 + kViewerStubSize;  // 769
inline constexpr std::size_t kExecutableFileSize = kExecutableHeaderSize + kIfliImageSize;

// The viewer program for $0801-$0AFF.
const std::array<std::uint8_t, kViewerStubSize>& ViewerStub();
// Load address 01 08 followed by the viewer: the constant first 769 bytes of
// every executable file.
const std::array<std::uint8_t, kExecutableHeaderSize>& ExecutableHeader();

// Writes exactly the 33,792 bytes of the image, no header, to `path` as given.
bool WriteRawFile(const std::string& path, const IfliImageBytes& image, std::string& error);
// Writes the 34,561-byte C64 program to `path` as given (no suffix added here).
bool WriteExecutableFile(const std::string& path, const IfliImageBytes& image, std::string& error);

}  // namespace duoframe
