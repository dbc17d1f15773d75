// The heap allocators: headers, counters, pool and large-allocation paths,
// pointer-table ownership and the system-heap allocator.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <memory>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>
#include "tests/Support/LogCapture.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/NorvaDefaultAllocator.h"
#include "Runtime/Core/Memory/internal/AllocationHeader.h"
#include "Runtime/Core/Memory/internal/AllocatorPointerTable.h"
#include "Runtime/Core/Memory/internal/PoolAddressMap.h"
#include "Runtime/Core/Memory/internal/SmallBlockCache.h"
#include "Runtime/Core/Memory/internal/SystemHeap.h"

namespace
{
const size_t kMiB = 1024 * 1024;

size_t AllPointerTableBytes()
{
    size_t total = AllocatorPointerTable::kLeafBytes;
    for (int level = 0; level < AllocatorPointerTable::kLevelCount; ++level)
        total += AllocatorPointerTable::TableBytes(level);
    return total;
}

bool IsAligned(const void* ptr, size_t align) { return reinterpret_cast<uintptr_t>(ptr) % align == 0; }

std::unique_ptr<DynamicHeapAllocator> MakeFallbackLike()
{
    return std::make_unique<DynamicHeapAllocator>(kMiB, 0, true, "TEST_DYNAMIC");
}

// Blocks the pools count as in use.
int UsedBlocks(DynamicHeapAllocator& heap)
{
    int counters[32] = {};
    heap.GetUsedBlockSizeHistogram(counters, 32);
    int used = 0;
    for (int c : counters)
        used += c;
    return used;
}

// Runs body(t) on `count` threads that start together, and waits for them all.
template<class Body>
void RunThreadsTogether(int count, const Body& body)
{
    std::barrier start(count);
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            body(t);
        });
    for (std::thread& thread : threads)
        thread.join();
}
}

TEST(AllocationHeader, RecordsSizeAndPadAndFindsTheRawBlock)
{
    alignas(64) unsigned char raw[256];
    struct Case
    {
        size_t offset;
        size_t align;
    };
    for (Case c : {Case{0, 16}, Case{8, 16}, Case{0, 64}, Case{16, 64}, Case{48, 64}})
    {
        void* start = raw + c.offset;
        void* ptr = AllocationHeader::Write(start, 100, c.align);
        EXPECT_TRUE(IsAligned(ptr, c.align));
        EXPECT_EQ(AllocationHeader::GetSize(ptr), 100u);
        EXPECT_EQ(AllocationHeader::GetRaw(ptr), start);
        EXPECT_LE(static_cast<char*>(ptr) + 100,
                  reinterpret_cast<char*>(start) + 100 + c.align + AllocationHeader::kWordSize - 1);
    }
}

TEST(DynamicHeapAllocator, RequestSizesRoundToAThirtySecondOfTheirPowerOfTwo)
{
    const size_t extra = 16 + AllocationHeader::kWordSize - 1; // header and worst pad at alignment 16
    struct Case
    {
        size_t need;
        size_t rounded;
    };
    for (Case c : {Case{32, 32}, Case{33, 33}, Case{63, 63}, Case{64, 64}, Case{65, 66}, Case{127, 128}, Case{4096, 4096},
                   Case{4097, 4224}, Case{8191, 8192}})
    {
        if (c.need < extra)
            continue;
        size_t need = 0;
        ASSERT_TRUE(DynamicHeapAllocator::RequestSize(c.need - extra, 16, need));
        EXPECT_EQ(need, c.rounded) << "need " << c.need;
    }
    size_t need;
    EXPECT_FALSE(DynamicHeapAllocator::RequestSize(SIZE_MAX - 8, 16, need));
}

