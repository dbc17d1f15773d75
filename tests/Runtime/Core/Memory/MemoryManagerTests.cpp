// The memory manager once the main thread has set it up: routing, temp memory,
// moves between allocators, statistics, the out-of-memory report and tracking.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <thread>
#include <vector>
#include "tests/Support/LogCapture.h"
#include "tests/Support/SanitizerOptions.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/internal/AllocationHeader.h"

#if defined(__SANITIZE_ADDRESS__)
// Out-of-memory cases ask for impossible sizes and expect null back.
extern "C" const char* __asan_default_options() { return NORVA_ASAN_DEFAULT_OPTIONS ":allocator_may_return_null=1"; }
#endif
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's runtime looks this function up by its exact name at start-up, hence the C
// linkage. Without the option an allocation of 2^62 bytes would end the process instead of
// returning null.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace
{
// Used twice: as the size requested before start-up and as the exact drop expected in the
// fallback's byte count once that block is freed.
const size_t kEarlySize = 1000;
// Filled by SetUp and handed over to AnAllocationFromBeforeStartUpCanBeFreedUnderAnotherLabel,
// which frees it and sets it back to null.
void* g_EarlyBlock = nullptr;

// The process as the player runs it: one allocation before start-up, then the
// main thread's memory set-up, and the clean-up at the very end.
class ActiveMemoryManager : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Has to come before ThreadInitializeMemory: at this point the request is served by the
        // fallback allocator, although kMemDefault is routed to ALLOC_DEFAULT afterwards. Swapping
        // the two lines would take away the case the early-block test depends on.
        g_EarlyBlock = MallocWithLabel(kEarlySize, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
        ThreadInitializeMemory();
    }
    // GoogleTest calls this after the last test, so every test body finds the main thread's temp
    // memory still in place.
    void TearDown() override { ThreadCleanupMemory(); }
};
::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new ActiveMemoryManager);

MemoryManager& Manager() { return GetMemoryManager(); }
BaseAllocator* AllocatorOf(MemLabelId label) { return Manager().GetAllocator(label); }
// Gives the stack of the calling thread, so it belongs in code running on the main thread. It
// dereferences the temp allocator, which is null once ThreadCleanupMemory has run.
StackAllocator* MainStack() { return Manager().GetTempAllocator()->GetCurrentAllocator(); }

// Passes this helper's own file and line, whoever calls it. Tests that check the reported call
// site therefore call MallocWithLabel or ReallocWithLabel directly with a made-up file name and
// line.
void* Malloc(size_t size, MemLabelId label, size_t align = 16)
{
    return MallocWithLabel(size, align, label, kAllocateOptionNone, __FILE__, __LINE__);
}

void Fill(void* ptr, size_t size, unsigned char value) { std::memset(ptr, value, size); }

// Checks just the first size bytes and is true for a size of zero. After a growing reallocation,
// pass the old size: the added tail has no defined content.
bool Holds(const void* ptr, size_t size, unsigned char value)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(ptr);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}

// A snapshot by value of an allocator's live bytes and live blocks. It does not follow later
// changes, so tests take one first and compare it with a fresh one at the end.
struct Counters
{
    size_t allocated;
    size_t count;
};
// Dereferences the allocator, so the label behind it must have a route.
Counters CountersOf(BaseAllocator* allocator)
{
    return {allocator->GetAllocatedMemorySize(), allocator->GetNumberOfAllocations()};
}
bool operator==(const Counters& a, const Counters& b) { return a.allocated == b.allocated && a.count == b.count; }
// GoogleTest uses this to print both sides of a failed comparison; 3000 bytes in two blocks appear
// as 3000B/2.
std::ostream& operator<<(std::ostream& out, const Counters& c) { return out << c.allocated << "B/" << c.count; }
}

TEST(MemoryManager, MainThreadSetUpActivatesTheManager)
{
    EXPECT_TRUE(Manager().IsActive());
    EXPECT_TRUE(Manager().IsInitialized());
    ASSERT_NE(MainStack(), nullptr);
    EXPECT_EQ(MainStack()->GetBlockSize(), kMainThreadTempAllocatorSize);
}

