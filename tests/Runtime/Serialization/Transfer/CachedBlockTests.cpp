// Cached block streams: reads across block boundaries, bulk reads past the
// cache, read windows and the corrupted-file reports, the sources' block
// caches, the writers' blocks, and resource images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Serialization/BlockMemoryCacheWriter.h"
#include "Runtime/Serialization/CachedBlockReader.h"
#include "Runtime/Serialization/CachedBlockWriter.h"
#include "Runtime/Serialization/FileCacherRead.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/MemoryCacherReadBlocks.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Tests the block streams in layers. Sources and sinks hand out memory one block at a time through
// lock and unlock, while CachedBlockReader and CachedBlockWriter keep a cursor inside the locked
// block and move to the next one as needed. The data is a computed pattern, so the expected bytes
// for a position can be worked out without the stream. Reader tests attach a source with a window,
// seek and read, then detach, which returns the final position and releases the lock. Later tests
// cover the file cache's eviction and resource images fetched by range.
typedef std::vector<uint8_t> Bytes;

// Since 7 is odd, positions less than 256 apart have different values, so a read that is off by a
// few bytes or by one small block can't match by chance.
uint8_t PatternByte(size_t i) { return static_cast<uint8_t>(i * 7 + 3); }

Bytes Pattern(size_t length)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = PatternByte(i);
    return bytes;
}

// A source over a pattern that records how it is called.
class RecordingSource : public CacheReaderBase
{
public:
    RecordingSource(size_t length, size_t blockSize)
        : m_Data(Pattern(length))
        , m_BlockSize(blockSize)
    {
    }
    // Copies without a bounds check, so the caller has to keep position + size within the pattern.
    void ReadRange(void* destination, size_t position, size_t size) override
    {
        ranges.push_back({position, size});
        std::memcpy(destination, m_Data.data() + position, size);
    }
    // A block past the end yields two null pointers but still counts as locked, so it needs its
    // unlock too. The last block may be short: 96 bytes in blocks of 20 leave 16 for block 4.
    void LockBlock(size_t block, uint8_t** begin, uint8_t** end) override
    {
        locks.push_back(block);
        ++lockCount;
        size_t start = block * m_BlockSize;
        if (start >= m_Data.size())
        {
            *begin = *end = nullptr;
            return;
        }
        *begin = m_Data.data() + start;
        *end = *begin + std::min(m_BlockSize, m_Data.size() - start);
    }
    void UnlockBlock(size_t) override { --lockCount; }
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return "pattern"; }
    size_t GetSourceLength() const override { return m_Data.size(); }

    std::vector<std::pair<size_t, size_t>> ranges;
    std::vector<size_t> locks;
    // Locks minus unlocks; back at zero after Detach, it shows that the reader holds no block.
    int lockCount = 0;

private:
    Bytes m_Data;
    size_t m_BlockSize;
};

// Seeks to an absolute source position, not one relative to the window. The filler makes bytes
// that the read left untouched stand out.
Bytes ReadAt(CachedBlockReader& reader, size_t position, size_t size)
{
    Bytes out(size, 0xEE);
    reader.Seek(position);
    reader.Read(out.data(), size);
    return out;
}

// Builds the pattern from 0 and cuts the front off, so the values belong to absolute positions.
Bytes PatternRange(size_t from, size_t size)
{
    Bytes all = Pattern(from + size);
    return Bytes(all.begin() + from, all.end());
}

