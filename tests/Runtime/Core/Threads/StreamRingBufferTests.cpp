// Stream ring buffer: a long two-thread stream, the wrap, growth, read-only views and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "tests/Support/LogCapture.h"

namespace
{
struct StreamShape
{
    uint32_t ringSize;
    uint32_t maxRecord;
    uint32_t maxChunk;
    uint32_t maxBlock;
    size_t totalBytes;
    // Both sides run on one processor: neither can publish while the other spins.
    bool oneProcessor = false;
};

// One step of the stream; writer and reader draw the same sequence from the same seed.
struct Step
{
    bool streaming;
    uint32_t size;
    uint32_t alignment;
    uint32_t chunkSize;
};

class StepSource
{
public:
    StepSource(const StreamShape& shape, uint32_t seed)
        : m_Shape(shape)
        , m_Random(seed)
    {
    }

    Step Next()
    {
        static const uint32_t alignments[] = {1, 2, 4, 8, 16};
        Step step;
        step.streaming = m_Random() % 4 == 0;
        step.alignment = alignments[m_Random() % 5];
        if (step.streaming)
        {
            step.size = m_Random() % (m_Shape.maxBlock + 1);
            step.chunkSize = 1 + m_Random() % m_Shape.maxChunk;
        }
        else
        {
            step.size = 1 + m_Random() % m_Shape.maxRecord;
            step.chunkSize = 0;
        }
        return step;
    }

private:
    StreamShape m_Shape;
    std::mt19937 m_Random;
};

// Keeps the calling thread on one processor until destroyed (or does nothing
// where affinity cannot be set).
class PinnedToProcessor
{
public:
    explicit PinnedToProcessor(int processor)
    {
        m_Saved = pthread_getaffinity_np(pthread_self(), sizeof(m_Previous), &m_Previous) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
    }
    ~PinnedToProcessor()
    {
        if (m_Saved)
            pthread_setaffinity_np(pthread_self(), sizeof(m_Previous), &m_Previous);
    }
    PinnedToProcessor(const PinnedToProcessor&) = delete;
    PinnedToProcessor& operator=(const PinnedToProcessor&) = delete;

private:
    cpu_set_t m_Previous;
    bool m_Saved = false;
};

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::vector<uint8_t> bytes(count);
    std::mt19937_64 random(seed);
    for (size_t i = 0; i + 8 <= count; i += 8)
    {
        uint64_t value = random();
        std::memcpy(&bytes[i], &value, 8);
    }
    return bytes;
}
}

class StreamRingBufferThreadedTest : public ::testing::TestWithParam<StreamShape>
{
};

TEST_P(StreamRingBufferThreadedTest, LargeStreamArrivesIntact)
{
    const StreamShape shape = GetParam();
    const std::vector<uint8_t> source = RandomBytes(shape.totalBytes + shape.maxBlock + shape.maxRecord, 42);
    const uint32_t seed = 7;

    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, shape.ringSize);
    EXPECT_EQ(ring.GetCurrentSize(), shape.ringSize);

    const int processor = shape.oneProcessor ? sched_getcpu() : -1;
    std::optional<PinnedToProcessor> readerPin;
    if (processor >= 0)
        readerPin.emplace(processor);
    std::thread writer([&] {
        std::optional<PinnedToProcessor> writerPin;
        if (processor >= 0)
            writerPin.emplace(processor);
        StepSource steps(shape, seed);
        size_t offset = 0;
        while (offset < shape.totalBytes)
        {
            Step step = steps.Next();
            if (step.streaming)
            {
                ASSERT_TRUE(ring.WriteStreamingData(&source[offset], step.size, step.alignment, step.chunkSize));
            }
            else
            {
                void* record = ring.GetWriteDataPointer(step.size, step.alignment);
                ASSERT_NE(record, nullptr);
                ASSERT_EQ(reinterpret_cast<uintptr_t>(record) % step.alignment, 0u);
                std::memcpy(record, &source[offset], step.size);
                ring.WriteSubmitData();
            }
            offset += step.size;
        }
    });

    StepSource steps(shape, seed);
    std::vector<uint8_t> received(shape.maxBlock + 1);
    size_t offset = 0;
    size_t mismatches = 0;
    while (offset < shape.totalBytes)
    {
        Step step = steps.Next();
        if (step.streaming)
        {
            ASSERT_TRUE(ring.ReadStreamingData(received.data(), step.size, step.alignment, step.chunkSize));
            if (step.size != 0 && std::memcmp(received.data(), &source[offset], step.size) != 0)
                ++mismatches;
        }
        else
        {
            const void* record = ring.GetReadDataPointer(step.size, step.alignment);
            ASSERT_NE(record, nullptr);
            if (std::memcmp(record, &source[offset], step.size) != 0)
                ++mismatches;
            ring.ReadReleaseData();
        }
        offset += step.size;
    }
    writer.join();
    EXPECT_EQ(mismatches, 0u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, StreamRingBufferThreadedTest,
                         ::testing::Values(
                             // Tens of megabytes through a 64 KiB ring.
                             StreamShape{64 * 1024, 8 * 1024, 16 * 1024, 300 * 1024, size_t(40) << 20},
                             // A tiny ring: both sides wait all the time.
                             StreamShape{512, 100, 120, 4000, size_t(2) << 20},
                             // Both sides on one processor take turns.
                             StreamShape{64 * 1024, 8 * 1024, 16 * 1024, 300 * 1024, size_t(8) << 20, true},
                             // ... and with a tiny ring, at nearly every record.
                             StreamShape{512, 100, 120, 4000, size_t(1) << 20, true}),
                         [](const ::testing::TestParamInfo<StreamShape>& info) {
                             return "Ring" + std::to_string(info.param.ringSize) +
                                    (info.param.oneProcessor ? "OneProcessor" : "");
                         });

