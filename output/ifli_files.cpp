// Placeholder until the writers land.
#include "duoframe/ifli_files.h"

namespace duoframe {

const std::array<std::uint8_t, kViewerStubSize>& ViewerStub() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid.
  static const std::array<std::uint8_t, kViewerStubSize> stub{};
  return stub;
}

const std::array<std::uint8_t, kExecutableHeaderSize>& ExecutableHeader() {
  // The load address is stored low byte first: 0x01 + 0x08 * 256 = $0801. Elements without an
  // initializer are zero.
  static const std::array<std::uint8_t, kExecutableHeaderSize> header{0x01, 0x08};
  return header;
}

bool WriteRawFile(const std::string& path, const IfliImageBytes&, std::string& error) {
  error = "Cannot create file " + path + ": not implemented";
  return false;
}

bool WriteExecutableFile(const std::string& path, const IfliImageBytes&, std::string& error) {
  error = "Cannot create file " + path + ": not implemented";
  return false;
}

}  // namespace duoframe
