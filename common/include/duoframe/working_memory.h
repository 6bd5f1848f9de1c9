#pragma once
// Large working buffers (the engine, the converter's workspace, the interlace
// planner's planes) straight from the system, zero at start: a page costs
// nothing until it is touched, so buffers a conversion does not use cost no
// memory.
//
// Where the system offers transparent huge pages, such a buffer is placed in
// 2 MB pages: touching it costs one page fault per 2 MB instead of one per
// 4 KB page. A conversion touches about a megabyte of buffers, and on a
// virtual machine each 4 KB fault can cost more than ten microseconds, more
// than the conversion's own work; a 2 MB page is cleared in a fraction of
// that. Elsewhere the buffers are in ordinary pages, as from calloc.
//
//   void* memory = AllocateWorkingMemory(sizeof(Buffers));  // zeroed
//   ...
//   FreeWorkingMemory(memory, sizeof(Buffers));

#include <cstddef>

namespace duoframe {

// Zeroed memory of `size` bytes, aligned for any type; throws std::bad_alloc
// when there is none.
void* AllocateWorkingMemory(std::size_t size);

// Returns memory from AllocateWorkingMemory(size), with the same size.
void FreeWorkingMemory(void* memory, std::size_t size) noexcept;

}  // namespace duoframe
