// Eight threads allocating, freeing each other's blocks and reading statistics
// at the same time: no block may be lost or counted twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/NorvaDefaultAllocator.h"
#include "Runtime/Core/Memory/internal/AllocationHeader.h"
#include "Runtime/Core/Memory/internal/SmallBlockCache.h"

namespace
{
const int kThreads = 8;

struct Block
{
    unsigned char* ptr;
    size_t size;
    unsigned char fill;
};

// Blocks handed from one thread to the next, to be freed there.
struct Mailbox
{
    std::mutex mutex;
    std::vector<Block> blocks;
};

void CheckFill(const Block& block)
{
    for (size_t i = 0; i < block.size; i += 61)
        ASSERT_EQ(block.ptr[i], block.fill);
}

// The allocators that serve many threads at once.
struct StressCase
{
    const char* name;
    std::function<std::unique_ptr<BaseAllocator>()> make;
    // Reserved bytes are the live bytes plus their bookkeeping (the
    // default heap); otherwise whole pool blocks, at least the live bytes.
    bool reservedPerAllocation;
};

void PrintTo(const StressCase& c, std::ostream* out) { *out << c.name; }

class AllocatorStress : public ::testing::TestWithParam<StressCase>
{
};

// Each thread keeps `held` blocks alive through a round, then all pause
// at a barrier so the counters can be compared with what is held.
TEST_P(AllocatorStress, EightThreadsKeepTheCountersExact)
{
    std::unique_ptr<BaseAllocator> allocator = GetParam().make();
    BaseAllocator& heap = *allocator;
    Mailbox mailboxes[kThreads];
    std::vector<Block> held[kThreads];
    std::atomic<bool> stop{false};
    std::atomic<size_t> highestSeen{0};
    std::barrier pause(kThreads + 1);
    const int kRounds = 6;

    auto work = [&](int index) {
        std::mt19937 random(1234u + unsigned(index));
        std::vector<Block>& mine = held[index];
        for (int round = 0; round < kRounds; ++round)
        {
            for (int step = 0; step < 4000; ++step)
            {
                int action = int(random() % 10);
                if (action < 5 || mine.empty())
                {
                    size_t size = random() % 256 == 0 ? 300000 : 1 + random() % (random() % 16 == 0 ? 5000 : 520);
                    auto* ptr = static_cast<unsigned char*>(heap.Allocate(size, random() % 8 == 0 ? 64 : 16));
                    ASSERT_NE(ptr, nullptr);
                    unsigned char fill = static_cast<unsigned char>(random());
                    std::memset(ptr, fill, size);
                    mine.push_back(Block{ptr, size, fill});
                }
                else if (action < 8)
                {
                    size_t at = random() % mine.size();
                    CheckFill(mine[at]);
                    ASSERT_TRUE(heap.Contains(mine[at].ptr));
                    heap.Deallocate(mine[at].ptr);
                    mine[at] = mine.back();
                    mine.pop_back();
                }
                else
                {
                    // Pass a block on; free what others passed here.
                    size_t at = random() % mine.size();
                    Mailbox& next = mailboxes[(index + 1) % kThreads];
                    {
                        std::lock_guard<std::mutex> lock(next.mutex);
                        next.blocks.push_back(mine[at]);
                    }
                    mine[at] = mine.back();
                    mine.pop_back();
                    std::vector<Block> received;
                    {
                        std::lock_guard<std::mutex> lock(mailboxes[index].mutex);
                        received.swap(mailboxes[index].blocks);
                    }
                    // Blocks of other threads are freed, refused-or-freed in
                    // one step, or reallocated and kept here.
                    for (size_t r = 0; r < received.size(); ++r)
                    {
                        const Block& block = received[r];
                        CheckFill(block);
                        if (r % 3 == 0)
                        {
                            heap.Deallocate(block.ptr);
                            continue;
                        }
                        if (r % 3 == 1 || block.size > 100000)
                        {
                            ASSERT_TRUE(heap.TryDeallocate(block.ptr));
                            continue;
                        }
                        size_t size = 1 + random() % 3000;
                        auto* moved = static_cast<unsigned char*>(heap.Reallocate(block.ptr, size, 16));
                        ASSERT_NE(moved, nullptr);
                        for (size_t i = 0; i < std::min(size, block.size); i += 61)
                            ASSERT_EQ(moved[i], block.fill);
                        std::memset(moved, block.fill, size);
                        mine.push_back(Block{moved, size, block.fill});
                    }
                }
            }
            // Take back what is still in the mailbox, so that held blocks are all in `held`.
            {
                std::lock_guard<std::mutex> lock(mailboxes[index].mutex);
                for (const Block& block : mailboxes[index].blocks)
                    mine.push_back(block);
                mailboxes[index].blocks.clear();
            }
            pause.arrive_and_wait(); // everyone has stopped
            pause.arrive_and_wait(); // the main thread has checked
        }
        for (const Block& block : mine)
            heap.Deallocate(block.ptr);
        mine.clear();
    };

    std::thread reader([&] {
        while (!stop.load())
        {
            size_t allocated = heap.GetAllocatedMemorySize();
            size_t peak = heap.GetPeakAllocatedMemorySize();
            EXPECT_LE(heap.GetNumberOfAllocations(), size_t(kThreads) * 4000 * kRounds);
            if (auto* dynamic = dynamic_cast<DynamicHeapAllocator*>(&heap))
            {
                EXPECT_GE(dynamic->GetPoolCount(), 0);
            }
            size_t seen = highestSeen.load();
            while (allocated > seen && !highestSeen.compare_exchange_weak(seen, allocated))
            {
            }
            (void)peak;
        }
    });

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(work, i);
    for (int round = 0; round < kRounds; ++round)
    {
        pause.arrive_and_wait();
        // A mailbox may still hold blocks put there after its owner emptied it.
        size_t bytes = 0;
        size_t count = 0;
        for (int i = 0; i < kThreads; ++i)
        {
            std::lock_guard<std::mutex> lock(mailboxes[i].mutex);
            for (const Block& block : mailboxes[i].blocks)
            {
                bytes += block.size;
                ++count;
            }
            for (const Block& block : held[i])
            {
                bytes += block.size;
                ++count;
            }
        }
        EXPECT_EQ(heap.GetAllocatedMemorySize(), bytes);
        EXPECT_EQ(heap.GetNumberOfAllocations(), count);
        if (GetParam().reservedPerAllocation)
            EXPECT_EQ(heap.GetReservedMemorySize(), bytes + count * AllocationHeader::kBookkeepingBytes);
        else
            EXPECT_GE(heap.GetReservedMemorySize(), bytes);
        EXPECT_GE(heap.GetPeakAllocatedMemorySize(), bytes);
        pause.arrive_and_wait();
    }
    for (std::thread& thread : threads)
        thread.join();
    // Blocks left in mailboxes after the last round.
    for (Mailbox& mailbox : mailboxes)
    {
        for (const Block& block : mailbox.blocks)
            heap.Deallocate(block.ptr);
        mailbox.blocks.clear();
    }
    stop.store(true);
    reader.join();

    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_GE(heap.GetPeakAllocatedMemorySize(), highestSeen.load());
    if (auto* dynamic = dynamic_cast<DynamicHeapAllocator*>(&heap))
    {
        // Every pool went with its last block.
        EXPECT_EQ(dynamic->GetPoolCount(), 0);
        EXPECT_EQ(dynamic->GetLargeAllocationCount(), 0);
        EXPECT_EQ(heap.GetBookKeepingMemorySize(), 0u);
    }
    else
    {
        // Only table storage is left, in whole tables of pointers.
        EXPECT_EQ(heap.GetBookKeepingMemorySize() % sizeof(void*), 0u);
    }
}

// Small pool blocks, so that pools come and go while other threads free
// into them; the rare 300 kB block takes the large-allocation path.
INSTANTIATE_TEST_SUITE_P(
    Heaps, AllocatorStress,
    ::testing::Values(
        StressCase{"Default", [] { return std::unique_ptr<BaseAllocator>(new NorvaDefaultAllocator("STRESS")); }, true},
        StressCase{"Dynamic",
                   [] { return std::unique_ptr<BaseAllocator>(new DynamicHeapAllocator(64 * 1024, 0, true, "STRESS_DYNAMIC")); },
                   false}),
    [](const ::testing::TestParamInfo<StressCase>& info) { return std::string(info.param.name); });

// A block freed on another thread goes back to its owner's cache, and a
// block whose owner has ended is still taken back.
TEST(LowLevelAllocator, BlocksFreedOnOtherThreadsReturnToTheirOwner)
{
    void* first = LowLevelAllocator::Malloc(200);
    std::memset(first, 0x5A, 200);
    std::thread([first] { LowLevelAllocator::Free(first); }).join();
    // The owner finds its block again once its own list of that class is empty.
    std::vector<void*> taken;
    bool found = false;
    for (int i = 0; i < 10000 && !found; ++i)
    {
        taken.push_back(LowLevelAllocator::Malloc(200));
        found = taken.back() == first;
    }
    for (void* ptr : taken)
        LowLevelAllocator::Free(ptr);
    // Without the cache (under AddressSanitizer) blocks go straight back to the system.
    if (SmallBlockCache::IsEnabled())
    {
        EXPECT_TRUE(found);
    }

    void* orphan = nullptr;
    std::thread([&orphan] {
        orphan = LowLevelAllocator::Malloc(1000);
        std::memset(orphan, 0x33, 1000);
    }).join();
    EXPECT_EQ(LowLevelAllocator::GetSize(orphan), 1000u);
    EXPECT_EQ(static_cast<unsigned char*>(orphan)[999], 0x33);
    LowLevelAllocator::Free(orphan);
}

// Blocks that another thread frees come back to their owner as its own frees
// do, the last freed first, and each class's without the other's: a batch freed
// from the top address down is handed out again from the bottom up.
TEST(LowLevelAllocator, BlocksFreedOnAnotherThreadComeBackLastFreedFirst)
{
    if (!SmallBlockCache::IsEnabled())
        GTEST_SKIP() << "without the cache the system heap chooses";
    const int kCount = 64;
    const size_t kSizes[] = {200, 40};
    std::vector<void*> blocks[2];
    for (int i = 0; i < kCount; ++i)
        for (int c = 0; c < 2; ++c)
            blocks[c].push_back(LowLevelAllocator::Malloc(kSizes[c]));
    std::thread([&blocks] {
        for (int i = 0; i < kCount; ++i)
            for (int c = 0; c < 2; ++c)
                LowLevelAllocator::Free(blocks[c][i]);
    }).join();
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE(kSizes[c]);
        // Blocks of the class the owner still held come first.
        std::vector<void*> taken;
        void* const last = blocks[c].back();
        for (int i = 0; i < 100000 && (taken.empty() || taken.back() != last); ++i)
            taken.push_back(LowLevelAllocator::Malloc(kSizes[c]));
        ASSERT_EQ(taken.back(), last);
        for (int i = kCount - 2; i >= 0; --i)
        {
            taken.push_back(LowLevelAllocator::Malloc(kSizes[c]));
            EXPECT_EQ(taken.back(), blocks[c][i]) << i;
        }
        for (void* ptr : taken)
            LowLevelAllocator::Free(ptr);
    }
}

