// Two-Level Segregated Fit pools: constant-time allocation inside one
// contiguous block whose control structure sits at the block's start.
#pragma once

#include <cstddef>

typedef void* tlsf_pool;
// Called for every block up to the pool's end: payload pointer, payload size, used.
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

// Null (after printing why) when size lies outside [tlsf_pool_size_min(), tlsf_pool_size_max()].
tlsf_pool tlsf_create(void* mem, size_t size);
// Nothing to release: the caller owns the memory.
void tlsf_destroy(tlsf_pool pool);

void* tlsf_malloc(tlsf_pool pool, size_t size);
// Null ptr allocates; size 0 frees and answers null; null on failure keeps ptr valid.
void* tlsf_realloc(tlsf_pool pool, void* ptr, size_t size);
void tlsf_free(tlsf_pool pool, void* ptr);

// 0 when sound, else minus the number of inconsistencies found.
int tlsf_check(tlsf_pool pool);
// A null walker prints every block.
void tlsf_walk_heap(tlsf_pool pool, tlsf_walker walker, void* user);

// Usable payload size of a live block, read inline on the heaps' free paths:
// a used block's size word sits just below its payload, its two low bits flags.
inline size_t tlsf_used_block_size(const void* ptr)
{
    return *reinterpret_cast<const size_t*>(static_cast<const char*>(ptr) - sizeof(size_t)) & ~size_t(3);
}
// The same for any pointer: 0 for null.
inline size_t tlsf_block_size(const void* ptr) { return ptr ? tlsf_used_block_size(ptr) : 0; }

// The limits and overheads that follow from the host's word size.
size_t tlsf_pool_size_min();
size_t tlsf_pool_size_max();
size_t tlsf_block_size_min(); // smallest payload handed out
size_t tlsf_block_size_max(); // requests must stay below this
size_t tlsf_control_size();
size_t tlsf_pool_overhead(); // first block's size word plus the end sentinel
