// The web stream header parser, the streaming decoder's failures and the payload
// receivers, on payloads made by the bundle writer and by hand.
#include <gtest/gtest.h>
#include <cstring>
#include <zlib.h>
#include "Runtime/Loading/WebStream.h"
#include "Runtime/Loading/WebStreamHeader.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataWriter/BundleWriter.h"

namespace
{
// Appends the value with its most significant byte first, the order the header's numbers have;
// 1000 becomes 00 00 03 e8.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length plus one copies the terminating zero too, which ends a string in the header.
void PutString(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text) + 1); }

// A header of the given signature and version with one level; headerSize 0 means its own length.
std::vector<uint8_t> MakeHeader(const char* signature, uint32_t version, uint32_t levelsBefore = 1, uint32_t levels = 1)
{
    std::vector<uint8_t> out;
    PutString(out, signature);
    PutBigEndian(out, version);
    PutString(out, "3.x.x");
    PutString(out, "4.6.3f1");
    PutBigEndian(out, 1);
    // The header holds its own size, which is known only at the end, so four zero bytes keep the
    // place. An index is kept because the vector may move its storage as it grows. With an
    // eight-letter signature the place is byte 31.
    const size_t sizeAt = out.size();
    PutBigEndian(out, 0);
    PutBigEndian(out, levelsBefore);
    PutBigEndian(out, levels);
    // The numbers differ from level to level: (100, 200), then (101, 201). The second of a pair is
    // the end of the level's data, which some payload cases below overwrite.
    for (uint32_t i = 0; i < levels; ++i)
    {
        PutBigEndian(out, 100 + i);
        PutBigEndian(out, 200 + i);
    }
    // The tail grows with the version: version 1 has neither word, version 2 the complete file
    // size, version 3 one more after it. A version 3 header with one level is 59 bytes long, with
    // the complete size at byte 51.
    if (version >= 2)
        PutBigEndian(out, 1000);
    if (version >= 3)
        PutBigEndian(out, 7);
    const uint32_t size = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[sizeAt + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    return out;
}

// The length is separate from the vector so that a test can pass a prefix of the bytes; it must
// not exceed their count.
WebStreamHeaderResult Parse(const std::vector<uint8_t>& bytes, size_t length, WebStreamHeader& header)
{
    return ParseWebStreamHeader(header, bytes.data(), bytes.data() + length);
}

// Feeds the bytes (in pieces of the given size) as a download would and waits for the decoder.
WebStream* Decode(const std::vector<uint8_t>& bytes, uint32_t crc = 0, size_t piece = 0)
{
    WebStream* stream = new WebStream(nullptr, 0, crc);
    // The reference taken here passes to the caller, who must call Release on the returned stream.
    stream->Retain();
    // A piece of 0 means the whole payload in one call. With no bytes the piece stays 0, but then
    // the loop below does not run.
    if (piece == 0)
        piece = bytes.size();
    for (size_t at = 0; at < bytes.size(); at += piece)
        stream->FeedData(bytes.data() + at, std::min(piece, bytes.size() - at), false);
    // The end is told by a call of its own without data, which lets a payload that stops early be
    // recognised as too short.
    stream->FeedData(nullptr, 0, true);
    stream->WaitAndUpdateProgress();
    return stream;
}

std::vector<uint8_t> Bundle(const std::vector<BundleFileBytes>& files, bool compressed)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(EncodeWebStreamBundle(files, compressed, out, error)) << error;
    return out;
}

// The first file is longer than two of the decoded data's 102400-byte blocks, so finding the
// second one takes the right block as well as the right offset.
const std::vector<BundleFileBytes> kTwoFiles = {{"CAB-one", std::vector<uint8_t>(300000, 7)},
                                                {"CAB-two", std::vector<uint8_t>{1, 2, 3}}};
}

