// libFuzzer target: the packed program read back. The first byte chooses
// what the rest is: a packed stream unpacked where the program's own stream
// lies, or a whole file read as an IFLI picture under each name the
// programs give it. Unpacking and reading either succeed or fail with a
// message; a picture read in an unpacked form writes back in it and reads
// back the same (packing again costs too much time a run).

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "duoframe/ifli_file_reading.h"
#include "duoframe/lz_pack.h"
#include "duoframe/packed_executable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duoframe;
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  std::string error;
  if (data[0] & 1) {
    static auto memory = std::make_unique<std::array<std::uint8_t, 0x10000>>();
    const auto at = static_cast<std::uint16_t>(PackedLayout().loadAddress + PackedProgramCode().size());
    if (!UnpackBlocks(rest, at, *memory, error) && error.empty()) std::abort();
    return 0;
  }
  static IfliImageBytes image, again;
  for (const char* name : {"", "picture.prg", "picture.gun", "picture.ifli"}) {
    OutputFormat form{}, formAgain{};
    error.clear();
    if (!DecodeIfliPicture(rest, name, image, form, error)) {
      if (error.empty() || error.find('\n') != std::string::npos) std::abort();
      continue;
    }
    if (form == OutputFormat::kPackedExecutable) continue;
    if (!DecodeIfliPicture(EncodeIfliPicture(form, image), name, again, formAgain, error) ||
        formAgain != form || again != image)
      std::abort();
  }
  return 0;
}
