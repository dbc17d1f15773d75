// The system heap with a block-size query that is safe on any engine pointer:
// each block is tagged, so a pointer that did not come from here answers 0.
#pragma once

#include <cstddef>

namespace SystemHeap
{
void* Malloc(size_t size);
// Null (old block kept) on failure.
void* Realloc(void* ptr, size_t size);
void Free(void* ptr);
// Usable bytes of a live block of this heap (never 0), or 0 for any other pointer.
size_t BlockSize(const void* ptr);
// Asks the system to back the whole huge pages inside a block with huge
// pages as they are first touched (only advice); blocks under a huge page
// hold none. Large blocks of this heap get it when made.
void OfferHugePages(void* block, size_t bytes);
}