class TempDirectory
{
public:
    TempDirectory()
    {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/norva-blocks-XXXXXX";
        // mkdtemp replaces the Xs in place, so the string holds the real directory name
        // afterwards.
        if (mkdtemp(&pattern[0]))
            m_Path = pattern;
    }
    // Takes the files made by File with it. Objects that read those files are declared after the
    // directory, so they are destroyed before it.
    ~TempDirectory() { DeleteFileOrDirectory(m_Path); }
    std::string File(const std::string& name, const Bytes& contents) const
    {
        std::string path = m_Path + "/" + name;
        WriteBufferToFile(contents.data(), contents.size(), path);
        return path;
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// Common start of the reports; "pattern" is the name that RecordingSource gives. Tests append the
// two positions that were compared.
const char* kCorrupted = "The file 'pattern' is corrupted! Remove it and launch norva again!\n[Position out of bounds! ";
}

TEST(CachedBlockReader, ReadsAcrossBlockBoundariesInOrder)
{
    RecordingSource source(64, 16);
    CachedBlockReader reader;
    reader.Attach(&source, 0, 64);
    // Bytes 14 and 15 come from block 0, bytes 16 and 17 from block 1.
    EXPECT_EQ(ReadAt(reader, 14, 4), PatternRange(14, 4));
    EXPECT_EQ(reader.GetPosition(), 18u);
    // Goes back to the start after a forward read, then runs through four blocks up to the exact
    // end.
    EXPECT_EQ(ReadAt(reader, 0, 64), PatternRange(0, 64));

    uint32_t value = 0;
    // The four bytes at 30 to 33 lie on both sides of the boundary at 32, so the value has to be
    // put together from two blocks.
    reader.Seek(30);
    reader.ReadValue(value);
    uint32_t expected = 0;
    Bytes raw = PatternRange(30, 4);
    // Copying the raw bytes gives the expected value in the machine's own byte order.
    std::memcpy(&expected, raw.data(), 4);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(reader.Detach(), 34u);
    EXPECT_EQ(source.lockCount, 0);
}

// Block sizes that are powers of two take a shift, the others a division: both
// find the same bytes for windows and reads that start anywhere.
TEST(CachedBlockReader, BlockSizesThatAreNoPowerOfTwoReadTheSameBytes)
{
    for (size_t blockSize : {16u, 12u, 20u})
    {
        RecordingSource source(96, blockSize);
        // Starts 10 and 23 fall inside a block for all three sizes, so the first lock has to begin
        // partway in.
        for (size_t windowStart : {0u, 10u, 23u})
        {
            CachedBlockReader reader;
            reader.Attach(&source, windowStart, 96 - windowStart);
            EXPECT_EQ(reader.GetPosition(), windowStart) << blockSize;
            size_t lastEnd = windowStart;
            // Steps of 5 with reads of 7 make each seek after the first go back 2 bytes, sometimes
            // into the previous block. Starting from 0, the last read begins at 85 and ends at 92.
            for (size_t position = windowStart; position + 7 <= 96; position += 5)
            {
                EXPECT_EQ(ReadAt(reader, position, 7), PatternRange(position, 7)) << blockSize << " " << position;
                lastEnd = position + 7;
            }
            EXPECT_FALSE(reader.IsOutOfRange());
            EXPECT_EQ(reader.Detach(), lastEnd) << blockSize;
            EXPECT_EQ(source.lockCount, 0);
        }
    }
}

TEST(CachedBlockReader, BulkReadsGoStraightToTheSource)
{
    // 3 x 16 + 10 bytes starting 5 before a boundary: 5 from the block, 3 blocks by ReadRange, 5 through the cache.
    RecordingSource source(128, 16);
    CachedBlockReader reader;
    reader.Attach(&source, 0, 128);
    EXPECT_EQ(ReadAt(reader, 11, 58), PatternRange(11, 58));
    // The three middle blocks arrive as one range starting at 16, not as three calls.
    EXPECT_EQ(source.ranges, (std::vector<std::pair<size_t, size_t>>{{16, 48}}));
    EXPECT_EQ(reader.GetPosition(), 69u);
    // The cursor is usable after the bulk read.
    EXPECT_EQ(ReadAt(reader, 69, 3), PatternRange(69, 3));
    reader.Detach();
    EXPECT_EQ(source.lockCount, 0);
}

TEST(CachedBlockReader, WindowEndingInsideABlockReportsOnceAndGivesZeros)
{
    RecordingSource source(64, 16);
    CachedBlockReader reader;
    // The window covers 4 to 23 and ends inside block 1, which itself goes on to 31. The limit
    // therefore has to come from the window and not from the block.
    reader.Attach(&source, 4, 20);
    LogCapture log;
    Bytes inside(20);
    reader.Read(inside.data(), 20);
    EXPECT_EQ(inside, PatternRange(4, 20));
    EXPECT_EQ(log.Count(), 0u);

    uint8_t next = 0xEE;
    reader.Read(&next, 1);
    EXPECT_EQ(next, 0);
    ASSERT_EQ(log.Count(), 1u);
    // Both numbers are absolute: the read would end at 25 and the window ends at 24.
    EXPECT_EQ(log.Entries()[0].message, std::string(kCorrupted) + "25 > 24]");
    EXPECT_EQ(log.Entries()[0].mode, LogMode::CorruptedFile);
    EXPECT_TRUE(reader.IsOutOfRange());

    uint32_t value = 0xFFFFFFFF;
    // Once out of range, the reader gives zeros for single values and for runs longer than a
    // block, without a second report.
    reader.ReadValue(value);
    Bytes big(40, 0xEE);
    reader.Read(big.data(), big.size());
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(big, Bytes(40, 0));
    EXPECT_EQ(log.Count(), 1u);
}

TEST(CachedBlockReader, PositionsOutsideTheWindowOrTheSource)
{
    struct Case
    {
        size_t windowStart, windowSize, seek, readSize;
        const char* expected;
    };
    // The first case reads nothing, so the seek alone has to report. In the second the window
    // reaches 100 but the source stops at 64, and 62 + 4 = 66 passes it.
    const Case cases[] = {
        {20, 10, 8, 0, "8 < 20]"},   // before the window
        {0, 100, 62, 4, "66 > 64]"}, // window larger than the source: the source's end
        {32, 32, 60, 8, "68 > 64]"}, // past both: both reports
    };
    for (const Case& c : cases)
    {
        RecordingSource source(64, 16);
        CachedBlockReader reader;
        reader.Attach(&source, c.windowStart, c.windowSize);
        LogCapture log;
        Bytes out(c.readSize, 0xEE);
        reader.Seek(c.seek);
        if (c.readSize > 0)
            reader.Read(out.data(), out.size());
        ASSERT_GE(log.Count(), 1u) << c.expected;
        EXPECT_EQ(log.Entries()[0].message, std::string(kCorrupted) + c.expected);
        // The whole read is zeroed, even the part that exists: bytes 62 and 63 are in the source
        // but are not delivered.
        EXPECT_EQ(out, Bytes(c.readSize, 0));
        reader.Detach();
    }
}

// Align moves to the next multiple of 4 and stays put when already on one.
TEST(CachedBlockReader, SkipAlignAndDetach)
{
    RecordingSource source(64, 16);
    CachedBlockReader reader;
    reader.Attach(&source, 0, 64);
    reader.Skip(3);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 4u);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 4u);
    reader.Skip(13); // across the boundary: the next block is locked
    EXPECT_EQ(reader.GetPosition(), 17u);
    uint8_t b = 0;
    reader.Read(&b, 1);
    EXPECT_EQ(b, PatternByte(17));
    // The read left the position at 18, so this moves it to 20.
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 20u);
    EXPECT_EQ(reader.Detach(), 20u);
}

