// Working memory starts at zero and holds what is written, from calloc and,
// in huge pages, in ordinary pages (small buffers) and in huge-page mappings
// (large ones, which start on a 2 MB boundary so that whole huge pages can
// back them).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "duoframe/huge_page_memory.h"
#include "duoframe/working_memory.h"

namespace duoframe {
namespace {

TEST(WorkingMemory, StartsAtZeroAndKeepsWhatIsWritten) {
  for (const bool hugePages : {false, true}) {
    SCOPED_TRACE(hugePages);
    if (hugePages) UseHugePageWorkingMemory();
    for (const std::size_t size : {std::size_t{1}, std::size_t{100'000}, std::size_t{889'848},
                                   std::size_t{2} << 20, std::size_t{8'223'204}}) {
      SCOPED_TRACE(size);
      auto* bytes = static_cast<std::uint8_t*>(AllocateWorkingMemory(size));
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u);
      if (hugePages && size >= std::size_t{1} << 20) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % (std::size_t{2} << 20), 0u);
      }
      for (std::size_t i = 0; i < size; i += 4093) ASSERT_EQ(bytes[i], 0) << i;
      EXPECT_EQ(bytes[size - 1], 0);
      std::memset(bytes, 0xA5, size);
      EXPECT_EQ(bytes[size - 1], 0xA5);
      FreeWorkingMemory(bytes, size);
    }
  }
}

}  // namespace
}  // namespace duoframe