TEST(DynamicHeapAllocator, AQuarterBlockGoesToTheLargeListAndJustBelowToAPool)
{
    auto below = MakeFallbackLike();
    void* small = below->Allocate(kMiB / 4 - 1, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(below->GetPoolCount(), 1);
    EXPECT_EQ(below->GetLargeAllocationCount(), 0);
    EXPECT_EQ(below->GetReservedMemorySize(), kMiB);
    below->Deallocate(small);

    auto quarter = MakeFallbackLike();
    void* large = quarter->Allocate(kMiB / 4, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(quarter->GetPoolCount(), 0);
    EXPECT_EQ(quarter->GetLargeAllocationCount(), 1);
    EXPECT_EQ(quarter->GetReservedMemorySize(), kMiB / 4);
    EXPECT_TRUE(quarter->Contains(large));
    EXPECT_FALSE(quarter->Contains(static_cast<char*>(large) + 16)); // large blocks answer for their pointer only
    quarter->Deallocate(large);
    EXPECT_EQ(quarter->GetLargeAllocationCount(), 0);
}

TEST(DynamicHeapAllocator, APoolDisappearsWithItsLastAllocationAndCountersReturnToZero)
{
    auto heap = MakeFallbackLike();
    std::vector<void*> blocks;
    for (size_t size : {300000, 1, 16, 100, 1000, 5000, 70000, 2}) // the first finds no pool yet
        blocks.push_back(heap->Allocate(size, 16));
    EXPECT_EQ(heap->GetNumberOfAllocations(), blocks.size());
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 300000u + 1 + 16 + 100 + 1000 + 5000 + 70000 + 2);
    EXPECT_EQ(heap->GetPeakAllocatedMemorySize(), heap->GetAllocatedMemorySize());
    EXPECT_EQ(heap->GetBookKeepingMemorySize(), blocks.size() * AllocationHeader::kBookkeepingBytes);
    EXPECT_EQ(heap->GetReservedMemorySize(), kMiB + 300000);
    EXPECT_TRUE(heap->CheckIntegrity());

    for (void* ptr : blocks)
        heap->Deallocate(ptr);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap->GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(heap->GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap->GetPoolCount(), 0);
}

// A damaged block header is reported, not passed over: here the second
// block's size word claims the block before it is free.
TEST(DynamicHeapAllocator, IntegrityCheckReportsADamagedBlockHeader)
{
    auto heap = MakeFallbackLike();
    void* first = heap->Allocate(100, 16);
    void* second = heap->Allocate(100, 16);
    EXPECT_TRUE(heap->CheckIntegrity());
    auto* sizeWord = reinterpret_cast<size_t*>(static_cast<char*>(AllocationHeader::GetRaw(second)) - sizeof(size_t));
    const size_t intact = *sizeWord;
    *sizeWord ^= 2;
    EXPECT_FALSE(heap->CheckIntegrity());
    *sizeWord = intact;
    EXPECT_TRUE(heap->CheckIntegrity());
    heap->Deallocate(second);
    heap->Deallocate(first);
    EXPECT_EQ(heap->GetPoolCount(), 0);
}

// Neighbouring pools may meet inside one granule; each address still finds
// its own pool, and a removed pool's addresses find none.
TEST(PoolAddressMap, NeighboursSharingAGranuleAreToldApart)
{
    const uintptr_t granule = PoolAddressMap::kGranuleBytes;
    const uintptr_t base = uintptr_t(0x7f0000000000ull & UINTPTR_MAX) + 8 * granule;
    PoolAddressMap map;
    PoolAddressMap::Range first, second, third;
    const uintptr_t firstEnd = base + 2 * granule + granule / 2;
    const uintptr_t secondEnd = base + 4 * granule + granule / 3;
    first.start = base + 100;
    first.end = firstEnd;
    second.start = firstEnd; // starts inside the granule where the first ends
    second.end = secondEnd;
    third.start = base + 3 * granule * 8; // granule-aligned
    third.end = third.start + 8 * granule;
    for (PoolAddressMap::Range* range : {&first, &second, &third})
        ASSERT_TRUE(map.Insert(range));

    struct Case
    {
        uintptr_t address;
        PoolAddressMap::Range* expected;
    };
    for (Case c : {Case{base + 99, nullptr}, Case{base + 100, &first}, Case{firstEnd - 1, &first}, Case{firstEnd, &second},
                   Case{secondEnd - 1, &second}, Case{secondEnd, nullptr}, Case{third.start - 1, nullptr},
                   Case{third.start, &third}, Case{third.end - 1, &third}, Case{third.end, nullptr}})
        EXPECT_EQ(map.Find(reinterpret_cast<const void*>(c.address)), c.expected) << std::hex << c.address - base;

    map.Remove(&first);
    EXPECT_EQ(map.Find(reinterpret_cast<const void*>(firstEnd - 1000)), nullptr);
    EXPECT_EQ(map.Find(reinterpret_cast<const void*>(firstEnd)), &second);

    // A range no longer than a granule cannot be told apart from its neighbours.
    PoolAddressMap::Range tiny;
    tiny.start = base + 10 * granule;
    tiny.end = tiny.start + granule;
    EXPECT_FALSE(map.Insert(&tiny));
}

// Ranges that run across the map's leaves (several megabytes each) are found
// on both sides of every leaf edge, and leave no entry behind on removal,
// also where a neighbour shares the granule at either end.
TEST(PoolAddressMap, RangesAcrossLeafEdgesAreFoundAndRemovedWhole)
{
    const uintptr_t granule = PoolAddressMap::kGranuleBytes;
    const uintptr_t edge = uintptr_t(0x7f0000000000ull & UINTPTR_MAX) + 0x40000000; // 1 GiB: a leaf edge
    const uintptr_t leafBytes = 8 * 1024 * 1024;
    struct Span
    {
        uintptr_t start;
        uintptr_t end;
    };
    // Just across one edge, unaligned; across two whole leaves; ending exactly on an edge.
    for (Span span : {Span{edge - 3 * granule - 40, edge + 2 * granule + 8}, Span{edge - granule / 2, edge + 2 * leafBytes + 100},
                      Span{edge - 5 * granule, edge}})
    {
        PoolAddressMap map;
        PoolAddressMap::Range before, range, after;
        before.start = span.start - 4 * granule;
        before.end = span.start;
        range.start = span.start;
        range.end = span.end;
        after.start = span.end;
        after.end = span.end + 4 * granule;
        for (PoolAddressMap::Range* r : {&before, &range, &after})
            ASSERT_TRUE(map.Insert(r));
        std::vector<uintptr_t> probes{span.start, span.end - 1, edge - 1, edge, edge + 1};
        for (uintptr_t at = span.start; at < span.end; at += granule / 2)
            probes.push_back(at);
        for (uintptr_t at : probes)
        {
            if (at < span.start || at >= span.end)
                continue;
            EXPECT_EQ(map.Find(reinterpret_cast<const void*>(at)), &range) << std::hex << at;
        }
        EXPECT_EQ(map.Find(reinterpret_cast<const void*>(span.start - 1)), &before);
        EXPECT_EQ(map.Find(reinterpret_cast<const void*>(span.end)), &after);

        map.Remove(&range);
        for (uintptr_t at : probes)
        {
            if (at >= span.start && at < span.end)
            {
                EXPECT_EQ(map.Find(reinterpret_cast<const void*>(at)), nullptr) << std::hex << at;
            }
        }
        EXPECT_EQ(map.Find(reinterpret_cast<const void*>(span.start - 1)), &before);
        EXPECT_EQ(map.Find(reinterpret_cast<const void*>(span.end)), &after);
        // The same addresses can be mapped again.
        ASSERT_TRUE(map.Insert(&range));
        EXPECT_EQ(map.Find(reinterpret_cast<const void*>(edge - 1)), &range);
    }
}

// A freed small block waits for the next request of its size; it still counts
// as free in the pool's figures, and goes when its pool's last block goes.
TEST(DynamicHeapAllocator, FreedSmallBlocksServeTheNextRequestAndLeaveWithTheirPool)
{
    auto heap = MakeFallbackLike();
    void* kept = heap->Allocate(100, 16);
    void* first = heap->Allocate(100, 16);
    heap->Deallocate(first);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 1u);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 100u);
    void* again = heap->Allocate(90, 16);
    EXPECT_EQ(again, first);
    heap->Deallocate(again);

    EXPECT_EQ(UsedBlocks(*heap), 1); // only `kept`
    EXPECT_TRUE(heap->CheckIntegrity());

    void* cachedAgain = heap->Allocate(100, 16);
    heap->Deallocate(cachedAgain);
    heap->Deallocate(kept);
    EXPECT_EQ(heap->GetPoolCount(), 0);
    EXPECT_EQ(heap->GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
}

// Live blocks of the heap must lie in its pools and never overlap.
void ExpectDisjointAndOwned(DynamicHeapAllocator& heap, std::vector<std::pair<char*, size_t>> blocks)
{
    std::sort(blocks.begin(), blocks.end());
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_TRUE(heap.Contains(blocks[i].first));
        if (i + 1 < blocks.size())
        {
            EXPECT_LE(blocks[i].first + blocks[i].second, blocks[i + 1].first);
        }
    }
    EXPECT_TRUE(heap.CheckIntegrity());
}

// A cached block may serve a larger request than the one it was made for;
// when that takes the allocated bytes to a new high, the peak follows.
TEST(DynamicHeapAllocator, ACachedBlockServingANewHighRaisesThePeak)
{
    auto heap = MakeFallbackLike();
    void* kept = heap->Allocate(64, 16);
    void* first = heap->Allocate(100, 16);
    heap->Deallocate(first);
    EXPECT_EQ(heap->GetPeakAllocatedMemorySize(), 164u);
    void* larger = heap->Allocate(105, 16);
    EXPECT_EQ(larger, first);
    heap->Deallocate(larger);
    // Read once the bytes have dropped again: the high mark must have moved.
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 64u);
    EXPECT_EQ(heap->GetPeakAllocatedMemorySize(), 169u);
    void* again = heap->Allocate(40, 16); // below the high: served as before
    EXPECT_EQ(heap->GetPeakAllocatedMemorySize(), 169u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 2u);
    heap->Deallocate(again);
    heap->Deallocate(kept);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap->GetPoolCount(), 0);
}

