// The offset blob writer: structure placement, offset widths and byte order,
// the null pointer's cursor step, and sharing of identical targets.
#include <cstring>
#include <gtest/gtest.h>
#include "Runtime/Serialization/OffsetBlobWriter.h"

namespace
{
// Copies the four bytes out with memcpy, so the field may sit at an address that isn't aligned.
// The result is in the host's byte order; a swapped offset therefore has to be compared byte by
// byte instead.
uint32_t Load32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(OffsetBlobWriterTest, PushDataAlignsAndZeroFills)
{
    std::vector<uint8_t> blob(20, 0xAB);
    OffsetBlobWriter writer(blob, 0, 9);
    // The start is the old size rounded up to the alignment: 20 becomes 32, and 12 more bytes end
    // the blob at 44. The 0xAB fill tells existing bytes, which stay, from padding and structure,
    // which must be zero.
    writer.PushData(12, nullptr, 16);
    EXPECT_EQ(blob.size(), 44u);
    EXPECT_EQ(writer.GetTopContext().start, 32u);
    EXPECT_EQ(writer.GetTopContext().written, 0u);
    for (size_t i = 20; i < 44; ++i)
        EXPECT_EQ(blob[i], 0) << i;
    EXPECT_EQ(blob[19], 0xAB);
}

TEST(OffsetBlobWriterTest, TargetPlatformChoosesOffsetWidth)
{
    std::vector<uint8_t> blob;
    for (int platform : {19, 22, 24, 25})
        EXPECT_TRUE(OffsetBlobWriter(blob, 0, platform).Uses64BitOffsets()) << platform;
    for (int platform : {-2, 9, 20, 23})
        EXPECT_FALSE(OffsetBlobWriter(blob, 0, platform).Uses64BitOffsets()) << platform;
    EXPECT_TRUE(OffsetBlobWriter(blob, 0, -2).HasNoTarget());
    EXPECT_FALSE(OffsetBlobWriter(blob, 0, 9).HasNoTarget());
    EXPECT_TRUE(OffsetBlobWriter(blob, 0x200, 9).IsSwapping());
}

TEST(OffsetBlobWriterTest, NullPointerWritesZeroAndAdvancesByItsWidth)
{
    struct Case
    {
        int platform;
        size_t step;
    };
    // Platform -2 reports no 64-bit offsets in the test above, yet its null pointer steps by 8, so
    // the step can't be derived from Uses64BitOffsets alone.
    for (const Case c : {Case{9, 4}, Case{19, 8}, Case{-2, 8}})
    {
        SCOPED_TRACE(c.platform);
        std::vector<uint8_t> blob;
        OffsetBlobWriter writer(blob, 0, c.platform);
        writer.PushData(16, nullptr, 4);
        // PushData has already zeroed the structure, so it is dirtied here; the zero found
        // afterwards can only come from WriteOffsetPtr.
        std::memset(blob.data(), 0xEE, 16);
        OffsetBlobWriter::OffsetPtrResult result;
        writer.WriteOffsetPtr(false, &result, 4);
        EXPECT_EQ(writer.GetTopContext().written, c.step);
        EXPECT_EQ(Load32(blob, 0), 0u);
        EXPECT_FALSE(writer.HasPendingTarget());
        EXPECT_EQ(result.fieldPosition, 0xFFFFFu);
        EXPECT_EQ(result.targetPosition, 0xFFFFFu);
        EXPECT_EQ(result.lengthBeforeTarget, 0xFFFFFu);
    }
}

TEST(OffsetBlobWriterTest, OffsetIsTheDistanceFromFieldToAlignedTarget)
{
    std::vector<uint8_t> blob;
    OffsetBlobWriter writer(blob, 0, 9);
    writer.PushData(8, nullptr, 4);
    int32_t head = 5;
    writer.TransferBasicData(head);
    OffsetBlobWriter::OffsetPtrResult result;
    // The head fills bytes 0 to 3, so the field is at 4. The blob is 8 long, which rounds up to 16
    // for the target, and 16 - 4 gives the stored 12. The next PushData must use the same
    // alignment, or the structure would not land where the offset points.
    writer.WriteOffsetPtr(true, &result, 16);
    EXPECT_TRUE(writer.HasPendingTarget());
    EXPECT_EQ(result.fieldPosition, 4u);
    EXPECT_EQ(result.targetPosition, 16u);
    EXPECT_EQ(result.lengthBeforeTarget, 8u);
    EXPECT_EQ(Load32(blob, 4), 12u);
    writer.PushData(4, nullptr, 16);
    EXPECT_FALSE(writer.HasPendingTarget());
    EXPECT_EQ(writer.GetTopContext().start, 16u);
    EXPECT_EQ(Load32(blob, 0), 5u);
}

TEST(OffsetBlobWriterTest, SwappedSixtyFourBitOffsetIsBigEndian)
{
    std::vector<uint8_t> blob;
    OffsetBlobWriter writer(blob, 0x200, 19);
    writer.PushData(16, nullptr, 8);
    writer.WriteOffset(0, 16, 0);
    const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0, 0x10};
    EXPECT_EQ(std::memcmp(blob.data(), expected, 8), 0);

