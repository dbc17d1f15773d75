// Thread-local forwarding to per-thread stack allocators.
#include "Runtime/Core/Memory/TLSAllocator.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"

namespace
{
// Lines the log reports of this file carry; logs and tests rely on them.
constexpr int kSecondInstanceLine = 18;

// Constant-initialised: valid on every thread before any static set-up runs.
// The engine links statically, so the slot can use the fast initial-exec model.
__attribute__((tls_model("initial-exec"))) thread_local StackAllocator* t_StackAllocator = nullptr;
// Counts live instances: the destructor lowers it, so an instance made after the last one is gone
// is not reported.
int s_NumberOfInstances = 0;
}

TLSAllocator::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    if (s_NumberOfInstances != 0)
        LogError("Only one instance of the TLS allocator is allowed because of TLS implementation", kSecondInstanceLine);
    ++s_NumberOfInstances;
    for (auto& slot : m_ThreadTempAllocators)
        slot.store(nullptr, std::memory_order_relaxed);
}

TLSAllocator::~TLSAllocator() { --s_NumberOfInstances; }

StackAllocator* TLSAllocator::GetCurrentAllocator() const { return t_StackAllocator; }

// Checked before a pointer reaches the stack allocator, which hands whatever it does not recognise
// to the overflow allocator without asking. On an empty stack a null pointer equals the null last
// allocation and so counts as owned.
bool TLSAllocator::OwnsTempMemory(StackAllocator* stack, const void* ptr) const
{
    if (ptr == stack->GetLastAllocation())
        return true;
    if (!stack->IsEmpty() && stack->InBlock(ptr))
        return true;
    return GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(ptr);
}

void* TLSAllocator::Allocate(size_t size, size_t align)
{
    StackAllocator* stack = t_StackAllocator;
    return stack ? stack->Allocate(size, align) : nullptr;
}

void* TLSAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    StackAllocator* stack = t_StackAllocator;
    if (stack == nullptr || !OwnsTempMemory(stack, ptr))
        return nullptr;
    return stack->Reallocate(ptr, size, align);
}

bool TLSAllocator::TryDeallocate(void* ptr)
{
    StackAllocator* stack = t_StackAllocator;
    if (stack == nullptr || !OwnsTempMemory(stack, ptr))
        return false;
    stack->Deallocate(ptr);
    return true;
}

// The result is dropped: a pointer that is not this thread's temp memory is left untouched,
// without a report.
void TLSAllocator::Deallocate(void* ptr) { TryDeallocate(ptr); }

// The answer holds for the calling thread only; a live pointer into another thread's stack block
// is not found through this thread's stack.
bool TLSAllocator::Contains(const void* ptr)
{
    StackAllocator* stack = t_StackAllocator;
    return stack != nullptr && stack->Contains(ptr);
}

bool TLSAllocator::IsAssigned() const { return t_StackAllocator != nullptr; }

bool TLSAllocator::CheckIntegrity() { return true; }

// Does not check ownership first: a pointer outside the stack block is passed on to the overflow
// allocator. Without a stack the size is 0.
size_t TLSAllocator::GetPtrSize(const void* ptr) const
{
    StackAllocator* stack = t_StackAllocator;
    return stack ? stack->GetPtrSize(ptr) : 0;
}

// The acquire load pairs with the exchange in ThreadInitialize, so a stack found in a slot is seen
// fully built. Requests that overflowed are missing from the sum, since a stack registers only
// what lies in its own block.
size_t TLSAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    for (const auto& slot : m_ThreadTempAllocators)
        if (StackAllocator* stack = slot.load(std::memory_order_acquire))
            total += stack->GetAllocatedMemorySize();
    return total;
}

size_t TLSAllocator::GetAllocatorSizeTotalUsed() const
{
    size_t total = 0;
    for (const auto& slot : m_ThreadTempAllocators)
        if (StackAllocator* stack = slot.load(std::memory_order_acquire))
            total += stack->GetAllocatorSizeTotalUsed();
    return total;
}

size_t TLSAllocator::GetReservedMemorySize() const
{
    size_t total = 0;
    for (const auto& slot : m_ThreadTempAllocators)
        if (StackAllocator* stack = slot.load(std::memory_order_acquire))
            total += stack->GetReservedMemorySize();
    return total;
}

// The cast is unchecked, so the argument must really be a StackAllocator. This object takes
// ownership: ThreadCleanup destroys it and frees it with kMemManager, so it must have been
// allocated with that label. A second call without a cleanup replaces the pointer but leaves the
// earlier stack alive and in its slot.
void TLSAllocator::ThreadInitialize(BaseAllocator* allocator)
{
    StackAllocator* stack = static_cast<StackAllocator*>(allocator);
    t_StackAllocator = stack;
    // Threads start and end concurrently: a slot is claimed atomically. Past
    // 128 threads the allocator still works; only the statistics miss it.
    for (auto& slot : m_ThreadTempAllocators)
    {
        // Set anew for each slot, because a failed exchange writes the value it found here.
        // Carried over, it could match and replace another thread's stack.
        StackAllocator* empty = nullptr;
        if (slot.compare_exchange_strong(empty, stack, std::memory_order_acq_rel))
            break;
    }
}

void TLSAllocator::ThreadCleanup()
{
    StackAllocator* stack = t_StackAllocator;
    if (stack == nullptr)
        return;
    // Cleared before the teardown, so that a temp request from this thread during it gets null and
    // not the dying stack.
    t_StackAllocator = nullptr;
    for (auto& slot : m_ThreadTempAllocators)
    {
        // A thread that found no free slot matches none here, and the loop simply ends.
        StackAllocator* expected = stack;
        if (slot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
            break;
    }
    // The destructor is called by hand because the object's memory goes back through its label,
    // not through delete. It returns the arena block first, while m_Block can still be read.
    // Overflow allocations still live are not released.
    stack->~StackAllocator();
    FreeWithLabel(stack, kMemManager);
}

void TLSAllocator::FrameMaintenance(bool) {}