TEST(CachedBlockReader, EmptyWindowOnAnEmptySource)
{
    Bytes empty;
    MemoryCacheReader source(empty);
    CachedBlockReader reader;
    // Declared before Attach, so that a report made while attaching would be counted too.
    LogCapture log;
    reader.Attach(&source, 0, 0);
    EXPECT_EQ(reader.Detach(), 0u);
    EXPECT_EQ(log.Count(), 0u);
}

// The writer moves on as soon as a block is full, not when the next byte arrives. The vector is
// therefore longer than the data until Finish cuts it back.
TEST(CachedBlockWriter, AWriteEndingAtABlockEndHoldsTheNextBlock)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    CachedBlockWriter writer;
    writer.Attach(&sink);
    Bytes first = Pattern(256);
    writer.Write(first.data(), first.size());
    EXPECT_EQ(writer.GetPosition(), 256u);
    EXPECT_EQ(bytes.size(), 512u); // block 1 is locked
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(bytes, first);
    EXPECT_EQ(sink.GetSourceLength(), 256u);
}

TEST(CachedBlockWriter, ValuesAndRunsStraddleBlocks)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    CachedBlockWriter writer;
    writer.Attach(&sink);
    Bytes head = Pattern(254);
    writer.Write(head.data(), head.size());
    uint32_t value = 0xA1B2C3D4;
    // Two bytes end block 0 and two begin block 1.
    writer.WriteValue(value); // bytes 254..257
    Bytes tail = Pattern(700);
    // Runs from 258 to 957 and so crosses the boundaries at 512 and 768.
    writer.Write(tail.data(), tail.size());
    ASSERT_TRUE(writer.Finish());
    ASSERT_EQ(bytes.size(), 254u + 4 + 700);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    EXPECT_EQ((Bytes(bytes.begin() + 254, bytes.begin() + 258)), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.begin() + 258));
}

