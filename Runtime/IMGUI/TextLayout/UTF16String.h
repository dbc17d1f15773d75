// Text as UTF-16 code units, the form the text layout works in: an owned copy,
// or a view of units someone else keeps alive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class UTF16String
{
public:
    UTF16String() = default;
    UTF16String(const UTF16String& other) { CopyFrom(other.Data(), other.Length()); }
    UTF16String& operator=(const UTF16String& other);

    // Invalid UTF-8 sequences become U+FFFD.
    static UTF16String FromUTF8(const char* utf8, size_t length);
    static UTF16String FromUTF8(const std::string& utf8) { return FromUTF8(utf8.data(), utf8.size()); }
    static UTF16String Borrow(const uint16_t* text, int length);

    void CopyFrom(const uint16_t* text, int length);
    void Release();

    const uint16_t* Data() const { return m_Text; }
    int Length() const { return m_Length; }
    uint16_t operator[](int i) const { return m_Text[i]; }
    bool Equals(const UTF16String& other) const;
    std::string ToUTF8() const;

private:
    std::vector<uint16_t> m_Owned;
    const uint16_t* m_Text = nullptr;
    int m_Length = 0;
};
