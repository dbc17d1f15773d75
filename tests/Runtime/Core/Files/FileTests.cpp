// File: opening with retries, positioned reads and writes, and the reports on misuse.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/internal/FileInternal.h"
#include "tests/Support/LogCapture.h"
#include "tests/Runtime/Core/Files/TempFolder.h"

namespace
{
// Kept at namespace scope because the retry hook is a plain function pointer and cannot carry
// state of its own.
std::vector<double> gPauses;
void RecordPause(double seconds) { gPauses.push_back(seconds); }

// Each test works in its own temporary folder, and the pause between open retries is replaced by
// one that only records its length. No test really waits, and the hook is removed again
// afterwards.
class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        gPauses.clear();
        SetFileOpenRetrySleepForTests(&RecordPause);
    }
    void TearDown() override { SetFileOpenRetrySleepForTests(nullptr); }

    void WriteText(const std::string& path, const std::string& text)
    {
        // A failed assertion here ends only this helper, not the test that called it.
        ASSERT_TRUE(WriteBufferToFile(text.data(), text.size(), path));
    }
    std::string ReadText(const std::string& path)
    {
        std::string text;
        EXPECT_TRUE(ReadWholeFileToString(text, path));
        return text;
    }

    TempFolder m_Folder;
};
}

TEST_F(FileTest, OpenRetriesAndReportsByFlags)
{
    const std::string missing = m_Folder / "missing.bin";
    struct Case
    {
        int flags;
        size_t pauses;
        size_t reports;
    };
    // The two flags work independently: retrying decides the number of pauses and silence decides
    // whether the failure is logged. Silent retries still pause four times.
    const Case cases[] = {
        {0, 0, 1},
        {kSilentReturnOnOpenFail, 0, 0},
        {kRetryOnOpenFail, 4, 1},
        {kSilentReturnOnOpenFail | kRetryOnOpenFail, 4, 0},
    };
    for (const Case& c : cases)
    {
        LogCapture logs;
        // Pauses add up across opens, so they are cleared for each case.
        gPauses.clear();
        File file;
        EXPECT_FALSE(file.Open(missing, kReadPermission, c.flags)) << c.flags;
        EXPECT_FALSE(file.IsOpen());
        // The expected list holds one entry of 0.2 seconds for each pause, so both the number and
        // the length are checked.
        EXPECT_EQ(gPauses, std::vector<double>(c.pauses, 0.2)) << c.flags;
        ASSERT_EQ(logs.Count(), c.reports) << c.flags;
        if (c.reports)
        {
            EXPECT_EQ(logs.Entries()[0].message, "Failed to open file at path: " + missing);
            EXPECT_EQ(logs.Entries()[0].type, kLogTypeError);
        }
    }
}

TEST_F(FileTest, PositionedReadsAndWrites)
{
    const std::string path = m_Folder / "data.bin";
    WriteText(path, "0123456789");

    File file;
    ASSERT_TRUE(file.Open(path, kReadWritePermission));
    EXPECT_EQ(file.GetPosition(), 0);

    char buffer[16] = {};
    // Reading three bytes from offset 6 gives "678" and leaves the position at 6 + 3 = 9, so one
    // byte is left for the next read.
    EXPECT_EQ(file.Read(6, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "678");
    EXPECT_EQ(file.GetPosition(), 9);

    // Near the end fewer bytes come back and the position moves by that many.
    EXPECT_EQ(file.ReadSequential(buffer, 5), 1);
    EXPECT_EQ(buffer[0], '9');
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_EQ(file.ReadSequential(buffer, 5), 0);

    // A positioned write moves the position as well: 2 + 2 = 4. The file now starts with "01ab45".
    EXPECT_TRUE(file.WriteAt(2, "ab", 2));
    EXPECT_EQ(file.GetPosition(), 4);
    // A write straight after a read lands at the read's end.
    EXPECT_EQ(file.Read(4, buffer, 2), 2);
    // The read ended at 6, so "XY" replaces the old 6 and 7 and the position becomes 8.
    EXPECT_TRUE(file.Write("XY", 2));
    EXPECT_EQ(file.GetPosition(), 8);
    EXPECT_TRUE(file.WriteAt(12, "Z", 1)); // past the end: the gap is zero-filled
    // Closing comes before the file is read back, so that nothing is still waiting in a buffer. It
    // also clears the path.
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.GetPath().empty());

    // The zero bytes are added one at a time, because a string built from a literal would stop at
    // the first of them. They fill offsets 10 and 11, between the old end and the "Z" at 12.
    const std::string expected = std::string("01ab45XY89") + '\0' + '\0' + "Z";
    EXPECT_EQ(ReadText(path), expected);
}

