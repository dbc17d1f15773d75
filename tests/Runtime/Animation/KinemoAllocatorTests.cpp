// Kinemo allocators: block sizes, reservations, alignment and resets.
#include <cstdint>
#include <gtest/gtest.h>
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"

using kinemo::memory::ChainedAllocator;
using kinemo::memory::InPlaceAllocator;

TEST(ChainedAllocatorTest, LargeRequestsGetABlockOfTheirOwnSize)
{
    ChainedAllocator allocator(64);
    void* small = allocator.Allocate(16, 4);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    void* large = allocator.Allocate(200, 4);
    ASSERT_NE(large, nullptr);
    // The first block still has 48 of its 64 bytes free, but the small request below does not go
    // back to it: the newest block is the one tried.
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    // The large block is full: the next small request opens another one.
    allocator.Allocate(8, 4);
    EXPECT_EQ(allocator.GetBlockCount(), 3);
}

TEST(ChainedAllocatorTest, AlignmentRoomIsNeededBeforeTheAlignedResultFits)
{
    ChainedAllocator allocator(64);
    uint8_t* first = static_cast<uint8_t*>(allocator.Allocate(1, 1));
    // Asked for with an alignment of 1, yet on a 16-byte boundary: this comes from the start of
    // the block, not from the request.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    // 63 bytes left; 48 + 16 - 1 = 63 fits, 49 + 16 - 1 does not.
    void* aligned = allocator.Allocate(48, 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 16, 0u);
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    ChainedAllocator other(64);
    other.Allocate(1, 1);
    // Needs 49 + 15 = 64 bytes with 63 left, so a second block is opened.
    other.Allocate(49, 16);
    EXPECT_EQ(other.GetBlockCount(), 2);
}

TEST(ChainedAllocatorTest, ReserveOnAnEmptyAllocatorMakesAnExactBlock)
{
    ChainedAllocator allocator(4096);
    // Reserving nothing returns null and adds no block.
    EXPECT_EQ(allocator.Reserve(0), nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 0);
    // 40 bytes: 32 with room for 4-byte alignment fit, 8 more do not.
    ASSERT_NE(allocator.Reserve(40), nullptr);
    EXPECT_NE(allocator.Allocate(32, 4), nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    // Needs 8 + 3 = 11 bytes with 8 left. A reserved block rounded up to the default 4096 would
    // have had room, so the count of 2 shows it was made at 40.
    allocator.Allocate(8, 4);
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    allocator.Reset();
    EXPECT_EQ(allocator.GetBlockCount(), 0);
    // A second reset on an empty allocator changes nothing, and it can allocate again afterwards.
    allocator.Reset();
    EXPECT_NE(allocator.Allocate(4, 4), nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 1);
}

TEST(InPlaceAllocatorTest, AnAllocationMayEndExactlyAtTheBufferEnd)
{
    // Aligned here so that no padding shifts the results and they can be compared with exact
    // addresses.
    alignas(16) uint8_t buffer[64];
    InPlaceAllocator allocator(buffer, sizeof(buffer));
    EXPECT_EQ(allocator.Allocate(60, 4), buffer);
    // Takes bytes 60 to 63. Unlike the chained allocator, no spare room for alignment is demanded,
    // or 4 + 3 = 7 bytes would not fit.
    EXPECT_EQ(allocator.Allocate(4, 4), buffer + 60);
    EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
    InPlaceAllocator other(buffer, sizeof(buffer));
    EXPECT_EQ(other.Allocate(65, 1), nullptr);
}