TEST(StreamRingBufferTest, RecordThatDoesNotFitStartsTheNextLap)
{
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, 256);
    uint8_t* base = ring.GetBuffer();

    uint8_t* first = static_cast<uint8_t*>(ring.GetWriteDataPointer(200, 4));
    ASSERT_EQ(first, base);
    std::memset(first, 0xAB, 200);
    ring.WriteSubmitData();
    ASSERT_EQ(ring.GetReadDataPointer(200, 4), base);
    ring.ReadReleaseData();

    // 100 bytes no longer fit after offset 200: the 56 bytes at the end are skipped by both sides.
    uint8_t* second = static_cast<uint8_t*>(ring.GetWriteDataPointer(100, 4));
    ASSERT_EQ(second, base);
    std::memset(second, 0xCD, 100);
    ring.WriteSubmitData();
    const uint8_t* read = static_cast<const uint8_t*>(ring.GetReadDataPointer(100, 4));
    ASSERT_EQ(read, base);
    EXPECT_EQ(read[0], 0xCD);
    EXPECT_EQ(read[99], 0xCD);
    ring.ReadReleaseData();
}

TEST(StreamRingBufferTest, RecordLargerThanTheRingIsRefused)
{
    LogCapture console;
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, 256);
    EXPECT_EQ(ring.GetWriteDataPointer(300, 4), nullptr);
    EXPECT_TRUE(console.Printed("StreamRingBuffer: a record of 300 bytes does not fit a ring of 256 bytes"));
    // The writer is unharmed.
    EXPECT_EQ(ring.GetWriteDataPointer(16, 4), ring.GetBuffer());
}

TEST(StreamRingBufferTest, GrowableBufferGrowsByTheGrowStep)
{
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeGrowable, 8192);
    uint8_t* first = static_cast<uint8_t*>(ring.GetWriteDataPointer(8190, 1));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 8190; ++i)
        first[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(ring.GetCurrentSize(), 8190u);

    uint8_t* second = static_cast<uint8_t*>(ring.GetWriteDataPointer(100, 1));
    ASSERT_EQ(second, ring.GetBuffer() + 8190);
    EXPECT_EQ(ring.GetCurrentSize(), 8290u);
    // The writer may now go up to 16384 bytes without growing again.
    uint8_t* before = ring.GetBuffer();
    ASSERT_NE(ring.GetWriteDataPointer(16384 - 8290, 1), nullptr);
    EXPECT_EQ(ring.GetBuffer(), before);
    for (int i = 0; i < 8190; ++i)
        ASSERT_EQ(ring.GetBuffer()[i], static_cast<uint8_t>(i * 7));

    // A record bigger than the grow step grows by its own size.
    ASSERT_NE(ring.GetWriteDataPointer(20000, 1), nullptr);
    EXPECT_EQ(ring.GetCurrentSize(), 16384u + 20000u);
}

