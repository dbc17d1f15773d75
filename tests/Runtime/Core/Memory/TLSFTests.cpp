// TLSF pools: size limits, block sizes, merging, in-place growth and the checker.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <vector>
#include "Runtime/Core/Memory/TLSF.h"

namespace
{
// One step of a heap walk, copied out of the callback so that tests can index and count blocks
// afterwards.
struct Block
{
    void* ptr;
    size_t size;
    bool used;
};

// Collects the pool's blocks, used and free, in the order the walker visits them. Tests rely on
// that being address order, so blocks[0] is the lowest one. The lambda captures nothing, because
// it has to convert to a plain function pointer; the vector travels through the user argument
// instead.
std::vector<Block> Walk(tlsf_pool pool)
{
    std::vector<Block> blocks;
    tlsf_walk_heap(
        pool,
        [](void* ptr, size_t size, int used, void* user) {
            static_cast<std::vector<Block>*>(user)->push_back({ptr, size, used != 0});
        },
        &blocks);
    return blocks;
}

// Builds the expected refusal text from the limits the library reports, so the tests stay right
// when the word size or the configuration changes them.
std::string LimitsMessage()
{
    char text[128];
    snprintf(text, sizeof(text), "tlsf_create: Pool size must be between %u and %u bytes.\n",
             static_cast<unsigned>(tlsf_pool_size_min()), static_cast<unsigned>(tlsf_pool_size_max()));
    return text;
}

// Gives each test a new 64 KiB pool and checks its consistency again at the end. Tests must
// therefore undo any damage they do to headers. The buffer is a member, so it outlives the check
// and the destroy call in TearDown.
class TLSFPool : public ::testing::Test
{
protected:
    static const size_t kPoolBytes = 64 * 1024;
    void SetUp() override
    {
        // Counting in uint64_t gives 65536 / 8 = 8192 elements and an 8-byte aligned start for the
        // pool.
        memory.resize(kPoolBytes / sizeof(uint64_t));
        pool = tlsf_create(memory.data(), kPoolBytes);
        ASSERT_NE(pool, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(tlsf_check(pool), 0);
        tlsf_destroy(pool);
    }
    std::vector<uint64_t> memory;
    tlsf_pool pool = nullptr;
};
}

TEST(TLSF, SmallestPoolIsAcceptedAndOneGranuleLessIsRefusedWithTheLimits)
{
    const size_t granule = sizeof(void*);
    // The extra element makes up for the division rounding down when the minimum is not a multiple
    // of 8.
    std::vector<uint64_t> memory(tlsf_pool_size_min() / sizeof(uint64_t) + 1);

    testing::internal::CaptureStdout();
    tlsf_pool pool = tlsf_create(memory.data(), tlsf_pool_size_min());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The control structure is placed at the start of the given memory, so the pool handle is that
    // same address.
    ASSERT_EQ(pool, memory.data());
    // The whole pool is one free block of the smallest payload.
    std::vector<Block> blocks = Walk(pool);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(blocks[0].size, tlsf_block_size_min());
    EXPECT_EQ(tlsf_check(pool), 0);

    testing::internal::CaptureStdout();
    // The memory has just held a valid pool, so only the size can be the reason for this refusal.
    EXPECT_EQ(tlsf_create(memory.data(), tlsf_pool_size_min() - granule), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), LimitsMessage());
}

TEST(TLSF, LimitsFollowTheControlStructureAndOverhead)
{
    // A pool pays for its control structure and a fixed overhead on top of the payload, so each
    // pool limit is the matching block limit plus those two.
    EXPECT_EQ(tlsf_pool_size_min(), tlsf_block_size_min() + tlsf_pool_overhead() + tlsf_control_size());
    EXPECT_EQ(tlsf_pool_size_max(), tlsf_block_size_max() + tlsf_pool_overhead() + tlsf_control_size());
    EXPECT_EQ(tlsf_block_size_max(), size_t(1) << 30);
    // Smallest payload: the free-list links and the next block's back pointer.
    EXPECT_EQ(tlsf_block_size_min(), 3 * sizeof(void*));
}

