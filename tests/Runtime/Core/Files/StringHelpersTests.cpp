// String and number helpers, GUID text and the Murmur hashes, as tables of cases.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/Files/GUID.h"
#include "Runtime/Core/Files/MurmurHash.h"
#include "Runtime/Core/Files/StringHelpers.h"

namespace
{
// Checks string, version, GUID, hash and UTF conversion helpers, mostly through tables whose rows
// are run in a loop and printed on failure. Many rows sit at an edge: empty text, a limit just
// reached, a near match. Expected values are exact results and not just signs or success flags, so
// they fix the encodings that callers can rely on. No state is shared between the tests.
typedef std::vector<std::string> Strings;
}

TEST(StringHelpers, StrICmpAndStrCmp)
{
    struct Case
    {
        const char* a;
        const char* b;
        int icmp;
        int cmp;
    };
    // The result is the difference of the first characters that differ, and an ended string counts
    // as 0: "ab" against "abc" gives 0 - 'c', which is -99. StrICmp folds to lower case, so "A"
    // against "[" gives 97 - 91 = 6, while StrCmp gives 65 - 91 = -26. Bytes above 127 count as
    // negative.
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"ABC", "abc", 0, 'A' - 'a'},
        {"Tag", "tAG", 0, 'T' - 't'},
        {"abc", "abd", 'c' - 'd', 'c' - 'd'},
        {"ab", "abc", -'c', -'c'},
        {"abc", "AB", 'c', 'a' - 'A'},
        {"[", "a", '[' - 'a', '[' - 'a'}, // '[' folds to nothing: compared as it is
        {"A", "[", 'a' - '[', 'A' - '['},
        {"\xC4", "a", static_cast<signed char>('\xC4') - 'a', static_cast<signed char>('\xC4') - 'a'},
        {"", "", 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(StrICmp(c.a, c.b), c.icmp) << c.a << " / " << c.b;
        EXPECT_EQ(StrCmp(c.a, c.b), c.cmp) << c.a << " / " << c.b;
    }
}

TEST(StringHelpers, BeginsWithAndStringToInt)
{
    EXPECT_TRUE(BeginsWith("sharedassets0.assets", "sharedassets"));
    EXPECT_TRUE(BeginsWith("abc", ""));
    // A prefix longer than the text doesn't match, and the comparison heeds case.
    EXPECT_FALSE(BeginsWith("ab", "abc"));
    EXPECT_FALSE(BeginsWith("Shared", "shared"));

    EXPECT_EQ(StringToInt("42"), 42);
    // Leading blanks are skipped and parsing stops at the first character that is no digit. Text
    // without a number gives 0, the same as "0" would.
    EXPECT_EQ(StringToInt("  -17xyz"), -17);
    EXPECT_EQ(StringToInt("x"), 0);
}