// A thread ends with freed blocks in its cache; the pool goes when another
// thread frees its last live block, and the next thread on that set is
// served from new pools only, not from blocks that went with the old one.
TEST(DynamicHeapAllocator, CachedBlocksOfAnEndedThreadGoWithTheirPool)
{
    auto heap = MakeFallbackLike();
    const int kBlocks = 300;
    const auto sizeOf = [](int i) { return size_t(16 + (i * 37) % 560); };
    std::vector<void*> kept;
    std::thread([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < kBlocks; ++i)
            blocks.push_back(heap->Allocate(sizeOf(i), 16));
        for (int i = 0; i < kBlocks; ++i)
        {
            if (i % 100 == 0)
                kept.push_back(blocks[i]);
            else
                heap->Deallocate(blocks[i]);
        }
    }).join();
    EXPECT_EQ(heap->GetNumberOfAllocations(), kept.size());
    for (void* ptr : kept)
        heap->Deallocate(ptr);
    EXPECT_EQ(heap->GetPoolCount(), 0);
    EXPECT_EQ(heap->GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);

    RunThreadsTogether(2, [&](int t) {
        std::vector<std::pair<char*, size_t>> blocks;
        for (int i = 0; i < kBlocks; ++i)
        {
            size_t size = sizeOf(i + t);
            auto* ptr = static_cast<char*>(heap->Allocate(size, 16));
            ASSERT_NE(ptr, nullptr);
            std::memset(ptr, t + 1, size);
            blocks.emplace_back(ptr, size);
        }
        ExpectDisjointAndOwned(*heap, blocks);
        for (const auto& block : blocks)
            ASSERT_EQ(block.first[block.second - 1], char(t + 1));
        for (const auto& block : blocks)
            heap->Deallocate(block.first);
    });
    EXPECT_EQ(heap->GetPoolCount(), 0);
    EXPECT_EQ(heap->GetReservedMemorySize(), 0u);
}

// One thread's cache holds blocks of two pools when the first pool empties:
// only that pool's blocks leave the cache, the other's still serve requests.
TEST(DynamicHeapAllocator, APoolGoingLeavesOtherPoolsCachedBlocks)
{
    auto heap = std::make_unique<DynamicHeapAllocator>(64 * 1024, 0, true, "TEST_SMALL_POOLS");
    std::vector<char*> blocks;
    while (heap->GetPoolCount() < 2)
        blocks.push_back(static_cast<char*>(heap->Allocate(200, 16)));
    // The last block opened the second pool; give it a live neighbour, and
    // cache a few of that pool's blocks before the first pool empties.
    blocks.push_back(static_cast<char*>(heap->Allocate(200, 16)));
    blocks.push_back(static_cast<char*>(heap->Allocate(200, 16)));
    const size_t firstPoolBlocks = blocks.size() - 3;
    std::vector<char*> cachedSecond(blocks.end() - 2, blocks.end());
    for (char* ptr : cachedSecond)
        heap->Deallocate(ptr);
    for (size_t i = 0; i < firstPoolBlocks; ++i)
        heap->Deallocate(blocks[i]);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 1u);
    EXPECT_EQ(heap->GetReservedMemorySize(), 64u * 1024);

    // The second pool's cached blocks come back last freed first (reading
    // the pools would hand cached blocks back to them).
    EXPECT_EQ(heap->Allocate(200, 16), cachedSecond[1]);
    EXPECT_EQ(heap->Allocate(200, 16), cachedSecond[0]);
    EXPECT_EQ(heap->GetPoolCount(), 1);
    std::vector<std::pair<char*, size_t>> live{{blocks[firstPoolBlocks], 200}, {cachedSecond[0], 200}, {cachedSecond[1], 200}};
    for (int i = 0; i < 100; ++i)
        live.emplace_back(static_cast<char*>(heap->Allocate(200, 16)), 200);
    ExpectDisjointAndOwned(*heap, live);
    for (const auto& block : live)
        heap->Deallocate(block.first);
    EXPECT_EQ(heap->GetPoolCount(), 0);
    EXPECT_EQ(heap->GetReservedMemorySize(), 0u);
}

TEST(DynamicHeapAllocator, AlignmentsAreHonouredAndReallocationKeepsTheData)
{
    auto heap = MakeFallbackLike();
    for (size_t align : {16, 32, 64, 256, 4096})
    {
        auto* ptr = static_cast<unsigned char*>(heap->Allocate(200, align));
        ASSERT_TRUE(IsAligned(ptr, align)) << align;
        EXPECT_EQ(heap->GetPtrSize(ptr), 200u);
        EXPECT_EQ(heap->GetAllocationHeader(ptr), ptr);
        for (int i = 0; i < 200; ++i)
            ptr[i] = static_cast<unsigned char>(i);
        for (size_t size : {3000, 50, 600})
        {
            ptr = static_cast<unsigned char*>(heap->Reallocate(ptr, size, align));
            ASSERT_TRUE(IsAligned(ptr, align));
            for (size_t i = 0; i < std::min<size_t>(size, 50); ++i)
                ASSERT_EQ(ptr[i], i);
        }
        heap->Deallocate(ptr);
    }
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);
}

// Blocks with and without a pad below their header go into the cache and
// out again: each free must find the raw block its request was given.
TEST(DynamicHeapAllocator, PaddedAndUnpaddedBlocksLeaveTheCacheWhole)
{
    for (size_t align : {16, 32, 64})
    {
        auto heap = MakeFallbackLike();
        void* anchor = heap->Allocate(40, 16); // keeps the pool while the others are cached
        std::vector<std::pair<char*, size_t>> blocks;
        int padded = 0;
        for (int i = 0; i < 96; ++i)
        {
            const size_t size = 16 + size_t(i) * 29 % 480;
            auto* ptr = static_cast<char*>(heap->Allocate(size, align));
            ASSERT_TRUE(IsAligned(ptr, align));
            padded += AllocationHeader::GetPad(ptr) != 0 ? 1 : 0;
            blocks.emplace_back(ptr, size);
        }
        EXPECT_GT(padded, 0) << align;
        EXPECT_LT(padded, 96) << align;
        std::unordered_set<char*> freed;
        for (const auto& block : blocks)
        {
            heap->Deallocate(block.first);
            freed.insert(block.first);
        }
        EXPECT_EQ(heap->GetNumberOfAllocations(), 1u);
        EXPECT_EQ(heap->GetAllocatedMemorySize(), 40u);

        std::vector<std::pair<char*, size_t>> live{{static_cast<char*>(anchor), 40}};
        size_t reused = 0;
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        {
            auto* ptr = static_cast<char*>(heap->Allocate(it->second, align));
            ASSERT_TRUE(IsAligned(ptr, align));
            EXPECT_EQ(heap->GetPtrSize(ptr), it->second);
            reused += freed.count(ptr);
            std::memset(ptr, int(live.size()), it->second);
            live.emplace_back(ptr, it->second);
        }
        EXPECT_GT(reused, blocks.size() / 2) << align;
        for (size_t i = 1; i < live.size(); ++i)
            ASSERT_EQ(live[i].first[0], char(i));
        ExpectDisjointAndOwned(*heap, live);
        for (size_t i = 1; i < live.size(); ++i)
        {
            ASSERT_EQ(live[i].first[live[i].second - 1], char(i)) << align;
            heap->Deallocate(live[i].first);
        }
        // Reading the pools hands the cached blocks back to them first.
        EXPECT_EQ(UsedBlocks(*heap), 1) << align;
        heap->Deallocate(anchor);
        EXPECT_EQ(heap->GetPoolCount(), 0);
        EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
        EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);
    }
}