TEST(TLSF, LargestPoolHoldsOneBlockOfTheLargestSize)
{
    // Address space only: pages are touched at the two ends.
    const size_t bytes = tlsf_pool_size_max();
    // The mapping is a page longer than the largest pool, which covers the attempt that is one
    // pointer too big. MAP_NORESERVE avoids setting aside swap space for more than a gigabyte that
    // is hardly touched.
    void* memory = mmap(nullptr, bytes + 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);

    testing::internal::CaptureStdout();
    EXPECT_EQ(tlsf_create(memory, bytes + sizeof(void*)), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), LimitsMessage());

    tlsf_pool pool = tlsf_create(memory, bytes);
    ASSERT_NE(pool, nullptr);
    std::vector<Block> blocks = Walk(pool);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, tlsf_block_size_max());
    EXPECT_EQ(tlsf_check(pool), 0);

    // Half of the largest size splits the single block in two, and the free below has to join the
    // halves into one again.
    void* half = tlsf_malloc(pool, size_t(1) << 29);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(tlsf_check(pool), 0);
    tlsf_free(pool, half);
    EXPECT_EQ(Walk(pool).size(), 1u);
    EXPECT_EQ(tlsf_check(pool), 0);
    munmap(memory, bytes + 4096);
}

TEST_F(TLSFPool, OneByteGetsTheSmallestBlock)
{
    void* ptr = tlsf_malloc(pool, 1);
    ASSERT_NE(ptr, nullptr);
    // A single byte is rounded up to the minimum payload, since a block must have room for the
    // free-list links once it is released.
    EXPECT_EQ(tlsf_block_size(ptr), tlsf_block_size_min());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % sizeof(void*), 0u);
    tlsf_free(pool, ptr);
}

TEST_F(TLSFPool, ZeroAndOversizedRequestsFail)
{
    EXPECT_EQ(tlsf_malloc(pool, 0), nullptr);
    EXPECT_EQ(tlsf_malloc(pool, tlsf_block_size_max()), nullptr);
    // The control structure takes part of the 64 KiB, so a payload as large as the whole pool can
    // never fit.
    EXPECT_EQ(tlsf_malloc(pool, kPoolBytes), nullptr);
    void* ptr = tlsf_malloc(pool, 100);
    ASSERT_NE(ptr, nullptr);
    std::memset(ptr, 0x5A, 100);
    // An impossible growth fails and leaves the block as it was.
    EXPECT_EQ(tlsf_realloc(pool, ptr, tlsf_block_size_max()), nullptr);
    EXPECT_EQ(tlsf_realloc(pool, ptr, kPoolBytes), nullptr);
    // Index 99 is the last of the 100 bytes written, so a cut at the end would show up here.
    EXPECT_EQ(static_cast<unsigned char*>(ptr)[99], 0x5A);
    EXPECT_GE(tlsf_block_size(ptr), 100u);
    tlsf_free(pool, ptr);
}

TEST_F(TLSFPool, FreeingNeighboursMergesThemIntoOneBlock)
{
    void* a = tlsf_malloc(pool, 256);
    void* b = tlsf_malloc(pool, 256);
    void* c = tlsf_malloc(pool, 256); // keeps the pair apart from the pool's tail
    ASSERT_TRUE(a && b && c);
    const size_t before = Walk(pool).size(); // a, b, c and the free tail

    tlsf_free(pool, a);
    // b is still in use behind a, so a has no free neighbour to join and the number of blocks
    // stays the same.
    EXPECT_EQ(Walk(pool).size(), before);
    tlsf_free(pool, b);
    std::vector<Block> blocks = Walk(pool);
    // Freeing b joins it to a, which takes one block off the count. c is in use and stops the
    // merge from running on into the free tail.
    ASSERT_EQ(blocks.size(), before - 1);
    EXPECT_EQ(blocks[0].ptr, a);
    EXPECT_FALSE(blocks[0].used);
    // The header between the two payloads becomes usable space: 256 + 8 + 256 = 520 bytes with
    // 8-byte words.
    EXPECT_EQ(blocks[0].size, 256 + sizeof(size_t) + 256);
    EXPECT_EQ(tlsf_check(pool), 0);

    tlsf_free(pool, c);
    EXPECT_EQ(Walk(pool).size(), 1u);
}

