// String and number helpers.
#include "Runtime/Core/Files/StringHelpers.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Converts, compares, splits and packs text without keeping any state between calls. Character
// tests are written out for ASCII and so ignore the locale. The parsers mostly take what they can
// and report no error, while Utf8ToUtf16 returns false on ill-formed input. Functions that write
// to a raw output pointer rely on the caller for enough room, except Utf8ToUtf16, which takes a
// capacity.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A character that is neither a digit nor an ASCII letter counts as 0, so bad input is not
// reported; callers must pass hexadecimal digits.
inline int HexNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return 0;
}

// The codes rise in the order d, a, b, f or r, p, so that packed versions differing only in type
// compare in that order. An unknown letter gets 0 and sorts below them all.
int ReleaseTypeCode(char c)
{
    switch (ToLowerASCII(c))
    {
    case 'd':
        return 0x2;
    case 'a':
        return 0x4;
    case 'b':
        return 0x6;
    case 'f':
    case 'r':
        return 0x8;
    case 'p':
        return 0xA;
    default:
        return 0;
    }
}

// The last decimal digits of a part, never negative, so that no part spills into its neighbour.
inline unsigned int LastDigits(int value, int modulo)
{
    // The remainder takes the sign of value: '-' read as a digit is -3, and -3 % 10 stays -3,
    // which becomes 7 here.
    int r = value % modulo;
    return static_cast<unsigned int>(r < 0 ? r + modulo : r);
}
}

