// Records the size, lifetime and thread of every heap allocation of a run
// into a compact trace file, for the allocator benchmarks to replay. Built
// only with the NORVA_ALLOC_TRACE option; the file is written at exit to the
// path in the environment variable NORVA_ALLOC_TRACE_FILE (no variable, no
// recording).
//
// The file: gzip of the magic "NVAT", a format word (1), then one event after
// another, every number a little-endian base-128 varint. An event starts
// with (thread << 1 | kind); an allocation (kind 0) follows with its size, a
// free (kind 1) with its allocation's age: the number of allocations made
// since it, plus one. Threads are numbered from 0 in the order of their first
// event; allocations are numbered in the order they were made.
#pragma once

#include <cstddef>

namespace AllocationTraceRecorder
{
#if defined(NORVA_ALLOC_TRACE) && NORVA_ALLOC_TRACE
void RecordAllocate(const void* ptr, size_t size);
void RecordFree(const void* ptr);
// Drops everything recorded so far: the trace starts here. Blocks made
// before are left out of it, their frees too.
void Restart();
#else
inline void RecordAllocate(const void*, size_t) {}
inline void RecordFree(const void*) {}
inline void Restart() {}
#endif
}