// Carving a fresh pool takes block after block from its tail, whose
// remainder moves down through the lists as it shrinks; a freed block of
// another list is still found first for its size, and everything freed
// merges back into the one block the pool started with.
TEST_F(TLSFPool, CarvingThePoolTailKeepsItSoundToTheLastByte)
{
    const std::vector<Block> fresh = Walk(pool);
    ASSERT_EQ(fresh.size(), 1u);
    std::vector<void*> carved;
    for (size_t i = 0;; ++i)
    {
        // Sizes run 24, 64, 104 up to 984 and start over after 25 requests, so the shrinking
        // remainder meets both small and large requests.
        void* ptr = tlsf_malloc(pool, 24 + (i * 40) % 1000);
        if (ptr == nullptr)
            break;
        if (!carved.empty())
        {
            // Each block is cut from the front of the remaining tail, so addresses must rise from
            // one request to the next.
            EXPECT_GT(ptr, carved.back());
        }
        carved.push_back(ptr);
        if (i % 64 == 0)
        {
            // The check goes through the whole pool, so it runs on every 64th block only.
            ASSERT_EQ(tlsf_check(pool), 0) << i;
        }
    }
    // What is left goes in the smallest blocks, until no request fits.
    while (void* ptr = tlsf_malloc(pool, 1))
        carved.push_back(ptr);
    EXPECT_EQ(tlsf_check(pool), 0);
    ASSERT_GT(carved.size(), 100u);

    void* middle = carved[carved.size() / 2];
    // Asks for the usable size, which may exceed the requested one. The pool is otherwise full, so
    // the block just freed is the only one that can serve it.
    const size_t size = tlsf_block_size(middle);
    tlsf_free(pool, middle);
    EXPECT_EQ(tlsf_malloc(pool, size), middle);
    for (void* ptr : carved)
        tlsf_free(pool, ptr);
    const std::vector<Block> after = Walk(pool);
    ASSERT_EQ(after.size(), 1u);
    // An equal payload size shows that every header taken up by splitting was won back by merging.
    EXPECT_EQ(after[0].size, fresh[0].size);
    EXPECT_EQ(tlsf_check(pool), 0);
}

TEST_F(TLSFPool, GrowingTheLastBlockStaysInPlaceWhileSpaceFollows)
{
    void* first = tlsf_malloc(pool, 64);
    void* last = tlsf_malloc(pool, 64);
    std::memset(last, 0x3C, 64);
    void* grown = tlsf_realloc(pool, last, 4096);
    // The free tail follows this block, so growing takes space from it and the address does not
    // change.
    EXPECT_EQ(grown, last);
    EXPECT_GE(tlsf_block_size(grown), 4096u);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[63], 0x3C);

    // A block boxed in by a used neighbour has to move, keeping its bytes.
    std::memset(first, 0x11, 64);
    void* moved = tlsf_realloc(pool, first, 1024);
    // The grown block right behind first leaves no room for 1024 bytes, so the data is copied to a
    // new block and the old one is freed. That is why first is not freed again below.
    EXPECT_NE(moved, first);
    EXPECT_EQ(static_cast<unsigned char*>(moved)[0], 0x11);
    EXPECT_EQ(static_cast<unsigned char*>(moved)[63], 0x11);
    tlsf_free(pool, moved);
    tlsf_free(pool, grown);
    EXPECT_EQ(Walk(pool).size(), 1u);
}

TEST_F(TLSFPool, ShrinkingSplitsOffTheTail)
{
    void* ptr = tlsf_malloc(pool, 2048);
    // This block keeps the piece split off by the shrink from merging with the free tail, so that
    // its exact size can be tested.
    void* after = tlsf_malloc(pool, 64);
    EXPECT_EQ(tlsf_realloc(pool, ptr, 512), ptr);
    EXPECT_EQ(tlsf_block_size(ptr), 512u);
    std::vector<Block> blocks = Walk(pool);
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_FALSE(blocks[1].used);
    // The remainder needs a header of its own: 2048 - 512 - 8 = 1528 bytes with 8-byte words.
    EXPECT_EQ(blocks[1].size, 2048 - 512 - sizeof(size_t));
    EXPECT_EQ(tlsf_realloc(pool, after, 0), nullptr); // size 0 frees
    tlsf_free(pool, ptr);
}

