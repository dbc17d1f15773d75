// The memory manager: label routing, the static arena it lives in, the labelled
// allocation entry points, the out-of-memory report and allocation tracking.
#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <new>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/NorvaDefaultAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/internal/AllocationTraceRecorder.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
// Lines the log reports of this file carry; logs and tests rely on them.
constexpr int kAllocationFailedLine = 920;
constexpr int kAllocationRegisteredTwiceLine = 1151;

const size_t kFallbackPoolBlockSize = 1024 * 1024;

// Rounds up to the next multiple of 16: 40 becomes 48, and 48 stays 48. Each slot therefore starts
// 16-byte aligned, given that the arena itself does.
constexpr size_t ArenaSlot(size_t size) { return (size + 15) & ~size_t(15); }

// The manager and the built-in allocators, in construction order. Nothing
// placed here is ever returned.
constexpr size_t kArenaSize = ArenaSlot(sizeof(MemoryManager)) + ArenaSlot(sizeof(DynamicHeapAllocator)) +
                              ArenaSlot(sizeof(TLSAllocator)) + 4 * ArenaSlot(sizeof(NorvaDefaultAllocator)) +
                              ArenaSlot(sizeof(IphoneNewLabelAllocator));

// Static storage needs no heap and no constructor, so the manager can be built here even when the
// first allocation comes from another file's static initialiser.
alignas(16) char s_Arena[kArenaSize];
size_t s_ArenaUsed = 0;

// Hands out consecutive slots and takes no lock. Creation of the manager is serialised by
// s_MemoryManagerCreating, and the remaining allocators are placed during the main thread's
// set-up.
template<class T, class... Args>
T* ArenaNew(Args&&... args)
{
    static_assert(alignof(T) <= 16, "arena slots are 16-byte aligned");
    // An allocator added to the arena needs its own term in kArenaSize, otherwise the program
    // stops here.
    if (s_ArenaUsed + ArenaSlot(sizeof(T)) > kArenaSize)
        __builtin_trap();
    void* where = s_Arena + s_ArenaUsed;
    // The slot is claimed before the constructor runs, because MemoryManager's constructor calls
    // ArenaNew itself. Claiming it afterwards would put the fallback allocator on top of the
    // manager.
    s_ArenaUsed += ArenaSlot(sizeof(T));
    return ::new (where) T(std::forward<Args>(args)...);
}

std::atomic<MemoryManager*> s_MemoryManager{nullptr};
std::atomic_flag s_MemoryManagerCreating = ATOMIC_FLAG_INIT;

// Growable text under one label that never reports running out: a report
// about memory exhaustion must not fail on its own allocations.
class LabelledText
{
public:
    // The first growth may fail. The text then has no buffer, append drops what it is given and
    // c_str still returns a valid string.
    LabelledText(MemLabelId label, size_t reserve)
        : m_Label(label)
    {
        Grow(reserve);
    }
    ~LabelledText() { FreeWithLabel(m_Data, m_Label); }