TEST(WebStreamHeader, ParsesEveryVersionAndRefusesOtherSignatures)
{
    struct Case
    {
        const char* signature;
        uint32_t version;
        uint32_t levelsBefore;
        WebStreamHeaderResult expected;
        uint32_t completeSize;
    };
    // A signature must match in full: one letter short or one too many is invalid, not incomplete.
    // The last case sets levelsBefore to 2 against a table of one level, which is refused too.
    // Version 1 carries no complete size, so 0 is expected there.
    const Case cases[] = {
        {"NorvaWeb", 1, 1, kWebStreamHeaderParsed, 0},    {"NorvaRaw", 2, 1, kWebStreamHeaderParsed, 1000},
        {"NorvaRaw", 3, 1, kWebStreamHeaderParsed, 1000}, {"NorvaWe", 3, 1, kWebStreamHeaderInvalid, 0},
        {"NorvaWebX", 3, 1, kWebStreamHeaderInvalid, 0},  {"NorvaWeb", 3, 2, kWebStreamHeaderInvalid, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.signature) + " version " + std::to_string(c.version));
        const std::vector<uint8_t> bytes = MakeHeader(c.signature, c.version, c.levelsBefore);
        WebStreamHeader header;
        ASSERT_EQ(Parse(bytes, bytes.size(), header), c.expected);
        if (c.expected != kWebStreamHeaderParsed)
            continue;
        EXPECT_EQ(header.headerSize, bytes.size());
        EXPECT_EQ(header.completeFileSize, c.completeSize);
        EXPECT_EQ(header.compressed, std::string(c.signature) == "NorvaWeb");
        ASSERT_EQ(header.levels.size(), 1u);
        EXPECT_EQ(header.levels[0], std::make_pair(100u, 200u));
        EXPECT_TRUE(header.complete);
    }
}

TEST(WebStreamHeader, EveryPrefixOfASplitHeaderIsIncomplete)
{
    // Three levels make the header 75 bytes long, so lengths 0 to 74 must ask for more data. One
    // header object goes through all attempts: three levels at the end show that the incomplete
    // ones left no entries behind.
    const std::vector<uint8_t> bytes = MakeHeader("NorvaWeb", 3, 1, 3);
    WebStreamHeader header;
    for (size_t length = 0; length < bytes.size(); ++length)
        ASSERT_EQ(Parse(bytes, length, header), kWebStreamHeaderIncomplete) << length;
    EXPECT_EQ(Parse(bytes, bytes.size(), header), kWebStreamHeaderParsed);
    EXPECT_EQ(header.levels.size(), 3u);
}

TEST(WebStream, DecodesBothKindsWholeAndInPieces)
{
    for (const bool compressed : {true, false})
    {
        for (const size_t piece : {size_t(0), size_t(1000), size_t(131072)})
        {
            SCOPED_TRACE(std::to_string(compressed) + " piece " + std::to_string(piece));
            WebStream* stream = Decode(Bundle(kTwoFiles, compressed), 0, piece);
            ASSERT_FALSE(stream->HasError()) << stream->GetErrorMessage();
            EXPECT_TRUE(stream->IsFinished());
            const std::vector<WebStreamFileEntry> directory = stream->GetFileStream()->GetDirectory();
            ASSERT_EQ(directory.size(), 2u);
            EXPECT_EQ(directory[0].name, "CAB-one");
            EXPECT_EQ(directory[0].end - directory[0].begin, 300000u);
            EXPECT_EQ(directory[1].name, "CAB-two");
            // A file's begin is an offset into the whole decoded data, which is held in blocks of
            // 102400 bytes. An offset of 300100, for example, is byte 95300 of block 2. Adding 2
            // after the remainder reads the file's third byte and relies on the three bytes lying
            // in one block.
            const uint32_t at = directory[1].begin;
            EXPECT_EQ(directory[1].blocks[at / 102400][at % 102400 + 2], 3);
            stream->Release();
        }
    }
}