TEST(StreamRingBufferTest, EmptyStreamingBlockIsOnlyTheSizeWord)
{
    StreamRingBuffer writer;
    writer.Create(StreamRingBuffer::kModeGrowable, 0);
    ASSERT_TRUE(writer.WriteStreamingData(nullptr, 0, 4, 4096));
    EXPECT_EQ(writer.GetCurrentSize(), 4u);
    writer.WriteValueType<uint32_t>(77);

    StreamRingBuffer reader;
    reader.CreateReadOnly(writer.GetBuffer(), writer.GetCurrentSize());
    ASSERT_TRUE(reader.ReadStreamingData(nullptr, 0, 4, 4096));
    EXPECT_EQ(reader.ReadValueType<uint32_t>(), 77u);
}

TEST(StreamRingBufferTest, StreamingLayoutOfAGrowableBuffer)
{
    // Size word, then each chunk at its alignment followed by the marker 1234.
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    StreamRingBuffer writer;
    writer.Create(StreamRingBuffer::kModeGrowable, 0);
    ASSERT_TRUE(writer.WriteStreamingData(data, 10, 8, 6));

    StreamRingBuffer reader;
    reader.CreateReadOnly(writer.GetBuffer(), writer.GetCurrentSize());
    EXPECT_EQ(reader.ReadValueType<uint32_t>(), 10u);
    const uint8_t* chunk = static_cast<const uint8_t*>(reader.GetReadDataPointer(6, 8));
    EXPECT_EQ(chunk, writer.GetBuffer() + 8);
    EXPECT_EQ(std::memcmp(chunk, data, 6), 0);
    EXPECT_EQ(reader.ReadValueType<uint32_t>(), 1234u);
    chunk = static_cast<const uint8_t*>(reader.GetReadDataPointer(4, 8));
    EXPECT_EQ(chunk, writer.GetBuffer() + 24);
    EXPECT_EQ(std::memcmp(chunk, data + 6, 4), 0);
    EXPECT_EQ(reader.ReadValueType<uint32_t>(), 1234u);
    EXPECT_EQ(writer.GetCurrentSize(), 36u);
}

TEST(StreamRingBufferTest, ReadOnlyViewRefusesToReadOrWritePastItsData)
{
    LogCapture console;
    const uint32_t words[2] = {11, 22};
    StreamRingBuffer reader;
    reader.CreateReadOnly(words, sizeof(words));
    EXPECT_EQ(reader.GetMode(), StreamRingBuffer::kModeReadOnly);
    EXPECT_EQ(reader.ReadValueType<uint32_t>(), 11u);
    EXPECT_EQ(reader.GetReadDataPointer(8, 4), nullptr);
    EXPECT_TRUE(console.Printed("StreamRingBuffer: read past the end of the data"));
    // The failed read left the reader where it was.
    EXPECT_EQ(reader.ReadValueType<uint32_t>(), 22u);

    EXPECT_EQ(reader.GetWriteDataPointer(4, 4), nullptr);
    EXPECT_TRUE(console.Printed("StreamRingBuffer: cannot write to a read-only stream"));
    EXPECT_EQ(words[0], 11u);
}

TEST(StreamRingBufferTest, StreamOverCallerMemoryStaysInsideTheBlock)
{
    LogCapture console;
    const uint32_t ringSize = 256;
    alignas(16) uint8_t block[40 + ringSize + 64];
    std::memset(block, 0xEE, sizeof(block));
    {
        StreamRingBuffer ring;
        // Mode 3 has no synchronisation objects: a full ring is refused instead of waited on.
        ring.CreateFromMemory(3, block, 40 + ringSize);
        EXPECT_EQ(ring.GetBuffer(), block + 40);
        EXPECT_EQ(ring.GetCurrentSize(), ringSize);
        uint8_t* all = static_cast<uint8_t*>(ring.GetWriteDataPointer(ringSize, 4));
        ASSERT_EQ(all, block + 40);
        std::memset(all, 0x11, ringSize);
        ring.WriteSubmitData();
        EXPECT_EQ(ring.GetWriteDataPointer(4, 4), nullptr);
        EXPECT_TRUE(console.Printed("StreamRingBuffer: no room for a record of 4 bytes"));
        ring.Destroy();
        EXPECT_EQ(ring.GetBuffer(), nullptr);
    }
    for (size_t i = 40 + ringSize; i < sizeof(block); ++i)
        ASSERT_EQ(block[i], 0xEE) << i;
}

