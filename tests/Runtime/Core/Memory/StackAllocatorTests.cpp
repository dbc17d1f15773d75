// The stack arena on its own: release order, overflow, in-place growth, alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"

namespace
{
// Request sizes in these tests are picked against this: 3000 + 2000 passes 4096 and overflows,
// while 100 + 1000 still fits.
const size_t kBlock = 4096;

// This allocator belongs to the global memory manager, not to the stack under test, so its counts
// are compared with a value read beforehand.
BaseAllocator* Overflow() { return GetMemoryManager().GetAllocator(kMemTempOverflow); }
}

TEST(StackAllocator, FreeingBThenCReclaimsBothAndLeavesA)
{
    StackAllocator stack(kBlock, "TEST_STACK");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    // b is not the last allocation, so it is only marked as freed: the count drops to 2, but c
    // stays last and the space is not reclaimed yet.
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetLastAllocation(), c);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2u);
    // Freeing c steps back over the already freed b as well, which makes a the last allocation
    // again.
    stack.Deallocate(c);
    EXPECT_EQ(stack.GetLastAllocation(), a);
    // The top falls back to the end of a's 100 bytes, without rounding up to the alignment of 16.
    EXPECT_EQ(stack.GetTop(), static_cast<char*>(a) + 100);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 0u);
    // The peak is 3 * 100 payload bytes. It survives the releases and leaves the headers out, as
    // they are counted as bookkeeping.
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 300u);
}

TEST(StackAllocator, TheTopStaysUntilEverythingAboveIsFreed)
{
    StackAllocator stack(kBlock, "TEST_STACK");
    void* a = stack.Allocate(64, 16);
    void* b = stack.Allocate(64, 16);
    char* top = stack.GetTop();
    stack.Deallocate(a);
    EXPECT_EQ(stack.GetTop(), top);
    // The size counter drops at once, even though the freed bytes cannot be reused while b sits
    // above them.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 64u);
    EXPECT_TRUE(stack.Contains(a)); // still inside the non-empty block
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Allocate(64, 16), a); // the block is reused from the start
    stack.Deallocate(a);
}

TEST(StackAllocator, RequestsBeyondTheBlockGoToTempOverflowAndAreFreedThere)
{
    StackAllocator stack(kBlock, "TEST_STACK");
    void* inside = stack.Allocate(3000, 16);
    const size_t overflowCount = Overflow()->GetNumberOfAllocations();
    // With 3000 bytes taken, 2000 more would need over 5000 of the 4096, so the request is passed
    // on to the overflow allocator.
    void* outside = stack.Allocate(2000, 16);
    ASSERT_NE(outside, nullptr);
    EXPECT_FALSE(stack.InBlock(outside));
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), overflowCount + 1);
    EXPECT_TRUE(Overflow()->Contains(outside));
    EXPECT_TRUE(stack.Contains(outside));
    EXPECT_EQ(stack.GetPtrSize(outside), 2000u);
    EXPECT_EQ(stack.GetLastAllocation(), inside); // the stack did not move

    // A block that began in overflow is also resized there. The stack still has to accept the
    // pointer and pass the call on.
    outside = stack.Reallocate(outside, 2500, 16);
    EXPECT_FALSE(stack.InBlock(outside));
    EXPECT_EQ(stack.GetPtrSize(outside), 2500u);
    stack.Deallocate(outside);
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), overflowCount);
    stack.Deallocate(inside);
}

TEST(StackAllocator, GrowingTheLastAllocationWithinTheBlockKeepsThePointer)
{
    StackAllocator stack(kBlock, "TEST_STACK");
    void* a = stack.Allocate(100, 16);
    auto* b = static_cast<unsigned char*>(stack.Allocate(100, 16));
    std::memset(b, 0x21, 100);
    EXPECT_EQ(stack.Reallocate(b, 1000, 16), b);
    EXPECT_EQ(stack.GetPtrSize(b), 1000u);
    // The two live payloads are a's 100 bytes and b's 1000. Growing adds the difference of 900
    // instead of counting b twice.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 1100u);
    EXPECT_EQ(stack.GetTop(), reinterpret_cast<char*>(b) + 1000);

    // A non-last allocation may shrink in place but must move to grow.
    EXPECT_EQ(stack.Reallocate(a, 50, 16), a);
    std::memset(a, 0x13, 50);
    // b lies directly above a, so the 200 bytes go on top of b, the old contents are copied and
    // a's old place is freed.
    auto* moved = static_cast<unsigned char*>(stack.Reallocate(a, 200, 16));
    EXPECT_NE(moved, a);
    EXPECT_EQ(moved[49], 0x13);
    EXPECT_EQ(stack.GetLastAllocation(), moved);
    EXPECT_EQ(b[99], 0x21);

    stack.Deallocate(moved);
    // a's old place was already freed by the move, so releasing b reclaims both and empties the
    // stack.
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, AlignedAllocationsKeepTheirHeaderInTheGap)
{
    StackAllocator stack(kBlock, "TEST_STACK");
    void* first = stack.Allocate(8, 16);
    char* top = stack.GetTop();
    auto* ptr = static_cast<char*>(stack.Allocate(24, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 64, 0u);
    EXPECT_GE(ptr - StackAllocator::kHeaderSize, top);
    EXPECT_LT(ptr - top, 128); // at most the alignment gap plus the 64-byte header space
    // The header sits directly in front of the pointer, after the alignment padding, so it can be
    // found from the pointer alone.
    auto* header = reinterpret_cast<StackAllocator::Header*>(ptr - StackAllocator::kHeaderSize);
    EXPECT_EQ(header->prev, first);
    // The size is kept one bit up and the lowest bit is the freed flag: 24 bytes in use are stored
    // as 48.
    EXPECT_EQ(header->sizeAndFreed, 24u << 1);
    stack.Deallocate(ptr);
    stack.Deallocate(first);
}

TEST(StackAllocator, TheBlockIsResizedOnlyWhileEmpty)
{
    StackAllocator stack(kBlock, "TEST_STACK");
    EXPECT_EQ(stack.GetReservedMemorySize(), kBlock);
    void* ptr = stack.Allocate(16, 16);
    // Replacing the block while ptr is live would leave that pointer dangling, so the call is
    // refused and the size stays as it was.
    EXPECT_FALSE(stack.SetBlockSize(2 * kBlock));
    stack.Deallocate(ptr);
    EXPECT_TRUE(stack.SetBlockSize(2 * kBlock));
    EXPECT_EQ(stack.GetBlockSize(), 2 * kBlock);
    EXPECT_EQ(stack.GetReservedMemorySize(), 2 * kBlock);
    // 6000 bytes would overflow the old 4096 block but fit the 8192 one, which shows that the new
    // size is really in use.
    ptr = stack.Allocate(6000, 16);
    EXPECT_TRUE(stack.InBlock(ptr));
    stack.Deallocate(ptr);
}