// A thread that keeps many small blocks at once carves them from chunks of
// both sizes: every block is its own, keeps its bytes and frees anywhere.
TEST(LowLevelAllocator, ManyLiveSmallBlocksSpanChunksWithoutOverlap)
{
    const size_t sizes[] = {48, 700, 2032};
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    std::thread([&blocks, &sizes] {
        size_t total = 0;
        for (size_t i = 0; total < 12 * 1024 * 1024; ++i)
        {
            const size_t size = sizes[i % 3];
            auto* ptr = static_cast<unsigned char*>(LowLevelAllocator::Malloc(size));
            ASSERT_NE(ptr, nullptr);
            std::memset(ptr, static_cast<int>(i & 0xFF), size);
            blocks.emplace_back(ptr, size);
            total += size;
        }
    }).join();
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        ASSERT_EQ(LowLevelAllocator::GetSize(blocks[i].first), blocks[i].second) << i;
        ASSERT_EQ(blocks[i].first[0], i & 0xFF) << i;
        ASSERT_EQ(blocks[i].first[blocks[i].second - 1], i & 0xFF) << i;
    }
    std::vector<std::pair<unsigned char*, size_t>> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_LE(sorted[i - 1].first + sorted[i - 1].second, sorted[i].first) << i;
    // Half go back on this thread, half on another; the owner has ended either way.
    std::thread([&blocks] {
        for (size_t i = 0; i < blocks.size(); i += 2)
            LowLevelAllocator::Free(blocks[i].first);
    }).join();
    for (size_t i = 1; i < blocks.size(); i += 2)
        LowLevelAllocator::Free(blocks[i].first);
}

TEST(LowLevelAllocator, CachedBlocksGrowInPlaceWithinTheirClassAndMoveBeyond)
{
    auto* ptr = static_cast<unsigned char*>(LowLevelAllocator::Malloc(100));
    for (int i = 0; i < 100; ++i)
        ptr[i] = static_cast<unsigned char>(i);
    auto* grown = static_cast<unsigned char*>(LowLevelAllocator::Realloc(ptr, 5000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(LowLevelAllocator::GetSize(grown), 5000u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(grown[i], i);
    auto* shrunk = static_cast<unsigned char*>(LowLevelAllocator::Realloc(grown, 10));
    EXPECT_EQ(LowLevelAllocator::GetSize(shrunk), 10u);
    EXPECT_EQ(shrunk[9], 9);
    auto* zeroed = static_cast<unsigned char*>(LowLevelAllocator::Calloc(30, 7));
    for (int i = 0; i < 210; ++i)
        ASSERT_EQ(zeroed[i], 0);
    LowLevelAllocator::Free(shrunk);
    LowLevelAllocator::Free(zeroed);
}
}
