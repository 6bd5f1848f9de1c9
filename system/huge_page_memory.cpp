#include "duoframe/huge_page_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "duoframe/working_memory.h"

namespace duoframe {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Smaller buffers come from calloc: a huge page would clear more than they
// touch.
constexpr std::size_t kSmallestInHugePages = std::size_t{512} << 10;

std::size_t HugePagesFor(std::size_t size) {
  return (size + kHugePage - 1) / kHugePage * kHugePage;
}

void* Allocate(std::size_t size) {
  if (size < kSmallestInHugePages) return std::calloc(1, size);
  // Mapped with a huge page's worth to spare, so that a 2 MB boundary can be
  // chosen as the start; the spare ends are returned at once.
  const std::size_t length = HugePagesFor(size);
  if (length < size || length + kHugePage < length) return nullptr;
  void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + length + kHugePage;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  // Advice only: without huge pages the buffer is in ordinary pages.
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void Release(void* memory, std::size_t size) noexcept {
  if (size < kSmallestInHugePages) {
    std::free(memory);
    return;
  }
  ::munmap(memory, HugePagesFor(size));
}

}  // namespace

void UseHugePageWorkingMemory() {
  SetWorkingMemorySource({&Allocate, &Release});
}

}  // namespace duoframe