    void append(const char* text)
    {
        // If growth fails, the text is cut to the space left: with a capacity of 100 and 90
        // characters stored, 9 more fit beside the terminator. Without a buffer the length becomes
        // 0, and the return below keeps memcpy away from a null pointer.
        size_t length = std::strlen(text);
        if (m_Size + length + 1 > m_Capacity && !Grow(std::max(m_Capacity * 2, m_Size + length + 1)))
            length = m_Capacity > m_Size + 1 ? m_Capacity - m_Size - 1 : 0;
        if (length == 0)
            return;
        std::memcpy(m_Data + m_Size, text, length);
        m_Size += length;
        m_Data[m_Size] = '\0';
    }
    const char* c_str() const { return m_Data ? m_Data : ""; }

private:
    // Asks for null on failure, since the usual handling would call OutOfMemoryError again from
    // inside its own report. A failed attempt leaves the old buffer and capacity in use.
    bool Grow(size_t capacity)
    {
        char* data = static_cast<char*>(
            ReallocWithLabel(m_Data, capacity, 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (data == nullptr)
            return false;
        // A fresh block is uninitialised, so it needs a terminator before c_str may expose it.
        if (m_Data == nullptr)
            data[0] = '\0';
        m_Data = data;
        m_Capacity = capacity;
        return true;
    }

    MemLabelId m_Label;
    char* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

// The reserve is the report's first buffer. The line buffer bounds each formatted piece, and
// snprintf cuts what is longer.
const size_t kOutOfMemoryReportReserve = 30720;
const size_t kOutOfMemoryLineBuffer = 10240;
}

MemoryManager& GetMemoryManager()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished manager. Later calls take no lock.
    MemoryManager* manager = s_MemoryManager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    // First use, normally from the first static initialiser that allocates.
    while (s_MemoryManagerCreating.test_and_set(std::memory_order_acquire))
    {
    }
    // Looks again now that the flag is held, as another thread may have built the manager while
    // this one was spinning.
    manager = s_MemoryManager.load(std::memory_order_acquire);
    if (manager == nullptr)
    {
        // The constructor must not reach GetMemoryManager: the pointer is not published yet and
        // the flag is held, so the call would spin forever.
        manager = ArenaNew<MemoryManager>();
        s_MemoryManager.store(manager, std::memory_order_release);
    }
    s_MemoryManagerCreating.clear(std::memory_order_release);
    return *manager;
}

// Until the main thread runs ThreadInitialize, the manager is inactive and the fallback allocator
// serves each label.
MemoryManager::MemoryManager()
    : m_NumAllocators(0)
    , m_Allocators()
    , m_IsInitialized(false)
    , m_IsActive(false)
    , m_TempAllocator(nullptr)
    , m_InitialFallbackAllocator(ArenaNew<DynamicHeapAllocator>(kFallbackPoolBlockSize, 0, true, "ALLOC_FALLBACK"))
{
    for (BaseAllocator*& allocator : m_AllocatorMap)
        allocator = m_InitialFallbackAllocator;
}

// Called by ThreadInitialize on the main thread, once. The allocators are placed first, then the
// label map is filled, then the direct heap table derived from it, and the manager is switched to
// active last. The temp allocator stays out of m_Allocators, which is why lookups, totals and
// maintenance handle it separately.
void MemoryManager::InitializeDefaultAllocators()
{
    m_TempAllocator = ArenaNew<TLSAllocator>("ALLOC_TEMP_THREAD");
    NorvaDefaultAllocator* defaultAllocator = ArenaNew<NorvaDefaultAllocator>("ALLOC_DEFAULT");
    BaseAllocator* newDeleteAllocator = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    NorvaDefaultAllocator* gameObjectAllocator = ArenaNew<NorvaDefaultAllocator>("ALLOC_GAMEOBJECT");
    NorvaDefaultAllocator* gfxAllocator = ArenaNew<NorvaDefaultAllocator>("ALLOC_GFX");
    NorvaDefaultAllocator* profilerAllocator = ArenaNew<NorvaDefaultAllocator>("ALLOC_PROFILER");

    // This order is also the order in which GetAllocatorContainingPtr asks the allocators about a
    // pointer.
    m_Allocators[m_NumAllocators++] = defaultAllocator;
    m_Allocators[m_NumAllocators++] = newDeleteAllocator;
    m_Allocators[m_NumAllocators++] = gameObjectAllocator;
    m_Allocators[m_NumAllocators++] = gfxAllocator;
    m_Allocators[m_NumAllocators++] = profilerAllocator;

    // Default is set for the whole map first, so the lines below name just the exceptions. They
    // must stay after this loop or it would overwrite them.
    for (BaseAllocator*& allocator : m_AllocatorMap)
        allocator = defaultAllocator;
    m_AllocatorMap[kMemTempAlloc] = m_TempAllocator;
    // ThreadCleanup does not destroy the fallback allocator, so blocks of this label keep their
    // owner through shutdown.
    m_AllocatorMap[kMemStaticString] = m_InitialFallbackAllocator;
    m_AllocatorMap[kMemNewDelete] = newDeleteAllocator;
    m_AllocatorMap[kMemBaseObject] = gameObjectAllocator;
    for (MemLabelId label :
         {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture})
        m_AllocatorMap[label] = gfxAllocator;
    for (MemLabelId label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_AllocatorMap[label] = profilerAllocator;
    // Gives the labels served by one of the four NorvaDefaultAllocator heaps a direct entry.
    // Labels such as TempAlloc, StaticString and NewDelete keep a null entry, and that makes the
    // labelled paths go through the manager for them.
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        BaseAllocator* allocator = m_AllocatorMap[label];
        for (NorvaDefaultAllocator* heap : {defaultAllocator, gameObjectAllocator, gfxAllocator, profilerAllocator})
            if (allocator == heap)
                LabelledAllocation::g_HeapOfLabel[label] = heap;
    }

    // ThreadCleanup leaves this flag set, so set-up cannot run twice. The arena has room for just
    // one set of allocators.
    m_IsInitialized = true;
    m_IsActive = true;
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label) const
{
    // One unsigned comparison covers negative labels too. Callers must handle the null: allocation
    // treats it as a failure, and freeing falls back to a search by address.
    if (static_cast<unsigned>(label) >= static_cast<unsigned>(kMemLabelCount))
        return nullptr;
    return m_AllocatorMap[label];
}

// Filled while the manager is active: the labelled paths read it without the manager.
constinit NorvaDefaultAllocator* LabelledAllocation::g_HeapOfLabel[kMemLabelCount] = {};

// The labelled paths past their common case (internal/LabelledAllocation.h).
void* LabelledAllocation::AllocateOther(size_t size, size_t align, MemLabelId label, int options, const char* file, int line)
{
    MemoryManager& manager = GetMemoryManager();
    // Three cases are left to AllocateRouted: an inactive manager, the temp label and a label out
    // of range. The range test also protects the two table lookups below.
    if (manager.m_IsActive && label != kMemTempAlloc && static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelCount))
        [[likely]]
    {
        NorvaDefaultAllocator* heap = g_HeapOfLabel[label];
        void* ptr = heap ? heap->AllocateFull(size, MemoryManager::RoundAlignment(align))
                         : manager.m_AllocatorMap[label]->Allocate(size, MemoryManager::RoundAlignment(align));
        if (ptr != nullptr) [[likely]]
        {
            AllocationTraceRecorder::RecordAllocate(ptr, size);
            return ptr;
        }
        return manager.AllocationFailed(size, align, label, options, file, line);
    }
    void* ptr = manager.AllocateRouted(size, align, label, options, file, line);
    // AllocateRouted changes its own copy of the label, so a temp request that ended up in Default
    // is still left out of the trace here.
    if (label != kMemTempAlloc)
        AllocationTraceRecorder::RecordAllocate(ptr, size);
    return ptr;
}