TEST(WebStream, CheckedCRCPassesAndAWrongOneFails)
{
    // The checksum covers the decoded contents of the files joined in order, not the compressed
    // bytes or the header.
    std::vector<uint8_t> all(kTwoFiles[0].bytes);
    all.insert(all.end(), kTwoFiles[1].bytes.begin(), kTwoFiles[1].bytes.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, all.data(), static_cast<uInt>(all.size())));
    const std::vector<uint8_t> bytes = Bundle(kTwoFiles, true);
    WebStream* good = Decode(bytes, crc);
    EXPECT_FALSE(good->HasError()) << good->GetErrorMessage();
    EXPECT_TRUE(good->IsFinished());
    good->Release();
    WebStream* bad = Decode(bytes, crc ^ 1);
    EXPECT_TRUE(bad->IsFinished());
    EXPECT_EQ(bad->GetErrorMessage(), FormatString("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load "
                                                   "AssetBundle",
                                                   crc ^ 1, crc));
    bad->Release();
}

TEST(WebStream, PayloadFailuresGiveTheirMessages)
{
    LogCapture log;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
        const char* logged = nullptr;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> bytes = MakeHeader("NorvaWeb", 3);
        // An LZMA header is 5 property bytes and an 8-byte decoded size, 13 in all; this payload
        // ends one byte before that.
        bytes.insert(bytes.end(), 12, 0x5d);
        cases.push_back({"short LZMA header", bytes, "Invalid Norva Web File (LZMA header to short, got 12, needed 13)."});
    }
    {
        std::vector<uint8_t> bytes = MakeHeader("NorvaWeb", 3);
        // The first LZMA property byte packs three settings and must be below 225, so 0xff is
        // refused. The message shows the five property bytes in hex.
        const uint8_t props[13] = {0xff, 0, 0, 0x80, 0, 16, 0, 0, 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), props, props + 13);
        cases.push_back(
            {"bad properties", bytes, "Invalid Norva Web File (Couldn't Decode LZMA Header, Error 8, props: ff00008000)"});
    }
    {
        // The stored payload is longer than complete size - header size (1000 - header).
        std::vector<uint8_t> bytes = MakeHeader("NorvaRaw", 3);
        // The header is 59 bytes long, which leaves 941 for the payload, and 2000 arrive.
        bytes.resize(bytes.size() + 2000, 0);
        cases.push_back({"stored overrun", bytes, "Bad file length.", "Processing more than expected"});
    }
    {
        std::vector<uint8_t> bytes = Bundle({{"../x", {1, 2}}}, false);
        cases.push_back({"unsafe name", bytes, "Invalid Norva Web File (Can't read Directory)."});
    }
    {
        std::vector<uint8_t> bytes = Bundle(kTwoFiles, true);
        bytes.resize(bytes.size() - 100);
        cases.push_back({"cut payload", bytes, "Bad file length."});
    }
    {
        std::vector<uint8_t> bytes = MakeHeader("NorvaRax", 3);
        cases.push_back({"header", bytes, "Invalid Norva Web File (Can't parse header)."});
    }
    // Sizes beyond the download limit fail before anything is decoded.
    {
        // 512 MiB declared by a payload of a few bytes.
        std::vector<uint8_t> bytes = MakeHeader("NorvaWeb", 3);
        // The last 8 bytes are the decoded size, low byte first: 0x20 in the fourth of them means
        // 0x20000000, or 536870912. The limit that applies with the setting unset is 32 MiB.
        const uint8_t lzma[13] = {0x5d, 0, 0, 0x80, 0, 0, 0, 0, 0x20, 0, 0, 0, 0};
        bytes.insert(bytes.end(), lzma, lzma + 13);
        bytes.insert(bytes.end(), 64, 0);
        cases.push_back({"decoded size", bytes,
                         "Invalid Norva Web File (the data declares 536870912 decoded bytes, more than the limit of 33554432 "
                         "bytes (NORVA_DOWNLOAD_LIMIT_MB))."});
    }
    {
        // Version 3: the complete file size is the header's last word but one, the last
        // level's data end the word before.
        std::vector<uint8_t> bytes = MakeHeader("NorvaRaw", 3);
        std::memset(bytes.data() + bytes.size() - 8, 0xff, 4);
        cases.push_back({"complete size", bytes,
                         "Invalid Norva Web File (the header declares 4294967295 bytes, more than the limit of 33554432 bytes "
                         "(NORVA_DOWNLOAD_LIMIT_MB))."});
    }
    {
        std::vector<uint8_t> bytes = MakeHeader("NorvaRaw", 3);
        // Level 0 now ends at 0x7f7f7f7f, which is 2139062143. The complete size stays 1000, so
        // the level's end alone breaks the limit.
        std::memset(bytes.data() + bytes.size() - 12, 0x7f, 4);
        cases.push_back({"level end", bytes,
                         "Invalid Norva Web File (the header declares 2139062143 bytes, more than the limit of 33554432 bytes "
                         "(NORVA_DOWNLOAD_LIMIT_MB))."});
    }
    // Declared outside the block because its case keeps a bare pointer to the text, which must
    // stay valid until the loop below is done.
    std::string unreachable;
    {
        // Within the limit but past the data: the level can never arrive.
        std::vector<uint8_t> bytes = MakeHeader("NorvaRaw", 3);
        const size_t header = bytes.size();
        const uint32_t end = 5000;
        for (int i = 0; i < 4; ++i)
            bytes[header - 12 + i] = static_cast<uint8_t>(end >> (24 - 8 * i));
        // Pads the file to the 1000 bytes its header declares, so that the length is right and the
        // level is the one fault: 941 data bytes against an end of 5000.
        bytes.resize(1000, 0);
        unreachable = FormatString("Invalid Norva Web File (level 0 ends at byte 5000 of the data, which has %zu bytes).",
                                   bytes.size() - header);
        cases.push_back({"unreachable level", bytes, unreachable.c_str()});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a line logged for an earlier case could satisfy the check of a later one.
        log.Clear();
        WebStream* stream = Decode(c.bytes);
        EXPECT_TRUE(stream->HasError());
        EXPECT_TRUE(stream->IsFinished());
        EXPECT_EQ(stream->GetErrorMessage(), c.error);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        stream->Release();
    }
}

