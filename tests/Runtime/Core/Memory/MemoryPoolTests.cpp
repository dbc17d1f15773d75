// Block pools: block and chunk sizes, the size error, recycling order, clearing.
#include <gtest/gtest.h>

#include <set>
#include "tests/Support/LogCapture.h"
#include "Runtime/Core/Memory/MemoryPool.h"

// Drives one small pool per test through allocation, release and clearing, and reads the result
// back from the returned addresses, the chunk count and the captured log. A request is served from
// the pool's free list first, and a new chunk is taken when that list is empty. Releasing puts a
// block back at the head of the list, while clearing gives up the chunks themselves. The error
// tests create their LogCapture before the failing request, so that the report lands in it.
TEST(MemoryPool, TinyBlockSizesAreRaisedToTheMinimum)
{
    MemoryPool pool(false, "Tiny", 2, 64);
    EXPECT_EQ(pool.GetBlockSize(), MemoryPool::kMinBlockSize);
    char* first = static_cast<char*>(pool.Allocate());
    char* second = static_cast<char*>(pool.Allocate());
    // Neighbouring blocks lie exactly one raised block apart, so the 2 bytes asked for play no
    // part in the spacing.
    EXPECT_EQ(second - first, MemoryPool::kMinBlockSize);
    EXPECT_EQ(pool.GetBlocksPerChunk(), 64 / MemoryPool::kMinBlockSize);
}

TEST(MemoryPool, ChunksAreTakenWhenTheFreeListRunsDry)
{
    MemoryPool pool(true, "Sixteens", 16, 64);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    std::set<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(pool.Allocate(16));
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    // 64 / 16 = 4 blocks, so the first and last start 3 * 16 = 48 bytes apart and the fifth
    // request needs a second chunk.
    EXPECT_EQ(pool.GetBlocksPerChunk(), 4);
    // The first chunk's blocks come in address order.
    EXPECT_EQ(static_cast<char*>(*blocks.rbegin()) - static_cast<char*>(*blocks.begin()), 48);
    blocks.insert(pool.Allocate(16));
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_EQ(blocks.size(), 5u);
}

TEST(MemoryPool, OversizedRequestsReportAndTakeNoChunk)
{
    MemoryPool pool(false, "Sixteens", 16, 64);
    LogCapture log;
    EXPECT_EQ(pool.Allocate(17), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "requested larger amount than block size! requested: 17, blocksize: 16");
    EXPECT_EQ(log.Entries()[0].mode, LogMode::Error);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
}

TEST(MemoryPool, ReleasedBlocksComeBackLastReleasedFirst)
{
    MemoryPool pool(false, "Order", 32, 32 * 8);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(c);
    // Releasing null must leave the free list alone: it still reads c, a here, and b then goes in
    // front.
    pool.Deallocate(nullptr);
    pool.Deallocate(b);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}

TEST(MemoryPool, DeallocateAllStartsAFreshChunkNextTime)
{
    MemoryPool pool(false, "Clear", 24, 24 * 3);
    for (int i = 0; i < 7; ++i)
        pool.Allocate();
    // Three blocks fit a chunk, so seven allocations fill two chunks and open a third.
    EXPECT_EQ(pool.GetChunkCount(), 3u);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}

TEST(MemoryPool, APoolThatMayNotGrowAnswersNull)
{
    MemoryPool pool(false, "Fixed", 16, 32);
    pool.Allocate();
    pool.Allocate();
    pool.SetGrowAutomatically(false);
    // Both blocks of the only chunk (32 / 16 = 2) are in use, so this request could only be met by
    // growing.
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}

TEST(MemoryPool, AChunkSmallerThanABlockReportsOutOfMemory)
{
    // 32 / 64 gives no whole block, so even a new chunk cannot serve the request.
    MemoryPool pool(false, "Empty", 64, 32);
    LogCapture log;
    EXPECT_EQ(pool.Allocate(), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "out of memory!");
    EXPECT_EQ(log.Entries()[0].mode, LogMode::Error);
}