TEST(MemoryManager, LabelsAreRoutedToTheirAllocators)
{
    struct Case
    {
        MemLabelId label;
        const char* allocator;
    };
    // Many labels share one allocator, so a change in one label's counters can come from another:
    // kMemTexture and kMemGeometry both land in ALLOC_GFX, for example.
    const Case cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemPermanent, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemManager, "ALLOC_DEFAULT"},
        {kMemDynamicGeometry, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},
        {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},
        {kMemParticles, "ALLOC_DEFAULT"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemSTL, "ALLOC_DEFAULT"},
        {kMemStaticString, "ALLOC_FALLBACK"},
        {kMemPoolAlloc, "ALLOC_DEFAULT"},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemWinRTTLS, "ALLOC_DEFAULT"},
    };
    for (const Case& c : cases)
    {
        // Must be an ASSERT, since the next line calls GetName through the same pointer.
        ASSERT_NE(AllocatorOf(c.label), nullptr) << GetMemLabelName(c.label);
        EXPECT_STREQ(AllocatorOf(c.label)->GetName(), c.allocator) << GetMemLabelName(c.label);
    }
    // kMemLabelCount is one past the last label, and asking for it must give null rather than read
    // beyond the routing table.
    EXPECT_EQ(AllocatorOf(kMemLabelCount), nullptr);

    // The order matters: it is the index order of GetAllocatorAt. The fallback and the thread temp
    // allocator are missing from the list even though labels are routed to them.
    const char* registered[] = {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    ASSERT_EQ(Manager().GetAllocatorCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(Manager().GetAllocatorAt(i)->GetName(), registered[i]);
}

TEST(MemoryManager, LabelNamesFollowTheTable)
{
    struct Case
    {
        MemLabelId label;
        const char* name;
    };
    // The cases take both ends of the label range, some labels between them, and kMemLabelCount,
    // the value just past the end.
    for (Case c : {Case{kMemDefault, "Default"}, Case{kMemTempOverflow, "TempOverflow"}, Case{kMemPoolAlloc, "PoolAlloc"},
                   Case{kMemTempAlloc, "TempAlloc"}, Case{kMemWinRTTLS, "WinRTTLS"}, Case{kMemLabelCount, ""}})
        EXPECT_STREQ(GetMemLabelName(c.label), c.name);
}

TEST(MemoryManager, PerLabelTotalsReturnToZeroAfterFrees)
{
    // kMemDefault and kMemSTL share ALLOC_DEFAULT. That is harmless here because all snapshots are
    // taken before the first block is allocated, so both entries hold the same starting values.
    const MemLabelId labels[] = {kMemDefault,      kMemTexture,   kMemBaseObject, kMemProfiler,
                                 kMemStaticString, kMemTempAlloc, kMemSTL};
    std::vector<Counters> before;
    for (MemLabelId label : labels)
        before.push_back(CountersOf(AllocatorOf(label)));
    const size_t totalBefore = Manager().GetTotalAllocatedMemory();

    std::vector<std::pair<void*, MemLabelId>> blocks;
    size_t bytes = 0;
    for (int round = 0; round < 20; ++round)
        for (MemLabelId label : labels)
        {
            // Sizes run from 24 in round 0 through 121 in round 1 to 1867 in round 19, so most are
            // not multiples of the 16-byte alignment.
            size_t size = 24 + round * 97;
            blocks.push_back({Malloc(size, label), label});
            // kMemStaticString is served by the fallback, which the manager's total leaves out.
            // Six of the seven labels count, each adding 18910 bytes over the 20 rounds, 113460 in
            // all.
            if (label != kMemStaticString)
                bytes += size;
        }
    EXPECT_EQ(Manager().GetTotalAllocatedMemory(), totalBefore + bytes);
    // Only growth is checked per label, because an exact figure would be wrong for a shared
    // allocator: ALLOC_DEFAULT grows by the blocks of two labels.
    for (size_t i = 0; i < std::size(labels); ++i)
        EXPECT_GT(AllocatorOf(labels[i])->GetAllocatedMemorySize(), before[i].allocated) << GetMemLabelName(labels[i]);

    // Newest first, so the temp blocks leave their stack in the reverse order of allocation.
    // TempMemoryLivesOnTheThreadsStack covers the opposite order.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        FreeWithLabel(it->first, it->second);
    for (size_t i = 0; i < std::size(labels); ++i)
        EXPECT_EQ(CountersOf(AllocatorOf(labels[i])), before[i]) << GetMemLabelName(labels[i]);
    EXPECT_EQ(Manager().GetTotalAllocatedMemory(), totalBefore);
}

TEST(MemoryManager, AlignmentsAreRoundedToSixteenOrMore)
{
    EXPECT_EQ(MemoryManager::RoundAlignment(1), 16u);
    EXPECT_EQ(MemoryManager::RoundAlignment(8), 16u);
    EXPECT_EQ(MemoryManager::RoundAlignment(16), 16u);
    EXPECT_EQ(MemoryManager::RoundAlignment(32), 32u);
    EXPECT_EQ(MemoryManager::RoundAlignment(64), 64u);
    for (MemLabelId label : {kMemDefault, kMemTexture, kMemStaticString, kMemTempAlloc})
        for (size_t align : {1, 8, 16, 32, 64, 4096})
        {
            // Each block is freed before the next request, so every alignment starts from the same
            // state, on the temp stack as well.
            void* ptr = Malloc(40, label, align);
            // Requests below 16 are held to the rounded value: align 8 must still give an address
            // divisible by 16, while 4096 must give one divisible by 4096.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % std::max<size_t>(align, 16), 0u)
                << GetMemLabelName(label) << " align " << align;
            FreeWithLabel(ptr, label);
        }
}

TEST(MemoryManager, AnAllocationFromBeforeStartUpCanBeFreedUnderAnotherLabel)
{
    // The block can be freed just once per SetUp, so a second run of this body without a new SetUp
    // stops here.
    ASSERT_NE(g_EarlyBlock, nullptr);
    DynamicHeapAllocator* fallback = Manager().GetFallbackAllocator();
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(g_EarlyBlock), fallback);
    const Counters before = CountersOf(fallback);
    // The label is wrong on purpose. It routes to ALLOC_GFX, which does not own the block, so the
    // free has to find the fallback from the address.
    FreeWithLabel(g_EarlyBlock, kMemTexture);
    g_EarlyBlock = nullptr;
    // The drop is exactly 1000 bytes and one block, which shows that the counter holds requested
    // sizes without header or padding.
    EXPECT_EQ(CountersOf(fallback), (Counters{before.allocated - kEarlySize, before.count - 1}));
}