TEST_F(TLSFPool, CheckCountsInconsistencies)
{
    void* a = tlsf_malloc(pool, 128);
    void* b = tlsf_malloc(pool, 128);
    tlsf_free(pool, a);
    EXPECT_EQ(tlsf_check(pool), 0);
    // Forge b's header: claim its predecessor is in use although it is free.
    size_t* sizeWord = reinterpret_cast<size_t*>(static_cast<char*>(b) - sizeof(size_t));
    // The original word must be back before b is freed, because merging with the free block a
    // depends on this flag, and TearDown expects a clean check.
    const size_t saved = *sizeWord;
    *sizeWord &= ~size_t(2);
    // Inconsistencies lower the result below zero, while a sound pool gives exactly 0.
    EXPECT_LT(tlsf_check(pool), 0);
    *sizeWord = saved;
    tlsf_free(pool, b);
}

TEST_F(TLSFPool, DefaultWalkerPrintsEveryBlock)
{
    void* ptr = tlsf_malloc(pool, 40);
    testing::internal::CaptureStdout();
    tlsf_walk_heap(pool, nullptr, nullptr);
    std::string printed = testing::internal::GetCapturedStdout();
    char expected[128];
    // The address in brackets is the block's own start, two words before the payload, which is 16
    // bytes with 8-byte pointers.
    snprintf(expected, sizeof(expected), "\t%p used size: %x (%p)\n", ptr, static_cast<unsigned>(tlsf_block_size(ptr)),
             static_cast<void*>(static_cast<char*>(ptr) - 2 * sizeof(void*)));
    // Searching backwards from position 0 can match only at the very start, so the used block has
    // to be printed first and the free tail after it.
    EXPECT_EQ(printed.rfind(expected, 0), 0u) << printed;
    EXPECT_NE(printed.find(" free size: "), std::string::npos);
    tlsf_free(pool, ptr);
}

TEST_F(TLSFPool, RandomWorkloadKeepsThePoolSoundAndTheData)
{
    // The fixed seed repeats the same sequence of operations on each run, so a failing step can be
    // reproduced.
    std::mt19937 random(1234);
    // A block the test still owns, with the size it asked for and the byte it was filled with, so
    // that overwriting by a neighbour can be noticed later.
    struct Live
    {
        unsigned char* ptr;
        size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 4000; ++step)
    {
        // 0 allocates, 1 frees and 2 resizes. With nothing live, each of them becomes an
        // allocation.
        int action = random() % 3;
        if (action == 0 || live.empty())
        {
            size_t size = 1 + random() % 700;
            auto* ptr = static_cast<unsigned char*>(tlsf_malloc(pool, size));
            // A full pool is a normal outcome here. The step is dropped, along with its periodic
            // check.
            if (ptr == nullptr)
                continue;
            unsigned char fill = static_cast<unsigned char>(step);
            std::memset(ptr, fill, size);
            live.push_back({ptr, size, fill});
        }
        else
        {
            size_t index = random() % live.size();
            Live entry = live[index];
            for (size_t i = 0; i < entry.size; ++i)
            {
                // The contents are verified before the block is freed or resized, which catches
                // damage done by any operation since it was filled.
                ASSERT_EQ(entry.ptr[i], entry.fill);
            }
            if (action == 1)
            {
                tlsf_free(pool, entry.ptr);
                live.erase(live.begin() + index);
            }
            else
            {
                // The size is never 0, because a resize to 0 would free the block and return null,
                // which looks the same as a failure below.
                size_t size = 1 + random() % 900;
                auto* ptr = static_cast<unsigned char*>(tlsf_realloc(pool, entry.ptr, size));
                // A failed resize leaves the old block valid, so its entry stays in the list
                // unchanged.
                if (ptr == nullptr)
                    continue;
                // Only the bytes both sizes share are kept: going from 500 to 200 compares 200
                // bytes, and from 200 to 500 also 200.
                for (size_t i = 0; i < std::min(size, entry.size); ++i)
                {
                    ASSERT_EQ(ptr[i], entry.fill);
                }
                std::memset(ptr, entry.fill, size);
                live[index] = {ptr, size, entry.fill};
            }
        }
        if (step % 250 == 0)
        {
            ASSERT_EQ(tlsf_check(pool), 0) << "step " << step;
        }
    }
    for (const Live& entry : live)
        tlsf_free(pool, entry.ptr);
    // One block at the end means that nothing leaked and that all neighbours merged.
    EXPECT_EQ(Walk(pool).size(), 1u);
}
