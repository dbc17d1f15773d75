/*
 * Converts text between UTF-8 and UTF-16 and keeps track of who owns the units. Every read goes
 * through one pointer and length, which refer either to the string's own vector or to a caller's
 * buffer. Copying and assigning always produce an owned copy, so a borrowed string can be stored
 * by copying it.
 */
#include "Runtime/IMGUI/TextLayout/UTF16String.h"

#include <cstring>

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
        CopyFrom(other.Data(), other.Length());
    return *this;
}

UTF16String UTF16String::FromUTF8(const char* utf8, size_t length)
{
    UTF16String out;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(utf8);
    std::vector<uint16_t>& units = out.m_Owned;
    units.reserve(length);
    size_t i = 0;
    while (i < length)
    {
        const uint8_t lead = s[i];
        const int extra = lead < 0x80             ? 0
                          : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3
                                                  : -1;
        // A stray continuation byte or an impossible lead becomes one U+FFFD, and decoding resumes
        // at the next byte.
        if (extra < 0)
        {
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t code = extra == 0 ? lead : extra == 1 ? (lead & 0x1Fu) : extra == 2 ? (lead & 0x0Fu) : (lead & 0x07u);
        bool valid = true;
        for (int k = 1; valid && k <= extra; ++k)
        {
            if (i + size_t(k) >= length || (s[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (s[i + k] & 0x3Fu);
        }
        // Smallest code each length may encode, which rejects overlong forms. C0 80 decodes to 0,
        // below 0x80; only the lead is skipped, so the 80 then yields a second U+FFFD.
        const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (!valid || code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        {
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (code >= 0x10000)
        {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            code -= 0x10000;
            units.push_back(uint16_t(0xD800 + (code >> 10)));
            units.push_back(uint16_t(0xDC00 + (code & 0x3FF)));
        }
        else
            units.push_back(uint16_t(code));
        i += size_t(extra) + 1;
    }
    // Taken only now, when the vector has stopped growing and its storage no longer moves.
    out.m_Text = units.data();
    out.m_Length = int(units.size());
    return out;
}

// The caller must keep the units alive and unchanged for as long as this string is used.
UTF16String UTF16String::Borrow(const uint16_t* text, int length)
{
    UTF16String out;
    out.m_Text = text;
    out.m_Length = length;
    return out;
}

void UTF16String::CopyFrom(const uint16_t* text, int length)
{
    // Copied before the old storage is let go, because text may point into m_Owned.
    std::vector<uint16_t> copy(text, text + length);
    m_Owned.swap(copy);
    m_Text = m_Owned.data();
    m_Length = length;
}

void UTF16String::Release()
{
    m_Owned.clear();
    m_Owned.shrink_to_fit();
    m_Text = nullptr;
    m_Length = 0;
}

bool UTF16String::Equals(const UTF16String& other) const
{
    // The length test keeps memcmp away from the null pointer of an empty string.
    return m_Length == other.m_Length && (m_Length == 0 || std::memcmp(m_Text, other.m_Text, size_t(m_Length) * 2) == 0);
}

std::string UTF16String::ToUTF8() const
{
    std::string out;
    for (int i = 0; i < m_Length; ++i)
    {
        uint32_t c = m_Text[i];
        // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < m_Length && m_Text[i + 1] >= 0xDC00 && m_Text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (m_Text[++i] - 0xDC00u);
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                    char(0x80 | (c & 0x3F))};
    }
    return out;
}