TEST(WebStream, ProgressFollowsTheLevelTable)
{
    LogCapture log;
    WebStream* stream = Decode(Bundle(kTwoFiles, false));
    EXPECT_EQ(stream->GetLevelsAvailable(), 1);
    EXPECT_EQ(stream->GetProgress(), 1.0f);
    EXPECT_EQ(stream->GetProgressForLevel(1), 0.0f);
    EXPECT_TRUE(log.Contains("GetProgressForLevel level index is out of range"));
    stream->Release();

    // No levels: ready once decoded, and progress asks for level -1.
    std::vector<uint8_t> bytes = MakeHeader("NorvaRaw", 1, 0, 0);
    const std::vector<uint8_t> data = {0, 0, 0, 0};
    bytes.insert(bytes.end(), data.begin(), data.end());
    // The first stream has already logged the line that is searched for below.
    log.Clear();
    WebStream* empty = Decode(bytes);
    EXPECT_FALSE(empty->HasError()) << empty->GetErrorMessage();
    EXPECT_TRUE(empty->IsFinished());
    EXPECT_EQ(empty->GetProgress(), 0.0f);
    EXPECT_TRUE(log.Contains("GetProgressForLevel level index is out of range"));
    empty->Release();
}

TEST(WebStream, TheLimitIsASetting)
{
    // The size lies between the two limits: 1572864 bytes are more than 1 MiB (1048576) and fewer
    // than 2 MiB (2097152).
    const std::vector<uint8_t> bytes = Bundle({{"CAB-big", std::vector<uint8_t>(1536u << 10, 3)}}, false);
    for (const char* limit : {"1", "2"})
    {
        SCOPED_TRACE(limit);
        // Both values must take effect within one process, so the setting cannot be read once and
        // kept.
        setenv("NORVA_DOWNLOAD_LIMIT_MB", limit, 1);
        WebStream* stream = Decode(bytes);
        EXPECT_EQ(stream->HasError(), limit[0] == '1') << stream->GetErrorMessage();
        stream->Release();
    }
    // The environment belongs to the whole process; tests that run later would otherwise keep the
    // limit of 2.
    unsetenv("NORVA_DOWNLOAD_LIMIT_MB");
}
