// Fixed-size block pools: blocks are carved from chunks of engine memory and
// recycled through an intrusive free list.
#pragma once

#include <cstddef>
#include "Runtime/Core/Memory/MemLabel.h"

class MemoryPool
{
public:
    // A free block holds the link to the next one, so blocks are at least a pointer wide.
    static constexpr int kMinBlockSize = static_cast<int>(sizeof(void*));

    // threadCheck and name are accepted for the callers' sake and not used.
    // No chunk is allocated until the first request.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int chunkSize, MemLabelId label = kMemPoolAlloc);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // One block; null when the pool cannot grow.
    void* Allocate();
    // Null (with an error) when size exceeds the block size.
    void* Allocate(size_t size);
    // The block must come from this pool; null is ignored.
    void Deallocate(void* block);
    // Returns every chunk to the engine allocator.
    void DeallocateAll();

    // When off, an exhausted pool answers null instead of taking a new chunk.
    void SetGrowAutomatically(bool grow) { m_GrowAutomatically = grow; }

    int GetBlockSize() const { return m_BlockSize; }
    int GetBlocksPerChunk() const { return m_BlocksPerChunk; }
    size_t GetChunkCount() const { return m_ChunkCount; }
    MemLabelId GetLabel() const { return m_Label; }

private:
    void AllocNewChunk();

    int m_BlockSize;
    int m_ChunkSize;
    int m_BlocksPerChunk;
    // Every chunk ever taken, in a growable array under the pool's label.
    void** m_Chunks;
    size_t m_ChunkCount;
    size_t m_ChunkCapacity;
    void* m_FreeList;
    bool m_GrowAutomatically;
    MemLabelId m_Label;
};

// Hands the pool (made with NORVA_NEW under its own label) to the process-wide
// pool list, which destroys it at exit.
void RegisterMemoryPool(MemoryPool* pool);