// The label must have an entry in g_HeapOfLabel. A block that heap does not recognise was
// allocated elsewhere, and its owner is then found by address.
void LabelledAllocation::FreeInHeap(void* ptr, MemLabelId label)
{
    if (!g_HeapOfLabel[label]->TryDeallocateFull(ptr))
        GetMemoryManager().DeallocateByAddress(ptr);
}

void LabelledAllocation::FreeOther(void* ptr, MemLabelId label) { GetMemoryManager().Deallocate(ptr, label); }

// The caller gets null in either case; the option decides just whether the report is written.
void* MemoryManager::AllocationFailed(size_t size, size_t align, MemLabelId label, int options, const char* file, int line)
{
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryError(size, RoundAlignment(align), label, line, file);
    return nullptr;
}

void* MemoryManager::Allocate(size_t size, size_t align, MemLabelId label, int options, const char* file, int line)
{
    return LabelledAllocation::Allocate(size, align, label, options, file, line);
}

void* MemoryManager::AllocateRouted(size_t size, size_t align, MemLabelId label, int options, const char* file, int line)
{
    align = RoundAlignment(align);
    // Runs at most twice: the second pass happens when a temp request has been turned into a
    // Default one.
    for (;;)
    {
        // An inactive manager returns the fallback allocator's result directly, so a null from it
        // produces no report.
        if (!m_IsActive)
            return m_InitialFallbackAllocator->Allocate(size, align);

        if (label == kMemTempAlloc)
        {
            // A thread without a temp allocator, or a full overflow, falls back to Default.
            if (void* ptr = m_TempAllocator->Allocate(size, align))
                return ptr;
            // From here on the request counts as Default, so a later failure is reported under
            // that label and not under TempAlloc.
            label = kMemDefault;
            continue;
        }

        BaseAllocator* allocator = GetAllocator(label);
        if (void* ptr = allocator ? allocator->Allocate(size, align) : nullptr)
            return ptr;
        return AllocationFailed(size, align, label, options, file, line);
    }
}