TEST(DynamicHeapAllocator, ReallocatingALargeAllocationAlwaysMovesIt)
{
    auto heap = MakeFallbackLike();
    auto* ptr = static_cast<unsigned char*>(heap->Allocate(400000, 16));
    std::memset(ptr, 0x77, 400000);
    auto* moved = static_cast<unsigned char*>(heap->Reallocate(ptr, 300000, 16));
    EXPECT_NE(moved, ptr);
    EXPECT_EQ(moved[0], 0x77);
    EXPECT_EQ(moved[299999], 0x77);
    EXPECT_EQ(heap->GetLargeAllocationCount(), 1);
    EXPECT_EQ(heap->GetReservedMemorySize(), 300000u);
    heap->Deallocate(moved);
}

TEST(DynamicHeapAllocator, FreeingAForeignPointerReportsAndChangesNothing)
{
    auto heap = MakeFallbackLike();
    auto other = MakeFallbackLike();
    void* pooled = heap->Allocate(64, 16);
    void* large = heap->Allocate(kMiB, 16);
    void* foreign = other->Allocate(64, 16);
    const size_t allocated = heap->GetAllocatedMemorySize();
    {
        LogCapture log;
        heap->Deallocate(foreign);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Could not find reallocpointer in LargeAllocationlist");
        EXPECT_EQ(log.Entries()[0].mode, LogMode::Error);
        EXPECT_EQ(log.Entries()[0].line, 307);
        EXPECT_EQ(log.Entries()[0].file, "");
    }
    EXPECT_EQ(heap->GetPoolCount(), 1);
    EXPECT_EQ(heap->GetLargeAllocationCount(), 1);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), allocated);
    EXPECT_TRUE(heap->Contains(pooled));
    EXPECT_FALSE(heap->Contains(foreign));
    heap->Deallocate(pooled);
    heap->Deallocate(large);
    other->Deallocate(foreign);
}

TEST(DynamicHeapAllocator, FullPoolsAreJoinedByNewOnesAndTheSuccessfulOneMovesToTheFront)
{
    auto heap = std::make_unique<DynamicHeapAllocator>(64 * 1024, 0, true, "TEST_SMALL_POOLS");
    std::vector<void*> blocks;
    while (heap->GetPoolCount() < 2)
        blocks.push_back(heap->Allocate(4000, 16));
    const size_t perPool = blocks.size() - 1;
    while (blocks.size() < 2 * perPool)
        blocks.push_back(heap->Allocate(4000, 16));
    EXPECT_EQ(heap->GetPoolCount(), 2);
    // Both pools are full; a hole in the older one (at the back) serves the next request.
    heap->Deallocate(blocks[0]);
    void* again = heap->Allocate(4000, 16);
    EXPECT_EQ(again, blocks[0]);
    EXPECT_EQ(heap->GetPoolCount(), 2);
    blocks[0] = again;
    for (void* ptr : blocks)
        heap->Deallocate(ptr);
    EXPECT_EQ(heap->GetPoolCount(), 0);
    EXPECT_EQ(heap->GetReservedMemorySize(), 0u);
}

// Threads count their pool blocks in their sets and their large blocks apart:
// reads sum both over every thread, also after the threads have ended with
// their blocks alive (several megabytes each, so counts move to the shared
// totals on the way), and other threads freeing them bring all back to zero.
TEST(DynamicHeapAllocator, StatisticsAreSummedOverThreadsThatEndedWithLiveBlocks)
{
    auto heap = MakeFallbackLike();
    const int kThreads = 8;
    const int kBlocks = 3000;
    const size_t kLarge = 2 * kMiB; // more than a pool holds
    const auto sizeOf = [](int t, int i) { return size_t(16 + (t * kBlocks + i) % 2000); };
    std::vector<std::vector<void*>> blocks(kThreads);
    RunThreadsTogether(kThreads, [&](int t) {
        for (int i = 0; i < kBlocks; ++i)
            blocks[t].push_back(heap->Allocate(sizeOf(t, i), 16));
        blocks[t].push_back(heap->Allocate(kLarge, 16));
    });
    size_t total = 0;
    for (int t = 0; t < kThreads; ++t)
    {
        for (int i = 0; i < kBlocks; ++i)
            total += sizeOf(t, i);
        total += kLarge;
    }
    const size_t count = size_t(kThreads) * (kBlocks + 1);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), total);
    EXPECT_EQ(heap->GetNumberOfAllocations(), count);
    EXPECT_GE(heap->GetPeakAllocatedMemorySize(), total);
    EXPECT_EQ(heap->GetBookKeepingMemorySize(), count * AllocationHeader::kBookkeepingBytes);
    EXPECT_EQ(heap->GetAllocatorSizeTotalUsed(), total + count * AllocationHeader::kBookkeepingBytes);
    EXPECT_GE(heap->GetReservedMemorySize(), total);
    EXPECT_EQ(heap->GetLargeAllocationCount(), kThreads);

    // Each thread's blocks are freed by the next thread, half while that
    // thread also allocates and frees blocks of its own.
    RunThreadsTogether(kThreads, [&](int t) {
        for (size_t i = 0; i < blocks[(t + 1) % kThreads].size(); ++i)
        {
            heap->Deallocate(blocks[(t + 1) % kThreads][i]);
            if (i % 2 == 0)
                heap->Deallocate(heap->Allocate(sizeOf(t, int(i)), 16));
        }
    });
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap->GetBookKeepingMemorySize(), 0u);
    EXPECT_GE(heap->GetPeakAllocatedMemorySize(), total);
    EXPECT_EQ(heap->GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap->GetPoolCount(), 0);
    EXPECT_EQ(heap->GetLargeAllocationCount(), 0);
}

TEST(DynamicHeapAllocator, HistogramsCountFreeAndUsedBlocksByPowerOfTwo)
{
    auto heap = MakeFallbackLike();
    void* ptr = heap->Allocate(1000, 16); // a used block of 1024..2047 bytes
    int counters[32];
    heap->GetFreeBlockSizeHistogram(counters, 32);
    int freeBlocks = 0;
    for (int c : counters)
        freeBlocks += c;
    EXPECT_EQ(freeBlocks, 1);
    EXPECT_EQ(counters[19], 1); // the rest of the 1 MiB pool

    heap->GetUsedBlockSizeHistogram(counters, 32); // adds to what is there
    EXPECT_EQ(counters[10], 1);
    EXPECT_EQ(counters[19], 1);

    heap->GetFreeBlockSizeHistogram(counters, 8); // clamped into the last counter
    EXPECT_EQ(counters[7], 1);
    heap->Deallocate(ptr);
}

TEST(NorvaDefaultAllocator, ContainsAnswersForThePointersGranuleOnly)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    auto* ptr = static_cast<char*>(heap.Allocate(64, 16));
    ASSERT_TRUE(IsAligned(ptr, 16));
    EXPECT_TRUE(heap.Contains(ptr));
    EXPECT_TRUE(heap.Contains(ptr + 15));
    EXPECT_FALSE(heap.Contains(ptr + 16));
    EXPECT_FALSE(heap.Contains(ptr + 48));
    EXPECT_EQ(heap.GetAllocationHeader(ptr), ptr);
    heap.Deallocate(ptr);
    EXPECT_FALSE(heap.Contains(ptr));
}