TEST(StringHelpers, SimpleStringToFloat)
{
    struct Case
    {
        const char* text;
        float value;
        int consumed;
    };
    // The consumed count covers the sign and the dot: "-12.5x" uses five characters and stops at
    // 'x'. A lone "-" uses one and gives zero, so a count above 0 doesn't prove that digits were
    // found. Since -0.0f equals 0.0f, the sign of that zero is not checked.
    const Case cases[] = {
        {"-12.5x", -12.5f, 5}, {".5", 0.5f, 2},       {"+3", 3.0f, 2},
        {"7.", 7.0f, 2},       {"0.125;", 0.125f, 5}, {"1e5", 1.0f, 1}, // no exponent
        {"abc", 0.0f, 0},      {"-", -0.0f, 1},       {"", 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at -1 so that an expected 0 proves the count was written.
        int consumed = -1;
        EXPECT_EQ(SimpleStringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
        // The count is optional; a null pointer doesn't change the value.
        EXPECT_EQ(SimpleStringToFloat(c.text, nullptr), c.value) << c.text;
    }
}

TEST(StringHelpers, SplitStringDropsEmptyPieces)
{
    struct Case
    {
        const char* text;
        char separator;
        Strings pieces;
    };
    // Separators at the start, at the end or next to each other give no empty pieces, so ",a,,b,"
    // has two. The position of an empty field is lost.
    const Case cases[] = {
        {",a,,b,", ',', {"a", "b"}}, {"a b c", ' ', {"a", "b", "c"}}, {"one", ',', {"one"}}, {"", ',', {}}, {",,,", ',', {}},
        {"x_y", '_', {"x", "y"}},
    };
    for (const Case& c : cases)
    {
        // Both overloads have to agree, the one with a pointer and length and the one with a
        // string.
        EXPECT_EQ(SplitString(c.text, strlen(c.text), c.separator), c.pieces) << c.text;
        EXPECT_EQ(SplitString(std::string(c.text), c.separator), c.pieces) << c.text;
    }
    // Only the given length is split.
    EXPECT_EQ(SplitString("a,b,c", 3, ','), (Strings{"a", "b"}));
}

TEST(StringHelpers, ConcatStrings)
{
    EXPECT_EQ(ConcatStrings("Library/", "file"), "Library/file");
    EXPECT_EQ(ConcatStrings(std::string("a"), ""), "a");
    EXPECT_EQ(ConcatStrings("", ""), "");
}

TEST(StringHelpers, ReplaceAllFrom)
{
    struct Case
    {
        const char* text;
        const char* search;
        const char* replacement;
        size_t start;
        const char* expected;
    };
    // Replacement runs forward and continues behind the inserted text. That is why "a" can be
    // replaced by "aa": three letters become six, where searching the inserted text again would
    // never end.
    const Case cases[] = {
        {"gl_FragColor = c; gl_FragColor *= 2;", "gl_FragColor", "_patchFragColor", 0,
         "_patchFragColor = c; _patchFragColor *= 2;"},
        {"aXbXc", "X", "-", 2, "aXb-c"}, // before the start stays
        {"aaa", "a", "aa", 0, "aaaaaa"}, // no rescanning of replacements
        {"abab", "ab", "", 0, ""},
        {"abc", "x", "y", 0, "abc"},
        {"abc", "c", "d", 10, "abc"}, // start past the end
        {"abc", "", "z", 0, "abc"},   // an empty search changes nothing
    };
    for (const Case& c : cases)
    {
        // A copy, because the replacement is made in place.
        std::string text = c.text;
        ReplaceAllFrom(text, c.search, c.replacement, c.start);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(StringHelpers, HexConversions)
{
    unsigned char bytes[4] = {};
    // The count is in output bytes, not characters, so 4 reads eight digits. Both letter cases are
    // accepted, even within one pair.
    HexStringToBytes("0aFf7B10", 4, bytes);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x7B);
    EXPECT_EQ(bytes[3], 0x10);

    // Letters past 'f' count on (g = 16); the high nibble's excess is shifted out.
    HexStringToBytes("0g", 1, bytes);
    EXPECT_EQ(bytes[0], 16);
    HexStringToBytes("g1", 1, bytes);
    // 16 << 4 is 256, and with the low digit 257. The byte keeps the low eight bits, which leaves
    // 1.
    EXPECT_EQ(bytes[0], static_cast<unsigned char>((16 << 4) | 1));

    const unsigned char data[] = {0x00, 0x9c, 0xAB, 0xff};
    // Digits are written in lower case, two for each byte, with leading zeros kept.
    EXPECT_EQ(BytesToHexString(data, 4), "009cabff");
    EXPECT_EQ(BytesToHexString(data, 0), "");
    // The filler shows how far BytesToHex writes: two bytes give four characters and no
    // terminating zero. The zero that ends the comparison is the array's own.
    char out[9] = "########";
    BytesToHex(data + 1, 2, out);
    EXPECT_STREQ(out, "9cab####");

    unsigned char back[4] = {};
    HexStringToBytes(BytesToHexString(data, 4).c_str(), 4, back);
    EXPECT_EQ(memcmp(back, data, 4), 0);
}

TEST(StringHelpers, GetNumericVersion)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
    };
    // The digits are packed as they are read: two for the major version, one each for the next two
    // parts, one for the type and three for the number. So "19.1.0f1" starts with 0x19, not with
    // 0x13. The type digit is 2 for 'd', 4 for 'a', 6 for 'b', 8 for 'f' and 'R', and A for 'p'. A
    // version that stops before the type gets 8, but empty text gives 0.
    const Case cases[] = {
        {"4.6.3f1", 0x04638001u},
        {"2.6.1f3", 0x02618003u},
        {"3.0.0a1", 0x03004001u},
        {"4", 0x04008000u},
        {"19.1.0f1", 0x19108001u},
        {"5.1.2p3", 0x0512A003u},
        {"5.1.2b12", 0x05126012u},
        {"5.1.2d123", 0x05122123u},
        {"5.1.2R7", 0x05128007u},
        {"5.1.2x7", 0x05120007u}, // unknown type letter
        {"4.6", 0x04608000u},
        {"4.6.3", 0x04638000u},
        {"4.6.3f", 0x04638000u},
        {"4.6.3f12345", 0x04638123u}, // three digits at most
        {"", 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(GetNumericVersion(c.text)), c.expected) << c.text;

    // Later versions compare larger.
    EXPECT_GT(GetNumericVersion("4.6.3f1"), GetNumericVersion("2.6.1f3"));
    // The type digit stands above the number, so it decides first: any 'p' is larger than an 'f'
    // of the same version.
    EXPECT_GT(GetNumericVersion("4.6.3p1"), GetNumericVersion("4.6.3f1"));
    // 0x04638001 against 0x04636009: the larger build number of the beta doesn't outweigh its
    // lower type.
    EXPECT_GT(GetNumericVersion("4.6.3f1"), GetNumericVersion("4.6.3b9"));
}

TEST(GUID, ToStringWritesEachWordFromItsLowestNibble)
{
    // The digits of a word are written lowest first, the reverse of normal hex notation: 1 becomes
    // "10000000" and 0x10 becomes "01000000". Text written the usual way round would not match.
    const uint32_t words[4] = {0u, 1u, 0x10u, 0xFFFFFFFFu};
    EXPECT_EQ(GUIDToString(words),
              "00000000"
              "10000000"
              "01000000"
              "ffffffff");

    // The struct overload has to give the same digit order as the plain array.
    NorvaGUID guid = {{0x12345678u, 0x9ABCDEF0u, 0u, 0u}};
    EXPECT_EQ(GUIDToString(guid),
              "87654321"
              "0fedcba9"
              "00000000"
              "00000000");
}

TEST(GUID, CreateGUIDMakesRandomVersion4Identifiers)
{
    const NorvaGUID a = CreateGUID();
    const NorvaGUID b = CreateGUID();
    EXPECT_NE(memcmp(&a, &b, sizeof(a)), 0);

    unsigned char bytes[16];
    // The version and variant fields are defined by byte position, so the words are looked at as
    // bytes in memory.
    memcpy(bytes, a.data, sizeof(bytes));
    // The high half of byte 6 holds the version, and the top two bits of byte 8 hold the variant,
    // binary 10. The other bits are random and can't be checked.
    EXPECT_EQ(bytes[6] >> 4, 4);
    EXPECT_EQ(bytes[8] >> 6, 2);
    // Four words of eight digits, with no hyphens between them.
    EXPECT_EQ(GUIDToString(a).size(), 32u);
}

namespace
{
// The published verification: hash keys {}, {0}, {0,1}, ... {0..254} with seed 256 - length,
// then hash the concatenated results with seed 0; the first four bytes, little-endian.
template<typename HashFunction>
uint32_t VerificationValue(HashFunction hash, size_t hashBytes)
{
    unsigned char key[256] = {};
    // One slot for each of the 256 results: 1024 bytes for a 4-byte hash, 2048 for an 8-byte one.
    std::vector<unsigned char> hashes(hashBytes * 256);
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<unsigned char>(i);
        // The length is i, so key[i], set just above, is not part of this round and comes in with
        // the next. Round 0 hashes an empty key with seed 256, and round 255 hashes 255 bytes with
        // seed 1.
        hash(key, i, static_cast<uint32_t>(256 - i), &hashes[i * hashBytes]);
    }
    std::vector<unsigned char> final(hashBytes);
    hash(hashes.data(), static_cast<int>(hashes.size()), 0u, final.data());
    // Needs hashBytes to be at least 4. The top byte is widened to unsigned first, because a value
    // from 0x80 up, shifted by 24, would run into the sign bit of an int.
    return final[0] | (final[1] << 8) | (final[2] << 16) | (static_cast<uint32_t>(final[3]) << 24);
}
}

TEST(MurmurHash, MatchesThePublishedVerificationValues)
{
    // The adapters bring both hashes to one signature and copy the result out in the machine's
    // byte order, which the published values expect to be little-endian.
    auto hash2A = [](const void* data, int length, uint32_t seed, unsigned char* out) {
        const uint32_t h = ComputeMurmurHash2A(data, length, seed);
        memcpy(out, &h, sizeof(h));
    };
    auto hash64 = [](const void* data, int length, uint32_t seed, unsigned char* out) {
        const uint64_t h = ComputeMurmurHash64(data, length, seed);
        memcpy(out, &h, sizeof(h));
    };
    EXPECT_EQ(VerificationValue(hash2A, 4), 0x7FBD4396u);
    // The wider hash feeds eight bytes per key into the last round, but just the first four bytes
    // of the final result are compared.
    EXPECT_EQ(VerificationValue(hash64, 8), 0x1F0D3804u);
}

TEST(MurmurHash, HighSeedHalfAndUnalignedData)
{
    // A 12-byte key with a seed whose high half is set (as the voxel cache hashes its cells),
    // checked against an independent computation.
    const char cell[] = "0123456789ab";
    // Twelve bytes are one full 8-byte block and a tail of four, so both paths of the hash are
    // covered.
    EXPECT_EQ(ComputeMurmurHash64(cell, 12, 0xDEADBEEF186726FEull), 0xf6e3a1cf81d03281ull);
    // Five bytes are likewise one 4-byte block and a tail of one.
    EXPECT_EQ(ComputeMurmurHash2A("hello", 5, 0x9747B28Cu), 0xf78ab527u);

    // Blocks are read the same wherever they sit in memory.
    alignas(8) unsigned char buffer[32] = {};
    // The buffer is aligned to 8, which makes the address one byte further misaligned for certain.
    memcpy(buffer + 1, cell, 12);
    EXPECT_EQ(ComputeMurmurHash64(buffer + 1, 12, 7), ComputeMurmurHash64(cell, 12, 7));
    EXPECT_EQ(ComputeMurmurHash2A(buffer + 1, 12, 7), ComputeMurmurHash2A(cell, 12, 7));
}

TEST(StringHelpers, WordsInBlankSeparatedLists)
{
    const char* list = "GL_OES_depth_texture GL_OES_depth24 GL_EXT_x";
    struct Case
    {
        const char* word;
        bool found;
    };
    // A word has to be bounded by blanks or by the ends of the list. "GL_OES_depth" is the start
    // of two entries and "depth24" the end of one, yet neither counts. A search text that contains
    // a blank is not a word, even though it occurs in the list as it stands.
    const Case cases[] = {
        {"GL_OES_depth_texture", true},
        {"GL_OES_depth24", true},
        {"GL_EXT_x", true},
        {"GL_OES_depth", false},
        {"depth24", false},
        {"GL_OES_depth24 GL_EXT_x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindWordInSpaceList(list, c.word), c.found) << c.word;
    // A null on either side means not found.
    EXPECT_FALSE(FindWordInSpaceList(list, nullptr));
    EXPECT_FALSE(FindWordInSpaceList(nullptr, "GL_EXT_x"));
    // A later whole occurrence counts after an earlier partial one.
    EXPECT_TRUE(FindWordInSpaceList("GL_Ab GL_A", "GL_A"));
}

TEST(StringHelpers, Utf8ToUtf16IsLenientOnlyAboutReplacedCodePoints)
{
    typedef std::vector<uint16_t> Units;
    struct Case
    {
        std::string text;
        bool converted;
        Units units;
    };
    // The third row needs a surrogate pair: U+1F436 less 0x10000 is 0xF436, whose upper bits give
    // 0xD83D and whose low ten bits, 0x036, give 0xDC36. The rows that fail expect no units at
    // all, even "ok\x80" with its two good characters in front. Overlong forms such as C1 BF and
    // E0 9F BF are refused as well.
    const Case cases[] = {
        {"a\xC3\xA9", true, {0x61, 0xE9}},
        {"\xE2\x82\xAC", true, {0x20AC}},
        {"\xF0\x9F\x90\xB6", true, {0xD83D, 0xDC36}},
        // Ill-formed sequences fail the whole text, surrogates and code points past
        // U+10FFFF among them (their second bytes are out of range).
        {"\xED\xA0\x80x", false, {}},
        {"\xF4\x90\x80\x80", false, {}},
        {"ok\x80", false, {}},
        {"\xC1\xBF", false, {}},
        {"\xF5\x80\x80\x80", false, {}},
        {"\xE0\x9F\xBF", false, {}},
        {"\xF0\x8F\xBF\xBF", false, {}},
        {"\xC3\x28", false, {}},
        // A sequence cut off by the end ends the text successfully.
        {"ab\xE2\x82", true, {0x61, 0x62}},
    };
    for (const Case& c : cases)
    {
        // New for each row, so units from an earlier row can't be mistaken for output of this one.
        Units out;
        EXPECT_EQ(Utf8ToUtf16(c.text, out), c.converted) << c.text;
        EXPECT_EQ(out, c.units) << c.text;
    }
    // An output without room for a surrogate pair ends the text before it.
    uint16_t small[2] = {0, 0};
    // A starting value that can't be a right answer, so the check below proves it was written.
    size_t written = 9;
    // The five bytes need three units, one for 'a' and two for the pair. After 'a' one unit is
    // free, and half a pair is never written, so the count is 1 and the call still succeeds. A
    // caller has to compare lengths to notice the cut.
    EXPECT_TRUE(Utf8ToUtf16("a\xF0\x9F\x90\xB6", 5, small, 2, written));
    EXPECT_EQ(written, 1u);
}
