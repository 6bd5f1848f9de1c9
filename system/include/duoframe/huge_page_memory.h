#pragma once
// Working memory (working_memory.h) in the system's transparent huge pages.
//
//   int main() { duoframe::UseHugePageWorkingMemory(); ... }
//
// A buffer is mapped straight from the system, zero at start, so a page
// costs nothing until it is touched and buffers a conversion does not use
// cost no memory. Where the system offers transparent huge pages, a large
// buffer is placed in 2 MB pages: touching it costs one page fault per 2 MB
// instead of one per 4 KB page. A conversion touches about a megabyte of
// buffers, and on a virtual machine each 4 KB fault can cost more than ten
// microseconds, more than the conversion's own work; a 2 MB page is cleared
// in a fraction of that. Elsewhere the buffers are in ordinary pages, and
// small ones come from calloc.

namespace duoframe {

// Makes working memory come from here; called once as the program starts.
void UseHugePageWorkingMemory();

}  // namespace duoframe
