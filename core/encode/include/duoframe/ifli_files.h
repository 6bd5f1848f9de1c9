#pragma once
// The C64 program's head: load address $0801 and the 767-byte viewer that
// shows the IFLI image behind it after LOAD and RUN.
// The whole program is EncodeIfliFile(IfliFileFormat::kExecutable, image)
// (ifli_file_formats.h).

#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace duoframe