TEST(BlockMemoryCacheWriter, KeepsSizeOver256PlusOneBlocksAndReadsBack)
{
    BlockMemoryCacheWriter sink(kMemTempAlloc);
    CachedBlockWriter writer;
    writer.Attach(&sink);
    Bytes data = Pattern(512);
    writer.Write(data.data(), data.size());
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(sink.GetSourceLength(), 512u);
    // 512 / 256 + 1: two full blocks and the empty one taken when the second was filled.
    EXPECT_EQ(sink.GetBlockCount(), 3u);

    // Reads the sink's own blocks through its pointer array, so the sink has to outlive this
    // source.
    MemoryCacherReadBlocks source(sink.GetBlocks(), 512, 256);
    CachedBlockReader reader;
    reader.Attach(&source, 0, 512);
    Bytes back(512);
    reader.Read(back.data(), back.size());
    EXPECT_EQ(back, data);
    EXPECT_EQ(reader.Detach(), 512u);
    EXPECT_EQ(source.GetAddressOfMemory(), sink.GetBlocks()[0]);
}

TEST(MemorySources, BlocksPastTheEndHaveNoMemory)
{
    Bytes data = Pattern(300);
    MemoryCacheReader reader(data);
    uint8_t* begin = reinterpret_cast<uint8_t*>(1);
    uint8_t* end = nullptr;
    reader.LockBlock(1, &begin, &end);
    // Block 1 starts at 256 and holds the remaining 44 bytes.
    EXPECT_EQ(begin, data.data() + 256);
    EXPECT_EQ(end, data.data() + 300);
    reader.UnlockBlock(1);
    reader.LockBlock(2, &begin, &end);
    // The pointer still held the address of block 1 before this lock, so null shows that the call
    // wrote to it.
    EXPECT_EQ(begin, nullptr);
    reader.UnlockBlock(2);
    EXPECT_EQ(reader.GetAddressOfMemory(), data.data());

    // Only one block pointer exists for 100 bytes in blocks of 100.
    uint8_t* blocks[1] = {data.data()};
    MemoryCacherReadBlocks blockSource(blocks, 100, 100);
    // The length is an exact multiple of the block size, so the source has to notice the end from
    // the length; looking up blocks[1] would go past the array.
    blockSource.LockBlock(1, &begin, &end);
    EXPECT_EQ(begin, nullptr);
    EXPECT_EQ(end, nullptr);
}