std::string ToLowerASCII(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        c = ToLowerASCII(c);
    return lower;
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // The cast fixes the signedness, which differs between platforms for plain char. Bytes
        // from 0x80 up are therefore negative and sort before ASCII everywhere.
        const signed char ca = static_cast<signed char>(ToLowerASCII(*a));
        const signed char cb = static_cast<signed char>(ToLowerASCII(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const signed char ca = static_cast<signed char>(*a);
        const signed char cb = static_cast<signed char>(*b);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

bool BeginsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// strtol skips leading white space, stops at the first character that is not a digit, and gives 0
// when there is no number.
int StringToInt(const char* text) { return static_cast<int>(strtol(text, nullptr, 10)); }

float SimpleStringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    while (IsDigit(*p))
    {
        value = value * 10.0 + (*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        // Each fraction digit counts a tenth of the one before: "2.75" adds 7 * 0.1 and then 5 *
        // 0.01 to 2.
        double weight = 0.1;
        while (IsDigit(*p))
        {
            value += (*p - '0') * weight;
            weight *= 0.1;
            ++p;
        }
    }
    // Text with no number gives 0 characters, but a lone sign or point is counted as used.
    if (consumed)
        *consumed = static_cast<int>(p - text);
    return static_cast<float>(negative ? -value : value);
}

std::vector<std::string> SplitString(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // The loop includes i == length to flush the last piece; that test comes first, so
    // text[length] is not read. "a,,b" gives "a" and "b".
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

std::vector<std::string> SplitString(const std::string& text, char separator)
{
    return SplitString(text.data(), text.size(), separator);
}

std::string ConcatStrings(const char* a, const char* b)
{
    std::string result(a);
    result += b;
    return result;
}

std::string ConcatStrings(const std::string& a, const char* b) { return a + b; }

void ReplaceAllFrom(std::string& text, const std::string& search, const std::string& replacement, size_t startPosition)
{
    if (search.empty())
        return;
    size_t pos = text.find(search, startPosition);
    while (pos != std::string::npos)
    {
        text.replace(pos, search.size(), replacement);
        // Resuming after the inserted text keeps a replacement that contains the search text, such
        // as "a" to "aa", from matching itself forever.
        pos = text.find(search, pos + replacement.size());
    }
}

void HexStringToBytes(const char* text, size_t count, void* out)
{
    unsigned char* bytes = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((HexNibble(text[2 * i]) << 4) | HexNibble(text[2 * i + 1]));
}

void BytesToHex(const void* data, size_t count, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
}

std::string BytesToHexString(const void* data, size_t count)
{
    std::string result(2 * count, '0');
    if (count > 0)
        BytesToHex(data, count, &result[0]);
    return result;
}

int GetNumericVersion(const char* version)
{
    if (version == nullptr || version[0] == 0)
        return 0;

    const char* p = version;
    int major = *p++ - '0';
    if (IsDigit(*p))
        major = major * 10 + (*p++ - '0');

    int minor = 0;
    int patch = 0;
    int type = 'r';
    int number = 0;
    int* const dottedParts[] = {&minor, &patch};
    bool ended = false;
    // A part is taken only after a '.', one character each. In "5.2f1" the patch step sees 'f',
    // moves nothing and leaves patch 0, so 'f' is then read as the type.
    for (int* part : dottedParts)
    {
        if (*p == 0)
        {
            // The text ended early, so the defaults stand: "5.2" packs to 0x05208000, with type
            // 'r' and number 0.
            ended = true;
            break;
        }
        if (*p == '.')
        {
            ++p;
            if (*p != 0)
                *part = *p++ - '0';
        }
    }
    if (!ended && *p != 0)
    {
        type = *p++;
        // At most three characters are read, and none is checked to be a digit; LastDigits below
        // keeps the result within its field.
        for (int digits = 0; digits < 3 && *p != 0; ++digits)
            number = number * 10 + (*p++ - '0');
    }

    const unsigned int majorDigits = LastDigits(major, 100);
    const unsigned int numberDigits = LastDigits(number, 1000);
    // Each decimal digit gets its own four bits, so number 123 fills the low bits as 0x123.
    const unsigned int packed = ((majorDigits / 10) << 28) | ((majorDigits % 10) << 24) | (LastDigits(minor, 10) << 20) |
                                (LastDigits(patch, 10) << 16) |
                                (static_cast<unsigned int>(ReleaseTypeCode(static_cast<char>(type))) << 12) |
                                ((numberDigits / 100) << 8) | (((numberDigits / 10) % 10) << 4) | (numberDigits % 10);
    return static_cast<int>(packed);
}

bool FindWordInSpaceList(const char* list, const char* word)
{
    if (list == nullptr || word == nullptr || word[0] == '\0' || std::strchr(word, ' ') != nullptr)
        return false;
    const size_t length = std::strlen(word);
    // The search resumes one character on, since a rejected hit may be followed by a real one:
    // "ab" in "xab ab" fails after 'x' and matches at the end.
    for (const char* at = std::strstr(list, word); at != nullptr; at = std::strstr(at + 1, word))
    {
        // The test for the list's start must come first, as at[-1] would otherwise read before the
        // list.
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

bool Utf8ToUtf16(const char* text, size_t byteCount, uint16_t* output, size_t capacity, size_t& written)
{
    written = 0;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(text);
    size_t at = 0, out = 0;
    while (at < byteCount)
    {
        const uint8_t lead = in[at];
        const int trail = lead < 0x80 ? 0 : lead < 0xC2 ? -1 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead <= 0xF4 ? 3 : -1;
        if (trail < 0)
            return false;
        // The last trail byte sits at index at + trail. If that is past the input, the units
        // converted so far are kept and the cut sequence is ignored.
        if (at + size_t(trail) >= byteCount && trail > 0)
            break;
        // The shift leaves only the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or
        // three trail bytes.
        uint32_t code = trail == 0 ? lead : lead & (0x3Fu >> trail);
        for (int k = 1; k <= trail; ++k)
        {
            const uint8_t next = in[at + size_t(k)];
            bool bad = next < 0x80 || next > 0xBF;
            // Only the second byte has narrower limits: after 0xE0 and 0xF0 they exclude overlong
            // forms, after 0xED surrogates, and after 0xF4 values above U+10FFFF.
            if (k == 1)
                bad = bad || (lead == 0xE0 && next < 0xA0) || (lead == 0xED && next > 0x9F) || (lead == 0xF0 && next < 0x90) ||
                      (lead == 0xF4 && next > 0x8F);
            if (bad)
            {
                written = 0;
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            code = 0xFFFD;
        const size_t units = code > 0xFFFF ? 2 : 1;
        // Checked before storing, so a surrogate pair is never split when one unit of room is
        // left.
        if (out + units > capacity)
            break;
        if (units == 2)
        {
            // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D and its low ten bits
            // 0x200 give 0xDE00.
            output[out++] = uint16_t(0xD800 + ((code - 0x10000) >> 10));
            output[out++] = uint16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            output[out++] = uint16_t(code);
        at += size_t(trail) + 1;
    }
    written = out;
    return true;
}

bool Utf8ToUtf16(const std::string& text, std::vector<uint16_t>& output)
{
    // One to three bytes become one unit and four bytes become two, so the byte count is always
    // enough room.
    output.resize(text.size());
    size_t written = 0;
    const bool converted = Utf8ToUtf16(text.data(), text.size(), output.data(), output.size(), written);
    // On failure written is 0, which empties the output.
    output.resize(written);
    return converted;
}