void MemoryManager::Deallocate(void* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    // Recorded before the block is released. Afterwards another thread could receive the same
    // address, and its allocation might enter the trace ahead of this free.
    AllocationTraceRecorder::RecordFree(ptr);
    if (!m_IsActive)
    {
        DeallocateByAddress(ptr);
        return;
    }
    // A block the temp allocator does not accept may be one that AllocateRouted took from Default,
    // so that heap is tried next.
    if (label == kMemTempAlloc)
    {
        if (m_TempAllocator->TryDeallocate(ptr))
            return;
        label = kMemDefault;
    }
    // The owner's check and the block's header are two independent cache
    // misses; start the header's now. (A prefetch never faults.)
    __builtin_prefetch(static_cast<char*>(ptr) - 2 * sizeof(void*));
    BaseAllocator* allocator = GetAllocator(label);
    // A label that differs from the one used to allocate is tolerated: the refused block goes to
    // the slower search by address.
    if (allocator == nullptr || !allocator->TryDeallocate(ptr))
        DeallocateByAddress(ptr);
}

void MemoryManager::DeallocateByAddress(void* ptr)
{
    if (ptr == nullptr)
        return;
    AllocationTraceRecorder::RecordFree(ptr);
    // While active, a block that no allocator claims is taken to come from the system heap. While
    // inactive it is left alone, because the heap that held it may already have been destroyed and
    // std::free must not see such a pointer.
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
        owner->Deallocate(ptr);
    else if (m_IsActive)
        std::free(ptr);
}

// Asks each allocator in turn, so the cost grows with their number, and the labelled paths try the
// expected heap first. The fallback and temp allocators are not in m_Allocators and are asked
// separately. Null means that none of them claims the pointer.
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr)
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsAssigned() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_InitialFallbackAllocator->Contains(ptr))
        return m_InitialFallbackAllocator;
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(ptr))
        return m_TempAllocator;
    return nullptr;
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t align, MemLabelId label, int options, const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, align, label, options, file, line);

    align = RoundAlignment(align);
    // As in AllocateRouted, a temp request may take a second pass as a Default one.
    for (;;)
    {
        if (!m_IsActive)
        {
            AllocationTraceRecorder::RecordFree(ptr);
            void* moved = m_InitialFallbackAllocator->Reallocate(ptr, size, align);
            AllocationTraceRecorder::RecordAllocate(moved, size);
            return moved;
        }

        if (label == kMemTempAlloc)
        {
            if (void* moved = m_TempAllocator->Reallocate(ptr, size, align))
                return moved;
            // The block still lies in temp memory, so on the next pass Default will normally not
            // contain it. The code then falls through to the allocate, copy and free steps at the
            // end.
            label = kMemDefault;
            continue;
        }

        BaseAllocator* allocator = GetAllocator(label);
        if (allocator != nullptr && allocator->Contains(ptr))
        {
            AllocationTraceRecorder::RecordFree(ptr);
            void* moved = allocator->Reallocate(ptr, size, align);
            AllocationTraceRecorder::RecordAllocate(moved, size);
            if (moved == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
                OutOfMemoryError(size, align, label, line, file);
            return moved;
        }

        // The block belongs to another allocator: move it into this label's.
        void* moved = Allocate(size, align, label, options, file, line);
        // The old block has not been touched yet, so the caller keeps it when the new one cannot
        // be had.
        if (moved == nullptr)
            return nullptr;
        BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
        size_t oldSize;
        if (owner == nullptr)
            oldSize = malloc_usable_size(ptr); // a system block: the unowned free path releases it too
        else if (IphoneNewLabelAllocator* system = dynamic_cast<IphoneNewLabelAllocator*>(owner))
            oldSize = system->GetSystemBlockSize(ptr); // keeps no header of its own
        else
            oldSize = owner->GetPtrSize(ptr);
        // Copies no more than either block holds: going from 100 to 40 bytes copies 40, and so
        // does going from 40 to 100. The old block may be released only after this.
        std::memcpy(moved, ptr, std::min(oldSize, size));
        DeallocateByAddress(ptr);
        return moved;
    }
}

