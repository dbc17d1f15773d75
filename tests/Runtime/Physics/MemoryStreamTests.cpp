// The memory stream: its growth rule and reads bounded by what was written.
#include <gtest/gtest.h>
#include "Runtime/Physics/MemoryStream.h"

TEST(MemoryStream, GrowsBy4096OrTwiceTheStore)
{
    struct Case
    {
        uint32_t store;
        int capacity;
    };
    // Up to 4096 bytes the growth is 4096; one byte more switches to twice the store, so 4097
    // gives 8194.
    for (const Case& c : {Case{10, 4096}, Case{4096, 4096}, Case{4097, 8194}, Case{5000, 10000}})
    {
        MemoryStream stream(nullptr, 0);
        std::vector<uint8_t> bytes(c.store, 7);
        stream.storeBuffer(bytes.data(), c.store);
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << c.store;
        EXPECT_EQ(stream.GetWriteSize(), int(c.store));
    }
}

TEST(MemoryStream, AppendsInPlaceBelowTheCapacity)
{
    MemoryStream stream(nullptr, 16);
    stream.storeDword(1).storeDword(2).storeDword(3);
    EXPECT_EQ(stream.GetCapacity(), 16);
    stream.storeDword(4); // 12 + 4 is not below 16: grows
    EXPECT_EQ(stream.GetCapacity(), 16 + 4096);
    // All four values come back in order, so growing has to carry over the 12 bytes written before
    // it.
    for (uint32_t expected : {1u, 2u, 3u, 4u})
        EXPECT_EQ(stream.readDword(), expected);
}

TEST(MemoryStream, ReadsPastTheWrittenBytesFail)
{
    MemoryStream stream(nullptr, 64);
    stream.storeByte(1).storeWord(0x0302);
    EXPECT_EQ(stream.readByte(), 1);
    // Three bytes are written, two are left: a dword cannot be read, nothing moves.
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.GetReadPosition(), 1);
    uint8_t buffer[4] = {9, 9, 9, 9};
    // A refused buffer read leaves the destination alone, which the 9s would show.
    EXPECT_FALSE(stream.readBuffer(buffer, 4));
    EXPECT_EQ(buffer[0], 9);
    // The read position is still 1, so the word takes the last two bytes and the next read finds
    // nothing and gives 0.
    EXPECT_EQ(stream.readWord(), 0x0302);
    EXPECT_EQ(stream.readByte(), 0);
}

TEST(MemoryStream, CallerMemoryIsReadAndNeverWritten)
{
    uint8_t memory[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    MemoryStream stream(memory, 8);
    EXPECT_FALSE(stream.OwnsBuffer());
    EXPECT_EQ(stream.readDword(), 1u);
    stream.storeDword(3);
    EXPECT_TRUE(stream.OwnsBuffer());
    EXPECT_EQ(memory[0], 1);
    // The read position survives the switch to an owned buffer: 2 comes from the copied bytes, 3
    // from the dword appended after them.
    EXPECT_EQ(stream.readDword(), 2u);
    EXPECT_EQ(stream.readDword(), 3u);
}