TEST(NorvaDefaultAllocator, FreeingTheLastPointerOfALeafReleasesTheLeaf)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    void* ptr = heap.Allocate(32, 16);
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), AllPointerTableBytes() + AllocationHeader::kBookkeepingBytes);
    EXPECT_EQ(heap.GetReservedMemorySize(), 32 + AllocationHeader::kBookkeepingBytes);
    heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), AllPointerTableBytes() - AllocatorPointerTable::kLeafBytes);
    EXPECT_EQ(AllocatorPointerTable::kLeafBytes, 68u);
}

// Every granule of one 8 KiB leaf marked by eight threads at once, each
// owning every eighth granule: neighbours share words, and no mark may be lost
// or cleared by another granule's change.
TEST(AllocatorPointerTable, NeighbouringGranulesMarkedFromManyThreadsStayApart)
{
    const size_t kGranules = size_t(1) << (AllocatorPointerTable::kLeafShift - 4);
    const int kThreads = 8;
    alignas(8192) static char region[8192];
    AllocatorPointerTable table;
    // Each thread marks and takes its granules; with last set, it marks them once more.
    const auto runThreads = [&](int rounds, bool last) {
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int round = 0; round < rounds; ++round)
                {
                    for (size_t g = size_t(t); g < kGranules; g += kThreads)
                        ASSERT_TRUE(table.Insert(region + g * 16));
                    for (size_t g = size_t(t); g < kGranules; g += kThreads)
                        ASSERT_TRUE(table.Take(region + g * 16));
                }
                for (size_t g = size_t(t); last && g < kGranules; g += kThreads)
                    ASSERT_TRUE(table.Insert(region + g * 16));
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    };

    runThreads(200, false);
    // No mark lost (every take above found its mark) and none set back.
    for (size_t g = 0; g < kGranules; ++g)
        ASSERT_FALSE(table.Contains(region + g * 16)) << g;
    runThreads(0, true);
    for (size_t g = 0; g < kGranules; ++g)
        ASSERT_TRUE(table.Contains(region + g * 16 + 15)) << g;
    // Odd granules out: the even ones, in the same words, stay.
    for (size_t g = 1; g < kGranules; g += 2)
        table.Remove(region + g * 16);
    for (size_t g = 0; g < kGranules; ++g)
        EXPECT_EQ(table.Contains(region + g * 16), g % 2 == 0) << g;
    EXPECT_FALSE(table.Take(region + 16));
    EXPECT_TRUE(table.Take(region));
    EXPECT_FALSE(table.Contains(region));
    EXPECT_TRUE(table.Contains(region + 32));
    table.Clear();
}

TEST(NorvaDefaultAllocator, CountersReturnToZeroAndTheTablesStayCounted)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    std::vector<void*> blocks;
    size_t total = 0;
    for (size_t size = 1; size < 200000; size = size * 3 + 1)
    {
        blocks.push_back(heap.Allocate(size, 16));
        total += size;
    }
    EXPECT_EQ(heap.GetAllocatedMemorySize(), total);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), total);
    EXPECT_EQ(heap.GetNumberOfAllocations(), blocks.size());
    for (void* ptr : blocks)
        heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), total);
    // Only upper tables remain: every leaf went with its last pointer.
    EXPECT_GT(heap.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(heap.GetBookKeepingMemorySize() % sizeof(void*), 0u);
}

// A second allocator takes a thread's freed blocks from every segment the
// thread's heap carved, then carves past them into a new segment: each of its
// blocks is counted in its table bytes as if its table held it. (A class the
// other tests leave alone: the ended thread's heap keeps these blocks listed.)
TEST(NorvaDefaultAllocator, BlocksFromEverySegmentOfAHeapStayCounted)
{
    std::thread([] {
        const size_t kSize = 1500;
        const size_t kCount = (6 << 20) / kSize;
        {
            NorvaDefaultAllocator first("TEST_FIRST");
            std::vector<void*> blocks;
            for (size_t i = 0; i < kCount; ++i)
                blocks.push_back(first.Allocate(kSize, 16));
            for (void* ptr : blocks)
                first.Deallocate(ptr);
        }
        NorvaDefaultAllocator second("TEST_SECOND");
        AllocatorPointerTable expected;
        std::vector<void*> blocks;
        for (size_t i = 0; i < 2 * kCount; ++i)
        {
            blocks.push_back(second.Allocate(kSize, 16));
            ASSERT_TRUE(expected.Insert(blocks.back()));
        }
        EXPECT_EQ(second.GetAllocatedMemorySize(), blocks.size() * kSize);
        EXPECT_EQ(second.GetBookKeepingMemorySize(),
                  blocks.size() * AllocationHeader::kBookkeepingBytes + expected.GetCountedBytes());
        for (void* ptr : blocks)
        {
            ASSERT_TRUE(second.Contains(ptr));
            second.Deallocate(ptr);
        }
        EXPECT_EQ(second.GetNumberOfAllocations(), 0u);
        expected.Clear();
    }).join();
}

// Blocks made on two threads and freed on a third leave the freeing thread's
// count below zero until the others fold theirs: no total or peak may wrap.
// The four threads live together, so each keeps a counter slot of its own.
TEST(NorvaDefaultAllocator, BlocksFreedOnAnotherThreadNeverMakeATotalWrap)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    const size_t kBlock = 600000;
    const size_t kLarge = 1100000;
    void* blocks[2] = {};
    std::barrier step(4);
    auto phases = [&](int self) {
        if (self < 2)
            blocks[self] = heap.Allocate(kBlock, 16);
        step.arrive_and_wait();
        if (self == 2)
        {
            for (void* block : blocks)
                heap.Deallocate(block);
        }
        step.arrive_and_wait();
        if (self == 3)
            heap.Deallocate(heap.Allocate(kLarge, 16));
        step.arrive_and_wait();
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(phases, i);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_LE(heap.GetPeakAllocatedMemorySize(), 2 * kBlock + kLarge);
}

TEST(NorvaDefaultAllocator, ReallocationMovesDataWhenThePadChanges)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    auto* ptr = static_cast<unsigned char*>(heap.Allocate(100, 64));
    for (int i = 0; i < 100; ++i)
        ptr[i] = static_cast<unsigned char>(i + 1);
    for (size_t size : {5000, 70, 100000})
    {
        unsigned char* moved = static_cast<unsigned char*>(heap.Reallocate(ptr, size, 64));
        ASSERT_TRUE(IsAligned(moved, 64));
        for (int i = 0; i < 70; ++i)
            ASSERT_EQ(moved[i], i + 1);
        if (moved != ptr)
        {
            EXPECT_FALSE(heap.Contains(ptr));
        }
        EXPECT_TRUE(heap.Contains(moved));
        EXPECT_EQ(heap.GetPtrSize(moved), size);
        ptr = moved;
    }
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 100000u);
    heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

