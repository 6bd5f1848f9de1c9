/*
 * Hands out working memory through one replaceable allocate and release pair, calloc and free at
 * first. Null becomes std::bad_alloc. A block is released through the source set at that moment,
 * so change sources only while no block is outstanding.
 */
#include "duoframe/working_memory.h"

#include <cstdlib>
#include <new>

namespace duoframe {
namespace {

void* Calloc(std::size_t size) {
  return std::calloc(1, size);
}
void Free(void* memory, std::size_t) noexcept {
  std::free(memory);
}

constinit WorkingMemorySource gSource{&Calloc, &Free};

}  // namespace

void* AllocateWorkingMemory(std::size_t size) {
  void* memory = gSource.allocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void FreeWorkingMemory(void* memory, std::size_t size) noexcept {
  if (memory != nullptr) gSource.release(memory, size);
}

void SetWorkingMemorySource(const WorkingMemorySource& source) {
  gSource = source;
}

}  // namespace duoframe