// A null pointer freed under any label changes no allocator's counters.
TEST(MemoryManager, FreeingNullUnderAnyLabelDoesNothing)
{
    const MemLabelId labels[] = {kMemDefault, kMemTexture, kMemBaseObject, kMemStaticString, kMemTempAlloc, kMemSTL};
    for (MemLabelId label : labels)
    {
        const Counters before = CountersOf(AllocatorOf(label));
        FreeWithLabel(nullptr, label);
        EXPECT_EQ(CountersOf(AllocatorOf(label)), before) << GetMemLabelName(label);
    }
}

TEST(MemoryManager, OwnersAreFoundByAddress)
{
    void* gfx = Malloc(64, kMemTexture);
    void* temp = Malloc(64, kMemTempAlloc);
    void* fallback = Malloc(64, kMemStaticString);
    // Comes straight from the C heap and bypasses the manager, so the lookup by address must
    // answer null for it.
    void* plain = std::malloc(64);
    EXPECT_STREQ(Manager().GetAllocatorContainingPtr(gfx)->GetName(), "ALLOC_GFX");
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(temp), Manager().GetTempAllocator());
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(fallback), Manager().GetFallbackAllocator());
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(plain), nullptr);

    // Taken while the block is live, so the count has to fall one below this snapshot.
    const Counters gfxBefore = CountersOf(AllocatorOf(kMemTexture));
    // No label is passed here; the address alone selects the allocator, for the graphics block and
    // then for the temp block.
    Manager().DeallocateByAddress(gfx);
    EXPECT_EQ(AllocatorOf(kMemTexture)->GetNumberOfAllocations(), gfxBefore.count - 1);
    Manager().DeallocateByAddress(temp);
    EXPECT_TRUE(MainStack()->IsEmpty());
    FreeWithLabel(fallback, kMemDefault);
    // No allocator owns it: the system heap takes it back (the leak checker would see otherwise).
    FreeWithLabel(plain, kMemDefault);
}