// The states in the caller's block: position, limit, lap, published
// position, published lap; the reader's first, then the writer's. A submit or
// release leaves the side's position there, published.
TEST(StreamRingBufferTest, CallerBlockHoldsThePublishedStates)
{
    const uint32_t ringSize = 128;
    alignas(16) uint8_t block[40 + ringSize] = {};
    uint32_t words[10];
    StreamRingBuffer ring;
    ring.CreateFromMemory(3, block, sizeof(block));
    ring.GetWriteDataPointer(10, 4);
    ring.GetWriteDataPointer(4, 4);
    ring.GetWriteDataPointer(6, 4);
    std::memcpy(words, block, sizeof(words));
    EXPECT_EQ(words[5 + 3], 0u);
    ring.WriteSubmitData();
    std::memcpy(words, block, sizeof(words));
    EXPECT_EQ(words[5 + 0], 24u);
    EXPECT_EQ(words[5 + 1], ringSize);
    EXPECT_EQ(words[5 + 2], 0u);
    EXPECT_EQ(words[5 + 3], 24u);
    EXPECT_EQ(words[5 + 4], 0u);

    ASSERT_NE(ring.GetReadDataPointer(10, 4), nullptr);
    ring.ReadReleaseData();
    std::memcpy(words, block, sizeof(words));
    EXPECT_EQ(words[0], 12u);
    EXPECT_EQ(words[1], 24u);
    EXPECT_EQ(words[3], 12u);

    // The rest of the lap and one record more: both sides wrap to the next lap.
    ASSERT_NE(ring.GetWriteDataPointer(ringSize - 24, 4), nullptr);
    ring.WriteSubmitData();
    ASSERT_NE(ring.GetReadDataPointer(ringSize - 12, 4), nullptr);
    ring.ReadReleaseData();
    ASSERT_NE(ring.GetWriteDataPointer(8, 4), nullptr);
    ring.WriteSubmitData();
    std::memcpy(words, block, sizeof(words));
    EXPECT_EQ(words[5 + 0], 8u);
    EXPECT_EQ(words[5 + 2], 1u);
    EXPECT_EQ(words[5 + 3], 8u);
    EXPECT_EQ(words[5 + 4], 1u);
    ring.Destroy();
}

TEST(StreamRingBufferTest, ThreadedStreamOverCallerMemory)
{
    const uint32_t ringSize = 1024;
    std::vector<uint8_t> block(40 + ringSize);
    const std::vector<uint8_t> source = RandomBytes(1 << 20, 3);
    StreamRingBuffer ring;
    ring.CreateFromMemory(StreamRingBuffer::kModeThreaded, block.data(), static_cast<uint32_t>(block.size()));
    std::thread writer([&] { ring.WriteStreamingData(source.data(), static_cast<uint32_t>(source.size()), 4, 300); });
    std::vector<uint8_t> received(source.size());
    ASSERT_TRUE(ring.ReadStreamingData(received.data(), static_cast<uint32_t>(received.size()), 4, 300));
    writer.join();
    EXPECT_TRUE(received == source);
}

// Blocks of several megabytes go into the ring, and out of it, with stores
// that bypass the caches (or, with both sides on one processor, into the
// ring through them): every chunk must still be whole when its reader sees
// it, whatever the alignment of the source, of the destination, of the chunk
// in the ring and of its tail. Chunks below half the ring do not
// each wake the other side: the stream must still never stall.
TEST(StreamRingBufferTest, MultiMegabyteStreamsArriveIntact)
{
    struct Case
    {
        uint32_t ringSize;
        uint32_t chunkSize;
        uint32_t alignment;
        size_t sourceOffset;
        size_t destinationOffset;
        bool oneProcessor = false;
    };
    const Case cases[] = {
        {1 << 20, 65536, 4, 0, 0},           {1 << 20, 65536 + 4, 4, 1, 5},   {1 << 20, 65536, 16, 0, 9},
        {64 * 1024, 300, 4, 7, 0},           {64 * 1024, 4093, 16, 3, 11},    {1 << 20, 65536, 4, 0, 0, true},
        {1 << 20, 65536 + 4, 4, 1, 5, true}, {64 * 1024, 300, 4, 7, 0, true},
    };
    const uint32_t size = (5u << 20) + 13;
    const std::vector<uint8_t> source = RandomBytes(size + 16, 11);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("chunk " + std::to_string(c.chunkSize) + ", source offset " + std::to_string(c.sourceOffset) +
                     ", destination offset " + std::to_string(c.destinationOffset) + (c.oneProcessor ? ", one processor" : ""));
        StreamRingBuffer ring;
        ring.Create(StreamRingBuffer::kModeThreaded, c.ringSize);
        const int processor = c.oneProcessor ? sched_getcpu() : -1;
        std::optional<PinnedToProcessor> readerPin;
        if (processor >= 0)
            readerPin.emplace(processor);
        bool written = false;
        std::thread writer([&] {
            std::optional<PinnedToProcessor> writerPin;
            if (processor >= 0)
                writerPin.emplace(processor);
            written = ring.WriteStreamingData(&source[c.sourceOffset], size, c.alignment, c.chunkSize);
        });
        // The bytes around the destination stay as they were.
        std::vector<uint8_t> received(size + 32, 0xA5);
        uint8_t* destination = &received[c.destinationOffset];
        const bool read = ring.ReadStreamingData(destination, size, c.alignment, c.chunkSize);
        writer.join();
        EXPECT_TRUE(written);
        EXPECT_TRUE(read);
        EXPECT_EQ(std::memcmp(destination, &source[c.sourceOffset], size), 0);
        for (size_t i = 0; i < received.size(); ++i)
        {
            const bool outside = i < c.destinationOffset || i >= c.destinationOffset + size;
            ASSERT_TRUE(!outside || received[i] == 0xA5) << i;
        }
    }
}