// Small blocks and system blocks keep their data, sizes and ownership while a
// reallocation moves them from one kind to the other or keeps them in place.
TEST(NorvaDefaultAllocator, ReallocationAcrossBlockSizesKeepsDataAndCounters)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    auto* ptr = static_cast<unsigned char*>(heap.Allocate(0, 16));
    ASSERT_NE(ptr, nullptr);
    EXPECT_TRUE(heap.Contains(ptr));
    EXPECT_EQ(heap.GetPtrSize(ptr), 0u);
    size_t kept = 0;
    for (size_t size : {1, 24, 40, 2032, 2033, 9000, 100, 3000, 2, 0, 7})
    {
        auto* moved = static_cast<unsigned char*>(heap.Reallocate(ptr, size, 16));
        ASSERT_NE(moved, nullptr) << size;
        ASSERT_TRUE(IsAligned(moved, 16));
        for (size_t i = 0; i < std::min(kept, size); ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7 + 3)) << size;
        for (size_t i = 0; i < size; ++i)
            moved[i] = static_cast<unsigned char>(i * 7 + 3);
        if (moved != ptr)
        {
            EXPECT_FALSE(heap.Contains(ptr)) << size;
        }
        EXPECT_TRUE(heap.Contains(moved));
        EXPECT_EQ(heap.GetPtrSize(moved), size);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), size);
        EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
        ptr = moved;
        kept = size;
    }
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 9000u);
    heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

// A free through the wrong allocator, or of an address inside a block, is
// refused and changes nothing.
TEST(NorvaDefaultAllocator, TryDeallocateFreesOnlyItsOwnLivePointers)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    NorvaDefaultAllocator other("TEST_OTHER");
    for (size_t size : {16, 3000})
    {
        auto* ptr = static_cast<char*>(heap.Allocate(size, 16));
        EXPECT_FALSE(other.TryDeallocate(ptr));
        EXPECT_FALSE(heap.TryDeallocate(ptr + 16));
        EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
        EXPECT_TRUE(heap.TryDeallocate(ptr));
        EXPECT_FALSE(heap.Contains(ptr));
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    }
    EXPECT_FALSE(heap.TryDeallocate(nullptr));
}

// A small block freed on another thread than its maker's leaves the records
// at once (a second free is refused there too) and goes back to its maker,
// which hands it out again.
TEST(NorvaDefaultAllocator, ABlockFreedOnAnotherThreadIsRefusedTwiceAndReturnsToItsMaker)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    NorvaDefaultAllocator other("TEST_OTHER");
    std::vector<void*> made;
    void* freed = nullptr;
    std::barrier step(2);
    std::thread maker([&] {
        freed = heap.Allocate(200, 16);
        std::memset(freed, 0x5A, 200);
        step.arrive_and_wait(); // the other thread frees it
        step.arrive_and_wait();
        // The maker finds it again once its own list of that class is empty.
        for (int i = 0; i < 10000 && (made.empty() || made.back() != freed); ++i)
            made.push_back(heap.Allocate(200, 16));
    });
    step.arrive_and_wait();
    EXPECT_TRUE(heap.Contains(freed));
    EXPECT_FALSE(other.TryDeallocate(freed));
    EXPECT_TRUE(heap.TryDeallocate(freed));
    EXPECT_FALSE(heap.Contains(freed));
    EXPECT_FALSE(heap.TryDeallocate(freed));
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    step.arrive_and_wait();
    maker.join();
    if (SmallBlockCache::IsEnabled())
    {
        EXPECT_EQ(made.back(), freed);
    }
    EXPECT_EQ(heap.GetNumberOfAllocations(), made.size());
    for (void* ptr : made)
    {
        EXPECT_TRUE(heap.Contains(ptr));
        heap.Deallocate(ptr);
    }
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

// A thread that ends with blocks in its cache and blocks still live: the live
// ones stay owned and readable and free anywhere, and the next thread takes
// the ended one's cache over, freed blocks included.
TEST(NorvaDefaultAllocator, AThreadEndingWithCachedBlocksLeavesThemToTheNextThread)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    std::vector<unsigned char*> live;
    std::vector<void*> cached;
    std::thread([&] {
        for (int i = 0; i < 64; ++i)
        {
            auto* ptr = static_cast<unsigned char*>(heap.Allocate(48, 16));
            std::memset(ptr, i, 48);
            (i % 2 == 0 ? live.push_back(ptr) : cached.push_back(ptr));
        }
        for (void* ptr : cached)
            heap.Deallocate(ptr);
    }).join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), live.size());
    EXPECT_EQ(heap.GetAllocatedMemorySize(), live.size() * 48);
    for (size_t i = 0; i < live.size(); ++i)
    {
        EXPECT_TRUE(heap.Contains(live[i]));
        EXPECT_EQ(live[i][47], static_cast<unsigned char>(2 * i));
    }
    for (void* ptr : cached)
        EXPECT_FALSE(heap.Contains(ptr));
    // Half the live blocks are freed while their heap has no thread.
    for (size_t i = 0; i < live.size(); i += 2)
        EXPECT_TRUE(heap.TryDeallocate(live[i]));
    std::vector<void*> reused;
    std::thread([&] {
        for (size_t i = 0; i < cached.size() + live.size(); ++i)
            reused.push_back(heap.Allocate(48, 16));
        for (size_t i = 1; i < live.size(); i += 2)
            EXPECT_TRUE(heap.TryDeallocate(live[i]));
    }).join();
    if (SmallBlockCache::IsEnabled())
    {
        // Other tests' threads may have parked heaps too; some are this one's.
        const auto isReused = [&](void* ptr) { return std::find(reused.begin(), reused.end(), ptr) != reused.end(); };
        EXPECT_TRUE(std::any_of(cached.begin(), cached.end(), isReused) ||
                    std::any_of(live.begin(), live.end(), [&](unsigned char* ptr) { return isReused(ptr); }));
    }
    EXPECT_EQ(heap.GetNumberOfAllocations(), reused.size());
    for (void* ptr : reused)
        heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

// Eight threads allocate at once and keep their blocks: the statistics read on
// another thread are the sums over all of them, bookkeeping included, and go
// back to the tables alone once other threads have freed everything.
TEST(NorvaDefaultAllocator, StatisticsAreSummedOverEveryThread)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    const int kThreads = 8;
    const int kBlocks = 500;
    std::vector<std::vector<void*>> blocks(kThreads);
    RunThreadsTogether(kThreads, [&](int t) {
        for (int i = 0; i < kBlocks; ++i)
            blocks[t].push_back(heap.Allocate(size_t(16 + (t * kBlocks + i) % 3000), 16));
    });
    size_t total = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kBlocks; ++i)
            total += size_t(16 + (t * kBlocks + i) % 3000);
    const size_t count = size_t(kThreads) * kBlocks;
    EXPECT_EQ(heap.GetAllocatedMemorySize(), total);
    EXPECT_EQ(heap.GetNumberOfAllocations(), count);
    EXPECT_GE(heap.GetPeakAllocatedMemorySize(), total);
    EXPECT_EQ(heap.GetReservedMemorySize(), total + count * AllocationHeader::kBookkeepingBytes);
    const size_t bookkeeping = heap.GetBookKeepingMemorySize();
    // At least a leaf per 8 KiB of the blocks' headers and bytes.
    EXPECT_GE(bookkeeping, count * AllocationHeader::kBookkeepingBytes + AllocatorPointerTable::kLeafBytes * (total / 8192));
    EXPECT_EQ(heap.GetAllocatorSizeTotalUsed(), total + bookkeeping);
    // Each thread's blocks are freed by the next thread.
    RunThreadsTogether(kThreads, [&](int t) {
        for (void* ptr : blocks[(t + 1) % kThreads])
            EXPECT_TRUE(heap.TryDeallocate(ptr));
    });
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_GE(heap.GetPeakAllocatedMemorySize(), total);
    // Only upper tables remain.
    EXPECT_LT(heap.GetBookKeepingMemorySize(), bookkeeping - count * AllocationHeader::kBookkeepingBytes);
    EXPECT_EQ(heap.GetBookKeepingMemorySize() % sizeof(void*), 0u);
}