void MemoryManager::ThreadInitialize(size_t tempSize)
{
    size_t defaultSize = kDefaultThreadTempAllocatorSize;
    // The first call on the main thread builds the allocators. Other threads should therefore call
    // in after it, or they leave below without a temp allocator of their own.
    if (CurrentThreadIsMainThread() && !m_IsInitialized)
    {
        InitializeDefaultAllocators();
        defaultSize = kMainThreadTempAllocatorSize;
    }
    if (tempSize == 0)
        tempSize = defaultSize;
    // No temp allocator exists before the main thread's set-up or after its
    // clean-up; such a thread's temp requests are served from Default.
    if (m_TempAllocator == nullptr)
        return;
    // The StackAllocator object itself is charged to the Manager label. Without memory for it the
    // thread goes on, and its temp requests are served from Default.
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    StackAllocator* stack = new (memory) StackAllocator(tempSize, "ALLOC_TEMP_THREAD");
    m_TempAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    // Each thread gives up its own state here. The main thread continues past the check below and
    // shuts the allocators down, so other threads must have finished with them by then.
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (m_TempAllocator != nullptr)
        m_TempAllocator->ThreadCleanup();

    if (!CurrentThreadIsMainThread())
        return;
    // The routes to the heaps are closed before the heaps are destroyed: with the flag off and the
    // table empty, a request made during the teardown goes to the fallback allocator instead of a
    // dying heap.
    m_TempAllocator = nullptr;
    m_IsActive = false;
    for (NorvaDefaultAllocator*& heap : LabelledAllocation::g_HeapOfLabel)
        heap = nullptr;
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        // The objects live in the arena, so the destructor is called directly and no memory is
        // returned. Reverse order destroys the default heap last.
        m_Allocators[i]->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    // With the count at zero, the loops over m_Allocators do nothing from now on, and late calls
    // for totals or maintenance remain valid.
    m_NumAllocators = 0;
    for (BaseAllocator*& allocator : m_AllocatorMap)
        allocator = m_InitialFallbackAllocator;
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::SetTempAllocatorSize(size_t size)
{
    // Before set-up and after shutdown there is no temp allocator to resize, so the call has no
    // effect then.
    if (m_TempAllocator == nullptr)
        return;
    if (StackAllocator* stack = m_TempAllocator->GetCurrentAllocator())
        stack->SetBlockSize(size);
}

// Sums the temp allocator and the entries of m_Allocators. The fallback allocator belongs to
// neither, so its blocks are missing from this total and from the reserved one.
size_t MemoryManager::GetTotalAllocatedMemory()
{
    size_t total = m_TempAllocator ? m_TempAllocator->GetAllocatedMemorySize() : 0;
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetAllocatedMemorySize();
    return total;
}

size_t MemoryManager::GetTotalReservedMemory()
{
    size_t total = m_TempAllocator ? m_TempAllocator->GetReservedMemorySize() : 0;
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetReservedMemorySize();
    return total;
}

size_t MemoryManager::GetTotalUnusedReservedMemory() { return GetTotalReservedMemory() - GetTotalAllocatedMemory(); }

// A template because two text types use it: std::string for ordinary callers, and LabelledText for
// the out-of-memory report. The type needs nothing beyond append(const char*).
template<class Text>
void MemoryManager::AppendMemoryOverviewTo(Text& out)
{
    out.append("Memory overview\n\n");
    char line[kOutOfMemoryLineBuffer];
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator == nullptr)
            continue;
        snprintf(line, sizeof(line), "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                 allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                 allocator->GetReservedMemorySize());
        out.append(line);
    }
}

void MemoryManager::AppendMemoryOverview(std::string& out) { AppendMemoryOverviewTo(out); }