TEST(MemoryManager, TempMemoryLivesOnTheThreadsStack)
{
    const Counters overflowBefore = CountersOf(AllocatorOf(kMemTempOverflow));
    void* a = Malloc(1000, kMemTempAlloc);
    void* b = Malloc(2000, kMemTempAlloc);
    EXPECT_TRUE(MainStack()->InBlock(a));
    EXPECT_EQ(MainStack()->GetLastAllocation(), b);
    // 1000 plus 2000: temp usage is the sum of the requested sizes, without any bookkeeping.
    EXPECT_EQ(Manager().GetTempAllocator()->GetAllocatedMemorySize(), 3000u);
    // Frees the lower block while b is still on top. The stack must cope with this order and be
    // empty once b goes too.
    FreeWithLabel(a, kMemTempAlloc);
    FreeWithLabel(b, kMemTempAlloc);
    EXPECT_TRUE(MainStack()->IsEmpty());
    EXPECT_EQ(CountersOf(AllocatorOf(kMemTempOverflow)), overflowBefore);
}

TEST(MemoryManager, TempRequestsBeyondTheBlockOverflowAndComeBack)
{
    BaseAllocator* overflow = AllocatorOf(kMemTempOverflow);
    const Counters before = CountersOf(overflow);
    void* small = Malloc(100, kMemTempAlloc);
    // One byte more than the whole block, so it could not fit even on an empty stack and has to go
    // to the allocator behind kMemTempOverflow.
    auto* big = static_cast<unsigned char*>(Malloc(kMainThreadTempAllocatorSize + 1, kMemTempAlloc));
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(MainStack()->InBlock(big));
    EXPECT_TRUE(overflow->Contains(big));
    // The temp allocator claims overflow blocks as its own although they lie outside its stack
    // block. Contains and InBlock therefore answer differently for the same pointer.
    EXPECT_TRUE(Manager().GetTempAllocator()->Contains(big));
    EXPECT_EQ(CountersOf(overflow), (Counters{before.allocated + kMainThreadTempAllocatorSize + 1, before.count + 1}));

    Fill(big, 100, 0x66);
    // Twice the block size still cannot fit on the stack, so the block stays in the overflow
    // allocator while it grows. The 100 bytes written before must survive.
    big = static_cast<unsigned char*>(
        ReallocWithLabel(big, 2 * kMainThreadTempAllocatorSize, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    EXPECT_TRUE(overflow->Contains(big));
    EXPECT_TRUE(Holds(big, 100, 0x66));

    FreeWithLabel(big, kMemTempAlloc);
    FreeWithLabel(small, kMemTempAlloc);
    EXPECT_EQ(CountersOf(overflow), before);
    EXPECT_TRUE(MainStack()->IsEmpty());
}

TEST(MemoryManager, TempRequestsOnAThreadWithoutTempMemoryUseDefault)
{
    BaseAllocator* defaultAllocator = AllocatorOf(kMemDefault);
    const Counters before = CountersOf(defaultAllocator);
    // The lambda captures locals by reference, which is sound because the thread is joined within
    // the same statement.
    std::thread([&] {
        // Temp memory is assigned per thread, and this one has not called ThreadInitializeMemory.
        // Its temp requests, reallocations and frees must all end up in ALLOC_DEFAULT.
        EXPECT_FALSE(Manager().GetTempAllocator()->IsAssigned());
        void* ptr = Malloc(300, kMemTempAlloc);
        EXPECT_TRUE(defaultAllocator->Contains(ptr));
        EXPECT_EQ(defaultAllocator->GetNumberOfAllocations(), before.count + 1);
        ptr = ReallocWithLabel(ptr, 600, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        EXPECT_TRUE(defaultAllocator->Contains(ptr));
        FreeWithLabel(ptr, kMemTempAlloc);
    }).join();
    EXPECT_EQ(CountersOf(defaultAllocator), before);
}

TEST(MemoryManager, ReallocatingUnderAnotherLabelMovesTheBlockToThatLabel)
{
    BaseAllocator* gfx = AllocatorOf(kMemTexture);
    BaseAllocator* defaultAllocator = AllocatorOf(kMemDefault);
    const Counters gfxBefore = CountersOf(gfx);
    const Counters defaultBefore = CountersOf(defaultAllocator);

    struct Case
    {
        const char* what;
        MemLabelId from;
    };
    // One source for each kind of owner: two registered allocators, the thread's temp stack and
    // the fallback. None of them is ALLOC_DEFAULT, so every case forces a move.
    for (Case c : {Case{"graphics", kMemTexture}, Case{"new/delete", kMemNewDelete}, Case{"temp", kMemTempAlloc},
                   Case{"fallback", kMemStaticString}})
    {
        void* ptr = Malloc(500, c.from);
        Fill(ptr, 500, 0xA5);
        void* moved = ReallocWithLabel(ptr, 800, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
        // A different allocator takes over, so the address has to change and the contents have to
        // be copied. The old pointer is dead from here on.
        EXPECT_NE(moved, ptr) << c.what;
        EXPECT_TRUE(defaultAllocator->Contains(moved)) << c.what;
        // Compares the 500 bytes that existed before; the 300 added by growing to 800 are not
        // defined.
        EXPECT_TRUE(Holds(moved, 500, 0xA5)) << c.what;
        FreeWithLabel(moved, kMemDefault);
    }
    // The move out of temp memory must also have released its source, otherwise that block would
    // still lie on the stack.
    EXPECT_TRUE(MainStack()->IsEmpty());

    // A system block no allocator owns keeps its bytes too.
    void* plain = std::malloc(300);
    Fill(plain, 300, 0x5C);
    void* moved = ReallocWithLabel(plain, 400, 16, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_TRUE(gfx->Contains(moved));
    EXPECT_TRUE(Holds(moved, 300, 0x5C));
    FreeWithLabel(moved, kMemTexture);

    // Memory of the label's own allocator stays with it, even under TempAlloc.
    void* own = Malloc(100, kMemDefault);
    Fill(own, 100, 0x3E);
    own = ReallocWithLabel(own, 5000, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_TRUE(defaultAllocator->Contains(own));
    EXPECT_TRUE(Holds(own, 100, 0x3E));
    FreeWithLabel(own, kMemTempAlloc);

    // Equal counters show that each move freed its source as well as that each result was freed: a
    // graphics block copied but not released would leave one extra here.
    EXPECT_EQ(CountersOf(gfx), gfxBefore);
    EXPECT_EQ(CountersOf(defaultAllocator), defaultBefore);
}

TEST(MemoryManager, FailuresReportOutOfMemoryUnlessTheCallerHandlesThem)
{
    // 2^62 bytes is more than a process can map, yet far enough below the top of a 64-bit size_t
    // that adding a header or padding does not wrap round to a small number.
    const size_t impossible = size_t(1) << 62;
    {
        LogCapture log;
        // With this option the caller takes over the failure: null comes back and nothing reaches
        // the log or the console.
        EXPECT_EQ(MallocWithLabel(impossible, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, "OOM.cpp", 1), nullptr);
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_TRUE(log.Console(kLogTypePlain).empty());
    }

    LogCapture log;
    // Asks for alignment 8, while the expected report says 16: the message shows the value after
    // rounding.
    EXPECT_EQ(MallocWithLabel(impossible, 8, kMemTexture, kAllocateOptionNone, "OOM.cpp", 4242), nullptr);
    std::string overview;
    // Rebuilt after the failure and compared byte for byte with the end of the report. Anything
    // that changes a listed counter between the two calls makes the texts differ.
    Manager().AppendMemoryOverview(overview);
    const std::string expected =
        "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: " +
        std::to_string(impossible) +
        "B with 16 alignment. MemoryLabel: Texture\n"
        "Allocation happend at: Line:4242 in OOM.cpp\n" +
        overview;
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, expected);
    EXPECT_EQ(log.Entries()[0].mode, LogMode::FailedCheck);
    // The entry's own line number is separate from the caller's: 4242 and OOM.cpp appear only
    // inside the message text.
    EXPECT_EQ(log.Entries()[0].line, 920);
    EXPECT_EQ(log.Entries()[0].file, "");
    EXPECT_EQ(log.Console(kLogTypePlain), expected);
    // The report's own text was temp memory and is gone again.
    EXPECT_TRUE(MainStack()->IsEmpty());
}

TEST(MemoryManager, AFailedReallocationKeepsTheOldBlock)
{
    void* ptr = Malloc(64, kMemTexture);
    Fill(ptr, 64, 0x19);
    {
        LogCapture log;
        EXPECT_EQ(
            ReallocWithLabel(ptr, size_t(1) << 62, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__),
            nullptr);
        EXPECT_TRUE(log.Entries().empty());
        // The same request without the option still returns null but is now reported. Both calls
        // share one capture, so a single entry also shows that the first call stayed silent.
        EXPECT_EQ(ReallocWithLabel(ptr, size_t(1) << 62, 16, kMemTexture, kAllocateOptionNone, "Grow.cpp", 7), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_NE(log.Entries()[0].message.find("MemoryLabel: Texture\nAllocation happend at: Line:7 in Grow.cpp\n"),
                  std::string::npos);
    }
    // A null result leaves ownership with the caller: the old pointer is still live, holds its
    // bytes and has to be freed.
    EXPECT_TRUE(AllocatorOf(kMemTexture)->Contains(ptr));
    EXPECT_TRUE(Holds(ptr, 64, 0x19));
    FreeWithLabel(ptr, kMemTexture);
}

TEST(MemoryManager, MemoryOverviewListsTheRegisteredAllocators)
{
    // The existing text must stay in front, which shows that the overview is appended and does not
    // replace the string.
    std::string overview = "before ";
    Manager().AppendMemoryOverview(overview);
    // regex_match has to cover the whole string, so five entries means exactly five. The pattern
    // would accept a name twice or in any order, so the two checks after it compare positions.
    const std::regex format(
        "before Memory overview\n\n"
        "(\n\\[ (ALLOC_DEFAULT|IOS new_delete|ALLOC_GAMEOBJECT|ALLOC_GFX|ALLOC_PROFILER) \\] "
        "used: [0-9]+B \\| peak: [0-9]+B \\| reserved: [0-9]+B \n){5}");
    EXPECT_TRUE(std::regex_match(overview, format)) << overview;
    EXPECT_LT(overview.find("ALLOC_DEFAULT"), overview.find("IOS new_delete"));
    EXPECT_LT(overview.find("ALLOC_GFX"), overview.find("ALLOC_PROFILER"));
}

TEST(MemoryManager, TotalsAddTheTempAndRegisteredAllocators)
{
    const size_t allocated = Manager().GetTotalAllocatedMemory();
    const size_t reserved = Manager().GetTotalReservedMemory();
    // The main thread's temp block counts as reserved in full, even while nothing is allocated
    // from it.
    EXPECT_GE(reserved, kMainThreadTempAllocatorSize);
    EXPECT_EQ(Manager().GetTotalUnusedReservedMemory(), reserved - allocated);

    void* ptr = Malloc(12345, kMemBaseObject);
    void* temp = Malloc(999, kMemTempAlloc);
    EXPECT_EQ(Manager().GetTotalAllocatedMemory(), allocated + 12345 + 999);
    // Only the base object block adds to the reserve, by its size plus the bookkeeping bytes. The
    // 999 temp bytes come out of the stack block, which was already counted.
    EXPECT_EQ(Manager().GetTotalReservedMemory(), reserved + 12345 + AllocationHeader::kBookkeepingBytes);
    FreeWithLabel(temp, kMemTempAlloc);
    FreeWithLabel(ptr, kMemBaseObject);
    EXPECT_EQ(Manager().GetTotalAllocatedMemory(), allocated);
}

TEST(MemoryManager, OperatorNewOfZeroBytesGivesADistinctFreeableBlock)
{
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    // C++ requires operator new to return a distinct non-null pointer even for zero bytes, so an
    // implementation that returned null or one shared address would be wrong.
    EXPECT_NE(a, b);
#if !defined(NORVA_NO_GLOBAL_NEW_DELETE)
    // Holds when the program replaces the global operators. With NORVA_NO_GLOBAL_NEW_DELETE
    // defined these checks are left out, and the distinct addresses and the frees remain.
    EXPECT_TRUE(AllocatorOf(kMemNewDelete)->Contains(a));
    int* array = new int[8];
    EXPECT_TRUE(AllocatorOf(kMemNewDelete)->Contains(array));
    delete[] array;
    void* quiet = ::operator new(32, std::nothrow);
    EXPECT_TRUE(AllocatorOf(kMemNewDelete)->Contains(quiet));
    ::operator delete(quiet, std::nothrow);
#endif
    ::operator delete(a);
    ::operator delete(b);
}

TEST(MemoryManager, ADuplicateTrackedAddressIsReportedAndTheFirstRecordKept)
{
    // The addresses serve only as keys for the tracking records. No memory of the stated sizes
    // exists behind them, and the array itself is smaller than the 64 bytes registered.
    int dummy[4];
    LogCapture log;
    RegisterAllocation(&dummy[0], 64, nullptr, "first.cpp", 10);
    // A neighbouring address with its own record is no duplicate, even when it names the first one
    // in its third argument.
    RegisterAllocation(&dummy[1], 16, &dummy[0], "other.cpp", 11);
    EXPECT_TRUE(log.Entries().empty());

    RegisterAllocation(&dummy[0], 32, nullptr, "second.cpp", 20);
    ASSERT_EQ(log.Entries().size(), 1u);
    char expected[256];
    snprintf(expected, sizeof(expected),
             "allocation 0x%p already registered @ first.cpp:l10 size 64; now calling from second.cpp:l20 size 32?",
             static_cast<void*>(&dummy[0]));
    EXPECT_EQ(log.Entries()[0].message, expected);
    EXPECT_EQ(log.Entries()[0].mode, LogMode::Error);
    EXPECT_EQ(log.Entries()[0].line, 1151);

    // The first record stayed: a third registration still names first.cpp.
    RegisterAllocation(&dummy[0], 8, nullptr, "third.cpp", 30);
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_NE(log.Entries()[1].message.find("@ first.cpp:l10 size 64"), std::string::npos);

    // One call is enough after three registrations, because the rejected duplicates left no
    // records of their own. The address can then be registered again without a report.
    UnregisterAllocation(&dummy[0]);
    UnregisterAllocation(nullptr);
    RegisterAllocation(&dummy[0], 8, nullptr, "again.cpp", 40);
    EXPECT_EQ(log.Entries().size(), 2u);
    // These are stack addresses that a later call may reuse, so leftover records could turn an
    // unrelated registration into a duplicate.
    UnregisterAllocation(&dummy[0]);
    UnregisterAllocation(&dummy[1]);
}

TEST(MemoryManager, FrameMaintenanceLeavesLiveMemoryAlone)
{
    void* ptr = Malloc(64, kMemDefault);
    void* temp = Malloc(64, kMemTempAlloc);
    Manager().FrameMaintenance(false);
    EXPECT_TRUE(AllocatorOf(kMemDefault)->Contains(ptr));
    // The temp block must still be on top of the stack: maintenance may not unwind or replace a
    // stack in use.
    EXPECT_EQ(MainStack()->GetLastAllocation(), temp);
    FreeWithLabel(temp, kMemTempAlloc);
    FreeWithLabel(ptr, kMemDefault);
}

TEST(MemoryManagerDeathTest, MainThreadCleanUpReturnsEveryLabelToTheFallback)
{
    // The statement runs in a child process, so cleaning up the manager there leaves it active for
    // other tests. Failed expectations in the child would not reach the parent, so the results are
    // gathered in ok and returned as the exit code. _Exit ends the child without running static
    // destructors or atexit handlers.
    EXPECT_EXIT(
        {
            void* defaultBlock = Malloc(100, kMemDefault);
            ThreadCleanupMemory();
            bool ok = !Manager().IsActive() && Manager().IsInitialized() && Manager().GetAllocatorCount() == 0 &&
                      Manager().GetTempAllocator() == nullptr;
            for (int label = 0; label < kMemLabelCount; ++label)
                ok = ok && AllocatorOf(static_cast<MemLabelId>(label)) == Manager().GetFallbackAllocator();
            // Everything that follows is served by the fallback; unowned frees are dropped.
            void* late = Malloc(100, kMemTempAlloc);
            ok = ok && Manager().GetFallbackAllocator()->Contains(late);
            FreeWithLabel(late, kMemTexture);
            FreeWithLabel(defaultBlock, kMemDefault);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
