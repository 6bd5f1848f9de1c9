// libFuzzer target: any bytes as an edit file. Reading either succeeds, and
// the operations written back as text read back to the same text, or fails
// with a one-line message that names the line, leaving the operations read
// before untouched.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "duoframe/edit_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duoframe;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<EditOp> before = {EditOp{}};
  std::vector<EditOp> ops = before;
  std::string error;
  if (!ParseEdits(text, ops, error)) {
    if (!error.starts_with("line ") || error.find('\n') != std::string::npos ||
        ops.size() != before.size())
      std::abort();
    return 0;
  }
  const std::string written = FormatEdits(ops);
  std::vector<EditOp> again;
  if (!ParseEdits(written, again, error) || again.size() != ops.size() || FormatEdits(again) != written)
    std::abort();
  return 0;
}