// More engine heaps live at once than cached blocks have owner tags for: the
// later ones fall back to system blocks, and every heap still owns exactly
// its own blocks.
TEST(NorvaDefaultAllocator, HeapsBeyondTheTagsStillOwnOnlyTheirBlocks)
{
    const int kHeaps = 140;
    std::vector<std::unique_ptr<NorvaDefaultAllocator>> heaps;
    std::vector<void*> blocks;
    for (int i = 0; i < kHeaps; ++i)
    {
        heaps.push_back(std::make_unique<NorvaDefaultAllocator>("TEST_MANY"));
        blocks.push_back(heaps.back()->Allocate(64, 16));
        std::memset(blocks.back(), i, 64);
    }
    for (int i = 0; i < kHeaps; ++i)
    {
        const int next = (i + 1) % kHeaps;
        EXPECT_TRUE(heaps[i]->Contains(blocks[i])) << i;
        EXPECT_FALSE(heaps[i]->Contains(blocks[next])) << i;
        EXPECT_FALSE(heaps[next]->TryDeallocate(blocks[i])) << i;
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[63], i) << i;
    }
    for (int i = 0; i < kHeaps; ++i)
    {
        EXPECT_TRUE(heaps[i]->TryDeallocate(blocks[i])) << i;
        EXPECT_EQ(heaps[i]->GetNumberOfAllocations(), 0u);
    }
}

// Requests on both sides of every cached class's limit, and past the cache:
// each block answers its requested size, owns exactly the granule of its
// pointer (no later granule of it, nor of its neighbours, passes for a block),
// grows in place up to its class's limit and moves beyond it.
TEST(NorvaDefaultAllocator, EveryClassLimitAnswersSizeAndOwnershipExactly)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    std::vector<size_t> sizes;
    for (int index = 0; index < SmallBlockCache::kClassCount; ++index)
    {
        const size_t limit = SmallBlockCache::ClassBytes(index) - 16;
        for (size_t size : {limit - 1, limit, limit + 1})
            if (size <= limit + 1 && (sizes.empty() || size > sizes.back()))
                sizes.push_back(size);
    }
    sizes.insert(sizes.begin(), 0);
    size_t live = 0;
    for (size_t size : sizes)
    {
        // Enough blocks of the class to cross into a second 64 KiB page.
        const size_t count = std::max<size_t>(3, 2 * 65536 / (size + 16) + 2);
        std::vector<unsigned char*> blocks;
        for (size_t i = 0; i < count; ++i)
        {
            unsigned char* ptr = static_cast<unsigned char*>(heap.Allocate(size, 16));
            ASSERT_NE(ptr, nullptr) << size;
            blocks.push_back(ptr);
            std::memset(ptr, 0xA5, size);
            // The block's bytes hold copies of its own owner and header words,
            // so that only the address tells its later granules apart.
            if (SmallBlockCache::IsEnabled())
                for (size_t at = 0; at + 16 <= size; at += 16)
                    std::memcpy(ptr + at, ptr - 16, 16);
        }
        live += count;
        EXPECT_EQ(heap.GetNumberOfAllocations(), count) << size;
        EXPECT_EQ(heap.GetAllocatedMemorySize(), count * size) << size;
        const std::unordered_set<const unsigned char*> starts(blocks.begin(), blocks.end());
        for (unsigned char* ptr : blocks)
        {
            ASSERT_TRUE(IsAligned(ptr, 16));
            EXPECT_EQ(heap.GetPtrSize(ptr), size);
            EXPECT_TRUE(heap.Contains(ptr)) << size;
            EXPECT_TRUE(heap.Contains(ptr + 15)) << size;
            // Every later granule of the block and the one after it.
            for (size_t offset = 16; offset <= size + 16; offset += 16)
            {
                if (starts.count(ptr + offset) != 0)
                    continue;
                EXPECT_FALSE(heap.Contains(ptr + offset)) << size << " +" << offset;
                EXPECT_FALSE(heap.TryDeallocate(ptr + offset)) << size << " +" << offset;
            }
        }
        EXPECT_EQ(heap.GetNumberOfAllocations(), count) << size;
        for (unsigned char* ptr : blocks)
            EXPECT_TRUE(heap.TryDeallocate(ptr)) << size;
        EXPECT_EQ(heap.GetNumberOfAllocations(), 0u) << size;
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u) << size;
    }
    EXPECT_GT(live, sizes.size());
    if (!SmallBlockCache::IsEnabled())
        return;
    // Growing within a class keeps the block; one byte past its limit moves it.
    // (A zero-byte block takes a granule of its own: the smallest class, of
    // the header alone, serves no request.)
    for (int index = 1; index < SmallBlockCache::kClassCount; ++index)
    {
        const size_t limit = SmallBlockCache::ClassBytes(index) - 16;
        void* ptr = heap.Allocate(index == 1 ? 0 : SmallBlockCache::ClassBytes(index - 1) - 15, 16);
        void* grown = heap.Reallocate(ptr, limit, 16);
        EXPECT_EQ(grown, ptr) << limit;
        EXPECT_EQ(heap.GetPtrSize(grown), limit);
        void* moved = heap.Reallocate(grown, limit + 1, 16);
        EXPECT_NE(moved, grown) << limit;
        EXPECT_EQ(heap.GetPtrSize(moved), limit + 1);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), limit + 1);
        heap.Deallocate(moved);
    }
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

// A segment's first page holds its header alone and has no class: nothing
// there passes for a block, not even bytes that copy a live block's owner
// and header words. Blocks start at their page's start.
TEST(NorvaDefaultAllocator, NoBlockLiesInASegmentsHeaderPage)
{
    if (!SmallBlockCache::IsEnabled())
        GTEST_SKIP() << "no cached blocks without the cache";
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    unsigned char* ptr = static_cast<unsigned char*>(heap.Allocate(40, 16));
    ASSERT_NE(ptr, nullptr);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(ptr) - 16;
    const uintptr_t segment = raw & ~uintptr_t(SmallBlockCache::kSegmentBytes - 1);
    EXPECT_GE(raw, segment + SmallBlockCache::kPageBytes);
    EXPECT_EQ((raw & (SmallBlockCache::kPageBytes - 1)) % SmallBlockCache::ClassBytes(SmallBlockCache::ClassOf(56)), 0u);
    for (uintptr_t at = segment + 16; at < segment + 2048; at += 16)
    {
        EXPECT_FALSE(heap.Contains(reinterpret_cast<void*>(at))) << at - segment;
        EXPECT_FALSE(heap.TryDeallocate(reinterpret_cast<void*>(at))) << at - segment;
    }
    // Past the header the page is never written: a forged copy there.
    unsigned char* forged = reinterpret_cast<unsigned char*>(segment + SmallBlockCache::kPageBytes / 2);
    std::memcpy(forged, ptr - 16, 16);
    EXPECT_FALSE(heap.Contains(forged + 16));
    EXPECT_FALSE(heap.TryDeallocate(forged + 16));
    std::memset(forged, 0, 16);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 40u);
    EXPECT_TRUE(heap.TryDeallocate(ptr));
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

