// Per-thread temp memory under the active manager: engine threads, many threads,
// concurrent use of every allocator, the single TLS allocator, the pool list.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>
#include "tests/Support/LogCapture.h"
#include "Runtime/Core/Files/RegisterInitAndCleanup.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
TLSAllocator* Temp() { return GetMemoryManager().GetTempAllocator(); }

// Holds every thread until all have arrived.
class Gate
{
public:
    explicit Gate(int count)
        : m_Remaining(count)
    {
    }
    void ArriveAndWait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The last arrival wakes the others. The count is never reset, so a gate serves one
        // meeting only and a second one needs a second Gate.
        if (--m_Remaining == 0)
            m_Condition.notify_all();
        else
            m_Condition.wait(lock, [&] { return m_Remaining == 0; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    int m_Remaining;
};

// Written by the engine thread and read by the test after WaitForExit, so the plain fields need no
// lock.
struct EngineThreadReport
{
    size_t blockSize = 0;
    size_t resizedBlock = 0;
    size_t reservedWhileRunning = 0;
    bool tempInBlock = false;
    bool emptyAtEnd = false;
};

// Runs on the engine thread and notes what its own temp allocator looks like. It does not set up
// temp memory itself, as the allocator is expected to be there when the body starts. Results go
// back through the report, and the checks are made on the test's thread.
int EngineThreadBody(void* data)
{
    EngineThreadReport& report = *static_cast<EngineThreadReport*>(data);
    StackAllocator* stack = Temp()->GetCurrentAllocator();
    report.blockSize = stack->GetBlockSize();
    // The resize has to come before the first temp allocation, because the stack changes its block
    // only while it is empty. The allocator object stays the same, so the pointer taken above is
    // still good.
    GetMemoryManager().SetTempAllocatorSize(kPreloadThreadTempAllocatorSize);
    report.resizedBlock = stack->GetBlockSize();
    report.reservedWhileRunning = Temp()->GetReservedMemorySize();
    void* ptr = MallocWithLabel(100000, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    report.tempInBlock = stack->InBlock(ptr);
    FreeWithLabel(ptr, kMemTempAlloc);
    report.emptyAtEnd = stack->IsEmpty();
    return 0;
}
}

TEST(ThreadMemory, EngineThreadsGetTheirOwnTempBlock)
{
    const size_t reservedBefore = Temp()->GetReservedMemorySize();
    EngineThreadReport report;
    Thread thread;
    ASSERT_TRUE(thread.Run(&EngineThreadBody, &report));
    thread.WaitForExit();

    EXPECT_EQ(report.blockSize, kDefaultThreadTempAllocatorSize);
    EXPECT_EQ(report.resizedBlock, kPreloadThreadTempAllocatorSize);
    // Exactly one block of the new size is added, so the default block must have been replaced and
    // not kept beside it.
    EXPECT_EQ(report.reservedWhileRunning, reservedBefore + kPreloadThreadTempAllocatorSize);
    EXPECT_TRUE(report.tempInBlock);
    EXPECT_TRUE(report.emptyAtEnd);
    // The thread's allocator left the statistics with it; the manager stays active.
    EXPECT_EQ(Temp()->GetReservedMemorySize(), reservedBefore);
    EXPECT_TRUE(GetMemoryManager().IsActive());
}

TEST(ThreadMemory, ThreadsBeyondTheStatisticsTableStillGetTempMemory)
{
    // The main thread holds one slot; the others fill the rest and overflow it.
    const int threads = TLSAllocator::kMaxThreadTempAllocators + 2;
    const size_t mainReserved = Temp()->GetReservedMemorySize();
    // Main takes part in both gates, hence the + 1. The first holds it until every thread has its
    // temp block; the second holds the threads until main has read the total, so that none cleans
    // up too early.
    Gate initialised(threads + 1);
    Gate measured(threads + 1);
    std::atomic<int> working{0};
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&] {
            // These are plain std::threads, so they have to set up their temp memory and clean it
            // up themselves, unlike the engine thread above.
            ThreadInitializeMemory();
            initialised.ArriveAndWait();
            measured.ArriveAndWait();
            StackAllocator* stack = Temp()->GetCurrentAllocator();
            void* ptr = MallocWithLabel(512, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
            // Every thread must get a working block of its own, including those that found no free
            // slot in the statistics table.
            if (stack != nullptr && stack->InBlock(ptr) && stack->GetBlockSize() == kDefaultThreadTempAllocatorSize)
                ++working;
            FreeWithLabel(ptr, kMemTempAlloc);
            ThreadCleanupMemory();
        });
    initialised.ArriveAndWait();
    // Main occupies one slot, so kMaxThreadTempAllocators - 1 of the new blocks are counted. The
    // other three threads have memory that is missing from this total.
    EXPECT_EQ(Temp()->GetReservedMemorySize(),
              mainReserved + (TLSAllocator::kMaxThreadTempAllocators - 1) * kDefaultThreadTempAllocatorSize);
    measured.ArriveAndWait();
    for (std::thread& thread : pool)
        thread.join();
    EXPECT_EQ(working.load(), threads);
    EXPECT_EQ(Temp()->GetReservedMemorySize(), mainReserved);
}

TEST(ThreadMemory, ConcurrentUseOfEveryLabelBalancesOut)
{
    const MemLabelId labels[] = {kMemDefault,   kMemTexture,   kMemBaseObject,  kMemProfiler,
                                 kMemTempAlloc, kMemNewDelete, kMemStaticString};
    // The counts of these allocators are compared one by one at the end; memory under the other
    // labels is covered by the overall total.
    BaseAllocator* allocators[] = {GetMemoryManager().GetAllocator(kMemDefault), GetMemoryManager().GetAllocator(kMemTexture),
                                   GetMemoryManager().GetAllocator(kMemBaseObject), GetMemoryManager().GetAllocator(kMemProfiler),
                                   GetMemoryManager().GetFallbackAllocator()};
    std::vector<size_t> before;
    for (BaseAllocator* allocator : allocators)
        before.push_back(allocator->GetNumberOfAllocations());
    const size_t totalBefore = GetMemoryManager().GetTotalAllocatedMemory();

    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            ThreadInitializeMemory();
            // Seeding with the thread index gives each thread its own repeatable sequence, though
            // how the threads interleave still varies.
            std::mt19937 random(t);
            struct Live
            {
                unsigned char* ptr;
                size_t size;
                MemLabelId label;
            };
            std::vector<Live> live;
            for (int step = 0; step < 5000; ++step)
            {
                // Below 64 live blocks a step allocates about half the time, and always when none
                // is left. At 64 it must release or resize.
                if (live.size() < 64 && (live.empty() || random() % 2 == 0))
                {
                    MemLabelId label = labels[random() % std::size(labels)];
                    size_t size = 1 + random() % 3000;
                    auto* ptr =
                        static_cast<unsigned char*>(MallocWithLabel(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
                    // The fill byte is the low byte of the size, so a block of 300 bytes is filled
                    // with 44. The later check can work it out from the size alone.
                    std::memset(ptr, static_cast<unsigned char>(size), size);
                    live.push_back({ptr, size, label});
                    continue;
                }
                // Temp memory is released from the top; the rest in any order.
                size_t index = live.back().label == kMemTempAlloc ? live.size() - 1 : random() % live.size();
                Live entry = live[index];
                for (size_t i = 0; i < entry.size; ++i)
                    if (entry.ptr[i] != static_cast<unsigned char>(entry.size))
                    {
                        // Damage is counted once per block in an atomic shared by all threads, and
                        // the test looks at the sum after joining them.
                        ++corrupted;
                        break;
                    }
                if (random() % 3 == 0 && entry.label != kMemTempAlloc)
                {
                    size_t size = 1 + random() % 3000;
                    MemLabelId label = labels[random() % std::size(labels)];
                    // A block resized into temp memory would keep its old place in the list while
                    // lying on top of the stack, which would break the release order.
                    if (label == kMemTempAlloc)
                        label = kMemDefault;
                    // The new label may differ from the old one, so this can also move a block
                    // from one allocator to another.
                    auto* ptr = static_cast<unsigned char*>(
                        ReallocWithLabel(entry.ptr, size, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
                    for (size_t i = 0; i < std::min(size, entry.size); ++i)
                        if (ptr[i] != static_cast<unsigned char>(entry.size))
                        {
                            ++corrupted;
                            break;
                        }
                    std::memset(ptr, static_cast<unsigned char>(size), size);
                    live[index] = {ptr, size, label};
                    continue;
                }
                FreeWithLabel(entry.ptr, entry.label);
                // Erasing keeps the order of the remaining entries, so temp blocks stay listed in
                // the order they were stacked.
                live.erase(live.begin() + index);
            }
            while (!live.empty())
            {
                // Emptying from the back releases temp blocks top first, and all of it has to
                // happen before the thread's temp memory is cleaned up.
                FreeWithLabel(live.back().ptr, live.back().label);
                live.pop_back();
            }
            ThreadCleanupMemory();
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(corrupted.load(), 0);
    // Every thread has been joined, so the counts are at rest and must match the earlier ones
    // exactly.
    for (size_t i = 0; i < std::size(allocators); ++i)
        EXPECT_EQ(allocators[i]->GetNumberOfAllocations(), before[i]) << allocators[i]->GetName();
    EXPECT_EQ(GetMemoryManager().GetTotalAllocatedMemory(), totalBefore);
}

TEST(ThreadMemory, ASecondTLSAllocatorIsReportedAndSharesTheThreadSlot)
{
    LogCapture log;
    {
        TLSAllocator second("SECOND_TEMP");
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Only one instance of the TLS allocator is allowed because of TLS implementation");
        EXPECT_EQ(log.Entries()[0].mode, LogMode::Error);
        EXPECT_EQ(log.Entries()[0].line, 18);

        // The thread's stack is shared by all TLS allocators, so a request to the second instance
        // lands in the block that the manager's own allocator uses.
        void* ptr = second.Allocate(64, 16);
        EXPECT_TRUE(Temp()->GetCurrentAllocator()->InBlock(ptr));
        EXPECT_TRUE(Temp()->Contains(ptr));
        void* more = MallocWithLabel(64, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        EXPECT_TRUE(second.Contains(more));
        // more lies above ptr on the shared stack, so it goes first and the stack is empty after
        // both.
        FreeWithLabel(more, kMemTempAlloc);
        EXPECT_TRUE(second.TryDeallocate(ptr));
        EXPECT_TRUE(Temp()->GetCurrentAllocator()->IsEmpty());
    }
    // Destroying the second instance must not log anything further.
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(ThreadMemory, RegisteredPoolsAreDestroyedByTheRegistryCleanUp)
{
    BaseAllocator* profiler = GetMemoryManager().GetAllocator(kMemProfiler);
    const size_t before = profiler->GetNumberOfAllocations();
    RunRegisteredInits();
    // Both the pool object and its chunks are charged to kMemProfiler, so a single count shows
    // whether all of it is returned.
    MemoryPool* pool = NORVA_NEW(MemoryPool, kMemProfiler, false, "Listed", 32, 1024, kMemProfiler);
    RegisterMemoryPool(pool);
    for (int i = 0; i < 40; ++i)
        pool->Allocate();
    // A chunk holds 1024 / 32 = 32 blocks, so 40 allocations need a second one.
    EXPECT_EQ(pool->GetChunkCount(), 2u);
    EXPECT_GT(profiler->GetNumberOfAllocations(), before);
    // Registering handed the pool over to the cleanup, which deletes it together with its chunks.
    // The 40 blocks are never released singly, and pool must not be used after this.
    RunRegisteredCleanups();
    EXPECT_EQ(profiler->GetNumberOfAllocations(), before);
}