TEST(CacheBases, UnsupportedOperationsReport)
{
    LogCapture log;
    Bytes bytes;
    MemoryCacheWriter memoryWriter(bytes);
    BlockMemoryCacheWriter blockWriter(kMemTempAlloc);
    // Both writers answer false here without logging; the two reports counted below come from the
    // address queries.
    EXPECT_FALSE(memoryWriter.CompleteWriting());
    EXPECT_FALSE(blockWriter.CompleteWriting());
    EXPECT_EQ(memoryWriter.GetAddressOfMemory(), nullptr);
    // Declared before the file reader, so the directory is removed after the reader is gone.
    TempDirectory folder;
    FileCacherRead file(folder.File("f", Pattern(10)), 16, 2);
    EXPECT_EQ(file.GetAddressOfMemory(), nullptr);
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "GetAddressOfMemory called on CacheWriterBase which does not support it");
    EXPECT_EQ(log.Entries()[1].message, "GetAddressOfMemory called on CacheReaderBase which does not support it");
    EXPECT_EQ(log.Entries()[1].mode, LogMode::Error);
}

TEST(FileCacherRead, ServesBlocksAndEvictsTheLeastRecentlyLockedBlock)
{
    TempDirectory folder;
    Bytes contents = Pattern(56); // blocks of 16: the fourth holds 8 bytes
    std::string path = folder.File("data.bin", contents);
    // Blocks of 16 bytes, with at most 2 kept while none has to stay for a lock.
    FileCacherRead file(path, 16, 2);
    EXPECT_EQ(file.GetSourceLength(), 56u);
    EXPECT_EQ(file.GetSourceName(), path);

    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    file.LockBlock(3, &begin, &end);
    EXPECT_EQ(Bytes(begin, end), PatternRange(48, 8));
    file.UnlockBlock(3);
    file.LockBlock(0, &begin, &end);
    file.UnlockBlock(0);
    file.LockBlock(1, &begin, &end);
    file.UnlockBlock(1);
    // Blocks 3, 0 and 1 were locked in that order, so block 3 was the oldest when room was needed
    // for block 1.
    EXPECT_FALSE(file.IsBlockCached(3));
    file.LockBlock(2, &begin, &end);
    file.UnlockBlock(2);
    EXPECT_FALSE(file.IsBlockCached(0));
    EXPECT_TRUE(file.IsBlockCached(1));
    EXPECT_TRUE(file.IsBlockCached(2));

    // All held: the cache grows past its maximum, and shrinks at the next unlock to zero.
    file.LockBlock(0, &begin, &end);
    file.LockBlock(1, &begin, &end);
    file.LockBlock(3, &begin, &end);
    EXPECT_EQ(file.GetCachedBlockCount(), 3u);
    EXPECT_FALSE(file.IsBlockCached(2));
    // Block 1 is dropped at once although it is not the oldest, because 0 and 3 are still locked.
    file.UnlockBlock(1);
    EXPECT_EQ(file.GetCachedBlockCount(), 2u);
    EXPECT_FALSE(file.IsBlockCached(1));
    file.UnlockBlock(0);
    // The count is already at the maximum, so this unlock leaves block 0 cached.
    EXPECT_EQ(file.GetCachedBlockCount(), 2u);
    file.UnlockBlock(3);

    // Through a reader, with a bulk read in the middle.
    CachedBlockReader reader;
    reader.Attach(&file, 0, 56);
    Bytes all(56);
    reader.Read(all.data(), all.size());
    EXPECT_EQ(all, contents);
    EXPECT_EQ(reader.Detach(), 56u);
}

TEST(FileCacherRead, MissingFilesAndShortRanges)
{
    TempDirectory folder;
    LogCapture log;
    std::string missing = folder.Path() + "/nothing.bin";
    FileCacherRead absent(missing, 16, 2);
    // A missing file behaves as an empty source after a single report.
    EXPECT_EQ(absent.GetSourceLength(), 0u);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Could not open file " + missing + " for read");

    log.Clear();
    FileCacherRead file(folder.File("short.bin", Pattern(10)), 16, 2);
    Bytes out(8, 0xEE);
    // Asks for bytes 6 to 13 of a 10-byte file. The check compares 10 - 6 = 4 with 8, and the copy
    // still delivers the 4 bytes that exist.
    file.ReadRange(out.data(), 6, 8);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "m_FileSize - position < size");
    EXPECT_EQ(log.Entries()[0].mode, LogMode::FailedCheck);
    Bytes expected = PatternRange(6, 4);
    expected.resize(8, 0); // bytes the file does not have read as zeros
    EXPECT_EQ(out, expected);
}