// Tags come round again once every other tag was taken: a heap that gets an
// earlier heap's tag starts from zero counters and its own peak on a thread
// whose cache served the earlier heap.
TEST(NorvaDefaultAllocator, AHeapTakingAnEarlierHeapsTagStartsFromZero)
{
    for (int i = 0; i < SmallBlockCache::kTagCount + 3; ++i)
    {
        NorvaDefaultAllocator heap("TEST_ROUND");
        const size_t size = size_t(1000 - i);
        void* ptr = heap.Allocate(size, 16);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), size) << i;
        EXPECT_EQ(heap.GetNumberOfAllocations(), 1u) << i;
        EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), size) << i;
        heap.Deallocate(ptr);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u) << i;
        EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), size) << i;
    }
}

// A thread whose first block is a large one, moved into a small one and on
// to a thread that adopts the ended thread's cache: the peak is the large
// block's size exactly, and the counters follow the block.
TEST(NorvaDefaultAllocator, ThePeakStaysExactAcrossBlockKindsAndThreads)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    void* ptr = nullptr;
    std::thread([&] {
        ptr = heap.Allocate(9000, 16);
        ptr = heap.Reallocate(ptr, 100, 16);
        ptr = heap.Reallocate(ptr, 3000, 16);
        ptr = heap.Reallocate(ptr, 40, 16);
    }).join();
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 9000u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 40u);
    std::thread([&] {
        void* more = heap.Allocate(8000, 16);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 8040u);
        heap.Deallocate(more);
        heap.Deallocate(ptr);
    }).join();
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 9000u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

// A reallocation to a smaller alignment than the block was made with keeps
// every byte, including the tail that sat beyond the new block's pad.
TEST(HeapAllocators, ReallocationToASmallerAlignmentKeepsTheTail)
{
    struct Case
    {
        size_t size, align, newSize, newAlign;
    };
    const Case cases[] = {{2933, 64, 2227, 16}, {5000, 128, 4000, 16}, {3000, 256, 2990, 32}, {300, 64, 250, 16}};
    NorvaDefaultAllocator defaultHeap("TEST_DEFAULT");
    auto dynamicHeap = MakeFallbackLike();
    for (BaseAllocator* heap : {static_cast<BaseAllocator*>(&defaultHeap), static_cast<BaseAllocator*>(dynamicHeap.get())})
    {
        for (const Case& c : cases)
        {
            auto* ptr = static_cast<unsigned char*>(heap->Allocate(c.size, c.align));
            ASSERT_TRUE(IsAligned(ptr, c.align));
            for (size_t i = 0; i < c.size; ++i)
                ptr[i] = static_cast<unsigned char>(i * 13 + 1);
            auto* moved = static_cast<unsigned char*>(heap->Reallocate(ptr, c.newSize, c.newAlign));
            ASSERT_NE(moved, nullptr);
            EXPECT_TRUE(IsAligned(moved, c.newAlign));
            for (size_t i = 0; i < c.newSize; ++i)
                ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 13 + 1)) << heap->GetName() << " " << c.size << " at " << i;
            heap->Deallocate(moved);
        }
        EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);
    }
}

TEST(NorvaDefaultAllocator, UnrepresentableRequestsFail)
{
    NorvaDefaultAllocator heap("TEST_DEFAULT");
    EXPECT_EQ(heap.Allocate(SIZE_MAX - 4, 16), nullptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

namespace
{
const uintptr_t kHugePage = uintptr_t(2) << 20;

// The kernel's flags for the mapping holding an address ("hg": huge pages asked for).
std::string MappingFlags(const void* address)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line))
    {
        uintptr_t begin = 0;
        uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-')
            inside = begin <= at && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return std::string();
}

bool SystemOffersHugePages()
{
    void* probe = mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool offered = madvise(probe, 2 * kHugePage, MADV_HUGEPAGE) == 0;
    munmap(probe, 2 * kHugePage);
    return offered;
}

void* FirstHugePageIn(void* block)
{
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1));
}
}

TEST(SystemHeap, LargeBlocksAskForHugePages)
{
    if (!SystemOffersHugePages())
        GTEST_SKIP() << "no transparent huge pages here";
    const size_t large = 8 << 20;
    void* fromSystemHeap = SystemHeap::Malloc(large);
    void* fromLowLevel = LowLevelAllocator::Malloc(large);
    void* zeroed = LowLevelAllocator::Calloc(large, 1);
    void* grown = LowLevelAllocator::Realloc(LowLevelAllocator::Malloc(64 * 1024), large);
    for (void* block : {fromSystemHeap, fromLowLevel, zeroed, grown})
    {
        ASSERT_NE(block, nullptr);
        EXPECT_NE(MappingFlags(FirstHugePageIn(block)).find(" hg"), std::string::npos) << MappingFlags(FirstHugePageIn(block));
    }
    // Still ordinary memory.
    std::memset(fromLowLevel, 0x5a, large);
    EXPECT_EQ(static_cast<unsigned char*>(zeroed)[large - 1], 0);
    SystemHeap::Free(fromSystemHeap);
    LowLevelAllocator::Free(fromLowLevel);
    LowLevelAllocator::Free(zeroed);
    LowLevelAllocator::Free(grown);
}

TEST(IphoneNewLabelAllocator, ServesTheSystemHeapWithoutCounters)
{
    IphoneNewLabelAllocator heap;
    EXPECT_STREQ(heap.GetName(), "IOS new_delete");
    NorvaDefaultAllocator other("TEST_DEFAULT");

    void* ptr = heap.Allocate(100, 16);
    void* empty = heap.Allocate(0, 16);
    void* plain = std::malloc(64);
    void* engine = other.Allocate(64, 16);
    EXPECT_TRUE(IsAligned(ptr, 16));
    EXPECT_TRUE(heap.Contains(ptr));
    EXPECT_TRUE(heap.Contains(empty));
    EXPECT_GE(heap.GetSystemBlockSize(ptr), 100u);
    EXPECT_GT(heap.GetSystemBlockSize(empty), 0u);
    EXPECT_FALSE(heap.Contains(plain));
    EXPECT_FALSE(heap.Contains(engine));
    EXPECT_FALSE(heap.Contains(static_cast<char*>(ptr) + 16));
    EXPECT_EQ(heap.GetPtrSize(ptr), 0u);
    EXPECT_EQ(heap.GetAllocationHeader(ptr), nullptr);

    std::memset(ptr, 0x42, 100);
    void* grown = heap.Reallocate(ptr, 100000, 16);
    EXPECT_TRUE(heap.Contains(grown));
    EXPECT_EQ(static_cast<unsigned char*>(grown)[99], 0x42);

    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    heap.Deallocate(grown);
    heap.Deallocate(empty);
    other.Deallocate(engine);
    std::free(plain);
}

TEST(BaseAllocator, IdentifiersCountUpFromConstruction)
{
    NorvaDefaultAllocator first("A");
    NorvaDefaultAllocator second("B");
    EXPECT_EQ(second.GetAllocatorIdentifier(), first.GetAllocatorIdentifier() + 1);
    EXPECT_GE(first.GetAllocatorIdentifier(), 1u);
}
