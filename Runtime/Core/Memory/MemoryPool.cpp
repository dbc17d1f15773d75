// Block pools and the process-wide list of pools destroyed at exit.
#include "Runtime/Core/Memory/MemoryPool.h"

#include <cstring>
#include "Runtime/Core/Files/RegisterInitAndCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
// Free blocks need not be pointer-aligned (any block size from the minimum
// up is allowed), so the links are copied bytewise.
inline void* NextOf(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

inline void SetNext(void* block, void* next) { std::memcpy(block, &next, sizeof(next)); }
}

// Members initialise in declaration order, so the division sees the block size already raised to
// the minimum and can't divide by zero. It rounds down: a 100-byte chunk of 24-byte blocks holds 4
// and leaves its last 4 bytes unused.
MemoryPool::MemoryPool(bool, const char*, int blockSize, int chunkSize, MemLabelId label)
    : m_BlockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize)
    , m_ChunkSize(chunkSize)
    , m_BlocksPerChunk(static_cast<int>(static_cast<unsigned>(chunkSize) / static_cast<unsigned>(m_BlockSize)))
    , m_Chunks(nullptr)
    , m_ChunkCount(0)
    , m_ChunkCapacity(0)
    , m_FreeList(nullptr)
    , m_GrowAutomatically(true)
    , m_Label(label)
{
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
    FreeWithLabel(m_Chunks, m_Label);
}

// Blocks live inside the chunks, so every pointer handed out earlier is invalid afterwards. The
// chunk array keeps its capacity for later growth; only the destructor frees it.
void MemoryPool::DeallocateAll()
{
    for (size_t i = 0; i < m_ChunkCount; ++i)
        FreeWithLabel(m_Chunks[i], m_Label);
    m_ChunkCount = 0;
    // The links were stored in the chunks just freed, so the old head must not be followed again.
    m_FreeList = nullptr;
}

void* MemoryPool::Allocate() { return Allocate(static_cast<size_t>(m_BlockSize)); }

// Any accepted size takes a whole block. Nothing here locks, so callers must keep a pool to one
// thread at a time.
void* MemoryPool::Allocate(size_t size)
{
    if (size > static_cast<size_t>(m_BlockSize))
    {
        ErrorString(FormatString("requested larger amount than block size! requested: %d, blocksize: %d", static_cast<int>(size),
                                 m_BlockSize));
        return nullptr;
    }
    if (m_FreeList == nullptr)
        AllocNewChunk();
    // Still empty when growth is off, memory ran out or the chunk is too small for one block.
    if (m_FreeList == nullptr)
        return nullptr;
    void* block = m_FreeList;
    // The link must be read before the caller gets the block and overwrites it.
    m_FreeList = NextOf(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // The link overwrites the block's first bytes, and the block becomes the next one handed out.
    SetNext(block, m_FreeList);
    m_FreeList = block;
}

void MemoryPool::AllocNewChunk()
{
    // A pool told not to grow logs no error here, unlike the failures below.
    if (!m_GrowAutomatically)
        return;

    char* chunk = static_cast<char*>(
        MallocWithLabel(static_cast<size_t>(m_ChunkSize), 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (chunk == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    // Room in the array is secured before the chunk is recorded or linked, so a failure here only
    // has to give the chunk back. Capacity doubles: 1, 2, 4, 8.
    if (m_ChunkCount == m_ChunkCapacity)
    {
        size_t capacity = m_ChunkCapacity == 0 ? 1 : m_ChunkCapacity * 2;
        void** chunks = static_cast<void**>(
            ReallocWithLabel(m_Chunks, capacity * sizeof(void*), 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (chunks == nullptr)
        {
            FreeWithLabel(chunk, m_Label);
            ErrorString("out of memory!");
            return;
        }
        m_Chunks = chunks;
        m_ChunkCapacity = capacity;
    }
    m_Chunks[m_ChunkCount++] = chunk;

    // Blocks in address order, the last one leading on to what was free before.
    if (m_BlocksPerChunk > 0)
    {
        // With three 32-byte blocks, offset 0 links to 32 and 32 to 64; the line after the loop
        // links 64 to the old list.
        for (int i = 0; i < m_BlocksPerChunk - 1; ++i)
            SetNext(chunk + i * m_BlockSize, chunk + (i + 1) * m_BlockSize);
        SetNext(chunk + (m_BlocksPerChunk - 1) * m_BlockSize, m_FreeList);
        m_FreeList = chunk;
    }
    if (m_FreeList == nullptr)
        ErrorString("out of memory!");
}

// The process-wide pool list: owned pools, destroyed in the registry's clean-up.
namespace
{
struct MemoryPoolList
{
    MemoryPool** pools = nullptr;
    size_t size = 0;
    size_t capacity = 0;
};

MemoryPoolList* s_MemoryPools = nullptr;

void InitializeMemoryPools()
{
    if (s_MemoryPools == nullptr)
        s_MemoryPools = NORVA_NEW(MemoryPoolList, kMemPoolAlloc);
}

void CleanupMemoryPools()
{
    if (s_MemoryPools == nullptr)
        return;
    // Pools go first, in order of registration, because the list holds the only record of them
    // used here.
    for (size_t i = 0; i < s_MemoryPools->size; ++i)
    {
        MemoryPool* pool = s_MemoryPools->pools[i];
        if (pool != nullptr)
            NORVA_DELETE(pool, pool->GetLabel());
        s_MemoryPools->pools[i] = nullptr;
    }
    FreeWithLabel(s_MemoryPools->pools, kMemPoolAlloc);
    NORVA_DELETE(s_MemoryPools, kMemPoolAlloc);
    // A later registration then builds a fresh list.
    s_MemoryPools = nullptr;
}

RegisterInitAndCleanup s_MemoryPoolsRegistration(&InitializeMemoryPools, &CleanupMemoryPools);
}

// Register a pool only once: clean-up deletes every entry, and duplicates are not filtered out.
void RegisterMemoryPool(MemoryPool* pool)
{
    // An init of equal order may register its pool before the list's own init ran.
    InitializeMemoryPools();
    MemoryPoolList& list = *s_MemoryPools;
    if (list.size == list.capacity)
    {
        size_t capacity = list.capacity == 0 ? 1 : list.capacity * 2;
        MemoryPool** pools = static_cast<MemoryPool**>(ReallocWithLabel(list.pools, capacity * sizeof(MemoryPool*), 16,
                                                                        kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__));
        if (pools == nullptr)
            return;
        list.pools = pools;
        list.capacity = capacity;
    }
    list.pools[list.size++] = pool;
}