// A reader that disagrees with the writer on the size or the chunk size finds the size
// word or a chunk marker wrong and fails instead of taking other bytes for the block's.
TEST(StreamRingBufferTest, StreamingDataReadWithOtherSizesFails)
{
    struct Case
    {
        const char* what;
        uint32_t readSize;
        uint32_t readChunk;
    };
    const Case cases[] = {
        {"a larger size", 1200, 256},
        {"a smaller size", 800, 256},
        {"a larger chunk size", 1000, 300},
    };
    const std::vector<uint8_t> source = RandomBytes(1000, 5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StreamRingBuffer ring;
        ring.Create(StreamRingBuffer::kModeGrowable, 64 * 1024);
        ASSERT_TRUE(ring.WriteStreamingData(source.data(), 1000, 4, 256));
        std::vector<uint8_t> received(c.readSize);
        LogCapture log;
        EXPECT_FALSE(ring.ReadStreamingData(received.data(), c.readSize, 4, c.readChunk));
        EXPECT_TRUE(log.Printed("StreamRingBuffer: streaming data"));
    }
}

// Each side waits for the other's single record before it writes again, so
// every wait ends with the other side publishing one record and stopping: the
// round trips go through, in order.
TEST(StreamRingBufferTest, RequestsAndRepliesOfOneRecordEachGoThrough)
{
    const uint32_t rounds = 20000;
    StreamRingBuffer requests;
    StreamRingBuffer replies;
    requests.Create(StreamRingBuffer::kModeThreaded, 64 * 1024);
    replies.Create(StreamRingBuffer::kModeThreaded, 64 * 1024);
    std::thread server([&] {
        for (uint32_t i = 0; i < rounds; ++i)
        {
            const uint32_t request = requests.ReadValueType<uint32_t>();
            requests.ReadReleaseData();
            replies.WriteValueType<uint32_t>(request * 3 + 1);
            replies.WriteSubmitData();
        }
    });
    uint32_t wrongReplies = 0;
    for (uint32_t i = 0; i < rounds; ++i)
    {
        requests.WriteValueType<uint32_t>(i);
        requests.WriteSubmitData();
        if (replies.ReadValueType<uint32_t>() != i * 3 + 1)
            ++wrongReplies;
        replies.ReadReleaseData();
    }
    server.join();
    EXPECT_EQ(wrongReplies, 0u);
}

TEST(StreamRingBufferTest, DefaultAndDestroyedStateIsAnEmptyReadOnlyStream)
{
    StreamRingBuffer ring;
    EXPECT_EQ(ring.GetMode(), StreamRingBuffer::kModeReadOnly);
    EXPECT_EQ(ring.GetBuffer(), nullptr);
    EXPECT_EQ(ring.GetCurrentSize(), 0u);
    ring.Create(StreamRingBuffer::kModeThreaded, 128);
    ring.Destroy();
    EXPECT_EQ(ring.GetMode(), StreamRingBuffer::kModeReadOnly);
    EXPECT_EQ(ring.GetBuffer(), nullptr);
    ring.Destroy();
}