TEST_F(FileTest, AppendStartsAtTheEndOfTheFile)
{
    const std::string path = m_Folder / "log.txt";
    WriteText(path, "abc");

    File file;
    ASSERT_TRUE(file.Open(path, kAppendPermission));
    // The position counts from the start of the file even in append mode: three old bytes now, and
    // 3 + 2 = 5 after the write.
    EXPECT_EQ(file.GetPosition(), 3);
    EXPECT_TRUE(file.Write("de", 2));
    EXPECT_EQ(file.GetPosition(), 5);
    file.Close();
    EXPECT_EQ(ReadText(path), "abcde");
}

TEST_F(FileTest, WriteModeTruncatesAndOpenReplacesTheStream)
{
    const std::string first = m_Folder / "first.txt";
    const std::string second = m_Folder / "second.txt";
    WriteText(first, "long old contents");

    File file;
    ASSERT_TRUE(file.Open(first, kWritePermission));
    EXPECT_TRUE(file.Write("new", 3));
    // Opening again closes the first stream, which flushes it.
    ASSERT_TRUE(file.Open(second, kWritePermission));
    EXPECT_EQ(file.GetPath(), second);
    EXPECT_EQ(file.GetPosition(), 0);
    file.Close();
    EXPECT_EQ(ReadText(first), "new");
    // Nothing was written to the second file, yet it exists and is empty, because opening for
    // writing creates it.
    EXPECT_EQ(ReadText(second), "");
}

TEST_F(FileTest, UseWithoutAStreamIsReported)
{
    LogCapture logs;
    File file;
    char buffer[4];
    EXPECT_EQ(file.ReadSequential(buffer, 4), 0);
    EXPECT_EQ(file.Read(0, buffer, 4), 0);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.WriteAt(3, "x", 1));
    // Closing without a stream succeeds and logs nothing, which is why five calls give only four
    // reports.
    EXPECT_TRUE(file.Close());

    ASSERT_EQ(logs.Count(), 4u);
    EXPECT_EQ(logs.Entries()[0].message, "Reading failed because the file was not opened");
    EXPECT_EQ(logs.Entries()[1].message, "Reading failed because the file was not opened");
    EXPECT_EQ(logs.Entries()[2].message, "Writing failed because the file was not opened");
    EXPECT_EQ(logs.Entries()[3].message, "Writing failed because the file was not opened");
}

TEST_F(FileTest, UnknownModeIndexOpensNothing)
{
    const std::string path = m_Folder / "x.txt";
    WriteText(path, "x");
    // The file exists, so the failure can come only from the mode index. Values above and below
    // the known modes both give a null stream.
    EXPECT_EQ(OpenFileWithMode(path, 4), nullptr);
    EXPECT_EQ(OpenFileWithMode(path, -1), nullptr);
    File file;
    EXPECT_FALSE(file.Open(path, 7, kSilentReturnOnOpenFail));
}

TEST_F(FileTest, ReadingAFileOpenedForWritingFails)
{
    const std::string path = m_Folder / "w.txt";
    File file;
    ASSERT_TRUE(file.Open(path, kWritePermission));
    char buffer[4];
    // The stream is open but does not allow reading, so no bytes come back and the position stays
    // at 0.
    EXPECT_EQ(file.ReadSequential(buffer, 4), 0);
    EXPECT_EQ(file.GetPosition(), 0);
    file.Close();
}