// Builds the report, then sends it to the console and the log. The line buffer here and the one in
// AppendMemoryOverviewTo are on the stack together, which takes 2 x 10240 = 20480 bytes, so a
// thread that may report needs that much to spare.
void OutOfMemoryError(size_t size, size_t align, MemLabelId label, int line, const char* file)
{
    // Reserving the space up front means the appends below seldom have to grow the text while
    // memory is short.
    LabelledText text(kMemTempAlloc, kOutOfMemoryReportReserve);
    char buffer[kOutOfMemoryLineBuffer];
    text.append("Could not allocate memory: System out of memory!\n");
    snprintf(buffer, sizeof(buffer), "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
             static_cast<int>(align), GetMemLabelName(label));
    text.append(buffer);
    snprintf(buffer, sizeof(buffer), "Allocation happend at: Line:%d in %s\n", line, file ? file : "");
    text.append(buffer);
    GetMemoryManager().AppendMemoryOverviewTo(text);

    // The text contains file paths and allocator names, so it is passed as an argument; a percent
    // sign in it would otherwise be read as a format.
    PrintConsole("%s", text.c_str());
    LogFailedCheck(text.c_str(), kAllocationFailedLine);
}

void* ReallocWithLabel(void* ptr, size_t size, size_t align, MemLabelId label, int options, const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, align, label, options, file, line);
}

void ThreadInitializeMemory(size_t tempSize) { GetMemoryManager().ThreadInitialize(tempSize); }

void ThreadCleanupMemory() { GetMemoryManager().ThreadCleanup(); }

// Allocation tracking: memory the engine obtains outside its allocators.
namespace
{
// Puts the map's nodes under the MemoryProfiler label, which keeps the tracking's own cost apart
// from the memory it tracks.
template<class T>
struct TrackingNodeAllocator
{
    typedef T value_type;
    TrackingNodeAllocator() = default;
    // std::map rebinds the allocator from its pair type to its internal node type, and needs this
    // conversion to do so.
    template<class U>
    TrackingNodeAllocator(const TrackingNodeAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        void* ptr = MallocWithLabel(count * sizeof(T), alignof(T), kMemMemoryProfiler, kAllocateOptionNone, __FILE__, __LINE__);
        // Standard containers do not test for null, so a failed allocation has to leave as an
        // exception.
        if (ptr == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(ptr);
    }
    void deallocate(T* ptr, size_t) { FreeWithLabel(ptr, kMemMemoryProfiler); }
    template<class U>
    bool operator==(const TrackingNodeAllocator<U>&) const
    {
        // The allocator has no state, so one instance may free what another allocated.
        return true;
    }
    template<class U>
    bool operator!=(const TrackingNodeAllocator<U>&) const
    {
        return false;
    }
};

struct TrackedAllocation
{
    size_t size;
    const void* realPtr;
    const char* file;
    int line;
};

typedef std::map<const void*, TrackedAllocation, std::less<const void*>,
                 TrackingNodeAllocator<std::pair<const void* const, TrackedAllocation>>>
    TrackedAllocationMap;

// Created by the first RegisterAllocation and kept from then on. The mutex below must be held to
// read or change it.
TrackedAllocationMap* s_TrackedAllocations = nullptr;
Mutex s_TrackedAllocationsMutex;
}

void RegisterAllocation(const void* ptr, size_t size, const void* realPtr, const char* file, int line)
{
    Mutex::AutoLock lock(s_TrackedAllocationsMutex);
    if (s_TrackedAllocations == nullptr)
    {
        void* memory = NewWithLabel(sizeof(TrackedAllocationMap), kMemNewDelete, true, 16, "Overloaded New", __LINE__);
        s_TrackedAllocations = new (memory) TrackedAllocationMap();
    }
    auto found = s_TrackedAllocations->find(ptr);
    // A second registration of the same address is logged and dropped, so the first entry stays.
    // The mutex is still held while the error is written.
    if (found != s_TrackedAllocations->end())
    {
        const TrackedAllocation& old = found->second;
        LogError(FormatString("allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?", ptr,
                              old.file, old.line, static_cast<int>(old.size), file, line, static_cast<int>(size)),
                 kAllocationRegisteredTwiceLine);
        return;
    }
    // Without a separate realPtr, the entry records the registered address in its place.
    s_TrackedAllocations->emplace(ptr, TrackedAllocation{size, realPtr ? realPtr : ptr, file, line});
}

void UnregisterAllocation(const void* ptr)
{
    if (ptr == nullptr)
        return;
    Mutex::AutoLock lock(s_TrackedAllocationsMutex);
    // Erasing by key does nothing for an address that was not registered, so unmatched calls are
    // harmless, as are calls made before the map exists.
    if (s_TrackedAllocations != nullptr)
        s_TrackedAllocations->erase(ptr);
}