TEST(ResourceImages, LoadedStreamedAndBoundedFetches)
{
    TempDirectory folder;
    std::string path = folder.File("level0.resS", Pattern(40));
    // With false the file's contents are held in memory and the path is empty; with true just the
    // path is kept and there is no data pointer.
    ResourceImage loaded(path, false);
    ResourceImage streamed(path, true);
    EXPECT_EQ(loaded.GetSize(), 40u);
    EXPECT_EQ(loaded.GetPath(), "");
    EXPECT_EQ(Bytes(static_cast<const uint8_t*>(loaded.GetData()), static_cast<const uint8_t*>(loaded.GetData()) + 40),
              Pattern(40));
    EXPECT_EQ(streamed.GetData(), nullptr);
    EXPECT_EQ(streamed.GetPath(), path);
    EXPECT_STREQ(GetResourceImageExtension(kResourceImageGPU), "resG");
    EXPECT_STREQ(GetResourceImageExtension(kResourceImageCPU), "res");
    EXPECT_STREQ(GetResourceImageExtension(kResourceImageStreamed), "resS");

    Bytes stream(16);
    // The reader's own stream is unrelated to the images; it supplies the name 'MemoryStream' seen
    // in the reports.
    MemoryCacheReader source(stream);
    CachedBlockReader reader;
    reader.Attach(&source, 0, 16);
    ResourceImageSet images;
    images.images[kResourceImageCPU] = &loaded;
    images.images[kResourceImageStreamed] = &streamed;
    reader.SetResourceImageSet(images);

    LogCapture log;
    // Images are set but none is active yet, so the fetch gives null and one report.
    EXPECT_EQ(reader.FetchResourceImageData(0, 4), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Resource image for 'MemoryStream' couldn't be loaded!");
    EXPECT_EQ(log.Entries()[0].mode, LogMode::Error);

    reader.SetActiveResourceImage(kResourceImageCPU);
    // 8 + 32 = 40 ends exactly at the image's end, which is allowed. The result points into the
    // loaded image and is not a copy.
    EXPECT_EQ(reader.FetchResourceImageData(8, 32), static_cast<const uint8_t*>(loaded.GetData()) + 8);
    // An empty range at the very end is valid and gives the one-past-the-end address.
    EXPECT_EQ(reader.FetchResourceImageData(40, 0), static_cast<const uint8_t*>(loaded.GetData()) + 40);
    struct Range
    {
        size_t offset, size;
    };
    // The first two ranges pass the end by one. The last two would wrap if offset and size were
    // added: 4 + (-2) gives 2 and -1 + 2 gives 1, both below 40, so a check on the sum would let
    // them through.
    for (Range r : {Range{8, 33}, Range{41, 0}, Range{4, static_cast<size_t>(-2)}, Range{static_cast<size_t>(-1), 2}})
    {
        log.Clear();
        EXPECT_EQ(reader.FetchResourceImageData(r.offset, r.size), nullptr);
        ASSERT_EQ(log.Count(), 1u);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(log.Entries()[0].message.rfind("Resource image for 'MemoryStream'", 0), 0u);
    }

    reader.SetActiveResourceImage(kResourceImageStreamed);
    StreamingInfo info;
    // For a streamed image the caller gets offset, size and file path instead of a pointer.
    reader.GetResourceImageStreamInfo(12, 20, info);
    EXPECT_EQ(info.offset, 12u);
    EXPECT_EQ(info.size, 20u);
    EXPECT_EQ(info.path, path);
    reader.ClearActiveResourceImage();
    reader.Detach();

    log.Clear();
    // Loading a file that doesn't exist is reported by the image itself, without a reader
    // involved.
    ResourceImage missing(folder.Path() + "/none.res", false);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Resource image couldn't be loaded completely");
}