    OffsetBlobWriter plain(blob, 0, 19);
    plain.WriteOffset(8, 16, 0);
    const uint8_t little[8] = {0x10, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(blob.data() + 8, little, 8), 0);

    // The 64-bit write left bytes 0 to 3 zero, so the 0x10 now expected in byte 3 must come from
    // this 32-bit write.
    OffsetBlobWriter narrow(blob, 0x200, 9);
    narrow.WriteOffset(0, 16, 0);
    const uint8_t swapped32[4] = {0, 0, 0, 0x10};
    EXPECT_EQ(std::memcmp(blob.data(), swapped32, 4), 0);
}

// Two pointers to equal 8-byte targets: with sharing the second points back at the first copy.
void WriteTwoEqualTargets(std::vector<uint8_t>& blob, bool share)
{
    OffsetBlobWriter writer(blob, 0, 9);
    writer.SetShareIdenticalData(share);
    writer.PushData(8, nullptr, 4);
    const size_t root = writer.GetContextDepth();
    for (int i = 0; i < 2; ++i)
    {
        OffsetBlobWriter::OffsetPtrResult result;
        writer.WriteOffsetPtr(true, &result, 4);
        writer.PushData(8, nullptr, 4);
        int32_t a = 0x11223344, b = 0x55667788;
        writer.TransferBasicData(a);
        writer.TransferBasicData(b);
        writer.PopData();
        // Runs after PopData, when the target's bytes are complete. On the second pass the target
        // at 16 equals the one at 8, so the blob shrinks from 24 to 16 bytes and the field at 4
        // changes from 12 to 4.
        writer.ShareIdenticalTarget(result, 4);
    }
    EXPECT_EQ(writer.GetContextDepth(), root);
}

TEST(OffsetBlobWriterTest, SharingKeepsOneCopyOfIdenticalTargets)
{
    std::vector<uint8_t> shared;
    WriteTwoEqualTargets(shared, true);
    ASSERT_EQ(shared.size(), 16u);
    EXPECT_EQ(Load32(shared, 0), 8u);         // field 0 -> 8
    EXPECT_EQ(int32_t(Load32(shared, 4)), 4); // field 4 -> 8 as well
    EXPECT_EQ(Load32(shared, 8), 0x11223344u);

    std::vector<uint8_t> separate;
    WriteTwoEqualTargets(separate, false);
    ASSERT_EQ(separate.size(), 24u);
    EXPECT_EQ(Load32(separate, 0), 8u);
    EXPECT_EQ(Load32(separate, 4), 12u);
}

TEST(OffsetBlobWriterTest, SharingWithoutMatchOrTargetChangesNothing)
{
    std::vector<uint8_t> blob;
    OffsetBlobWriter writer(blob, 0, 9);
    writer.SetShareIdenticalData(true);
    writer.PushData(4, nullptr, 4);
    OffsetBlobWriter::OffsetPtrResult result;
    writer.WriteOffsetPtr(true, &result, 4);
    writer.PushData(4, nullptr, 4);
    int32_t unique = 0x7A7A7A7A;
    writer.TransferBasicData(unique);
    writer.PopData();
    writer.ShareIdenticalTarget(result, 4);
    EXPECT_EQ(blob.size(), 8u);
    EXPECT_EQ(Load32(blob, 0), 4u);

    // These are the values a null pointer's result holds. They lie far outside the blob, so they
    // must be recognised before they are used as positions.
    OffsetBlobWriter::OffsetPtrResult none = {0xFFFFF, 0xFFFFF, 0xFFFFF};
    writer.ShareIdenticalTarget(none, 4);
    EXPECT_EQ(blob.size(), 8u);
}
}
