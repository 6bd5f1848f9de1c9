#pragma once
// Large working buffers (the engine, the converter's workspace, the interlace
// planner's planes), zero at start.
//
//   void* memory = AllocateWorkingMemory(sizeof(Buffers));  // zeroed
//   ...
//   FreeWorkingMemory(memory, sizeof(Buffers));
//
// They come from calloc unless a program names another source as it starts:
// the native programs place them in the system's huge pages
// (huge_page_memory.h), where a buffer costs nothing until it is touched and
// a touch costs one page fault per 2 MB.

#include <cstddef>

namespace duoframe {

// Zeroed memory of `size` bytes, aligned for any type; throws std::bad_alloc
// when there is none.
void* AllocateWorkingMemory(std::size_t size);

// Returns memory from AllocateWorkingMemory(size), with the same size.
void FreeWorkingMemory(void* memory, std::size_t size) noexcept;

// Where working memory comes from: `allocate` gives zeroed memory of a size,
// aligned for any type, or nullptr when there is none; `release` takes it
// back with the same size.
struct WorkingMemorySource {
  void* (*allocate)(std::size_t size);
  void (*release)(void* memory, std::size_t size) noexcept;
};

// Replaces the source (calloc and free until then). Called once, as a program
// starts, before any working memory is allocated and before a second thread
// runs.
void SetWorkingMemorySource(const WorkingMemorySource& source);

}  // namespace duoframe
