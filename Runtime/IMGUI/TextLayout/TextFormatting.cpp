// The markup scanner: tag words, values, colours and image attributes.
#include "Runtime/IMGUI/TextLayout/TextFormatting.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The index of a word here is the number the scanners return and the code tests, so the order is
// fixed: 0 to 5 are tags, parallel to kTagKinds, and 6 to 9 are quad attributes, parallel to the
// four fields of the image rectangle.
const char* const kTagWords[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
const int kTagWordCount = 10;
const int32_t kTagKinds[] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatImage};

struct NamedColor
{
    const char* name;
    uint32_t rgba;
};
const NamedColor kColorWords[] = {
    {"red", 0xff0000ff},    {"cyan", 0x00ffffff},    {"blue", 0x0000ffff},  {"darkblue", 0x0000a0ff}, {"lightblue", 0xadd8e6ff},
    {"purple", 0x800080ff}, {"yellow", 0xffff00ff},  {"lime", 0x00ff00ff},  {"fuchsia", 0xff00ffff},  {"white", 0xffffffff},
    {"silver", 0xc0c0c0ff}, {"grey", 0x808080ff},    {"black", 0x000000ff}, {"orange", 0xffa500ff},   {"brown", 0xa52a2aff},
    {"maroon", 0x800000ff}, {"green", 0x008000ff},   {"olive", 0x808000ff}, {"navy", 0x000080ff},     {"teal", 0x008080ff},
    {"aqua", 0x00ffffff},   {"magenta", 0xff00ffff},
};

char Fold(uint16_t unit)
{
    const char c = char(unit & 0xFF);
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether the word lies at start (folded), followed by at least one character.
bool WordAt(const UTF16String& text, int start, const char* word)
{
    const int length = int(std::strlen(word));
    // At least one unit must remain after the word, so that callers can read text[after] without a
    // bounds check.
    if (start + length >= text.Length())
        return false;
    for (int k = 0; k < length; ++k)
        if (Fold(text[start + k]) != word[k])
            return false;
    return true;
}

// A character that is no hex digit counts as 0 rather than failing, so #zz0000 parses as opaque
// black.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

ColorRGBA32 FromRGBA(uint32_t rgba)
{
    return ColorRGBA32(uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba));
}
}

// On a match position moves to the unit after the word; otherwise it is left alone, though closing
// may have been written. For a closing b tag at 0 the word starts at 2, closing is true and
// position becomes 3.
int MatchFormatTag(const UTF16String& text, int& position, bool& closing)
{
    const int p = position;
    if (p >= text.Length() || text[p] != '<' || p + 1 >= text.Length())
        return -1;
    closing = text[p + 1] == '/';
    const int start = closing ? p + 2 : p + 1;
    for (int w = 0; w < kTagWordCount; ++w)
    {
        if (!WordAt(text, start, kTagWords[w]))
            continue;
        const int after = start + int(std::strlen(kTagWords[w]));
        const uint16_t next = text[after];
        // The delimiter rejects mere prefixes: b also matches the start of a longer word, and the
        // loop then goes on to later entries. A closing tag takes no value, and a space is
        // accepted after quad alone, since its attributes follow.
        if ((next == '=' && !closing) || (next == ' ' && w == 5) || next == '>')
        {
            position = after;
            return w;
        }
    }
    return -1;
}

int MatchTagAttribute(const UTF16String& text, int& position)
{
    for (int w = 0; w < kTagWordCount; ++w)
    {
        if (!WordAt(text, position, kTagWords[w]))
            continue;
        const int after = position + int(std::strlen(kTagWords[w]));
        if (text[after] == '=')
        {
            position = after;
            return w;
        }
    }
    return -1;
}

std::string ReadTagValue(const UTF16String& text, int& position, bool stopAtSpace)
{
    std::string value;
    if (position >= text.Length() || text[position] != '=')
        return value;
    int p = position + 1;
    for (; p < text.Length(); ++p)
    {
        const uint16_t c = text[p];
        if (c == '>' || (stopAtSpace && c == ' '))
            break;
        value += char(c & 0xFF);
    }
    position = p;
    // At least three characters, so a pair of quotes with nothing between them stays as it is.
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA32 ParseTagColor(const std::string& value)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        std::string hex = value;
        // The short forms double each digit: #f80 becomes #ff8800, which gives 255, 136, 0.
        if (hex.size() == 4 || hex.size() == 5)
        {
            hex = "#";
            for (size_t i = 1; i < value.size(); ++i)
                hex += {value[i], value[i]};
        }
        if (hex.size() != 7 && hex.size() != 9)
            return white;
        uint8_t bytes[4] = {255, 255, 255, 255};
        for (size_t b = 0; b < (hex.size() - 1) / 2; ++b)
            bytes[b] = uint8_t(HexDigit(hex[1 + 2 * b]) * 16 + HexDigit(hex[2 + 2 * b]));
        return ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    for (const NamedColor& named : kColorWords)
        if (strcasecmp(named.name, value.c_str()) == 0)
            return FromRGBA(named.rgba);
    return white;
}

void ParseQuadAttributes(const UTF16String& text, int& position, TextFormatChange& change)
{
    // Ends on the closing '>' or at the end of the text. The loop always advances: a match moves
    // position on to the '=', and anything else is stepped over one unit at a time, as is the '='
    // after b, i or quad, whose values are not read.
    while (position < text.Length() && text[position] != '>')
    {
        const int w = MatchTagAttribute(text, position);
        if (w < 0)
        {
            ++position;
            continue;
        }
        if (w == 2 || w == 3 || w == 4 || w >= 6)
        {
            const std::string value = ReadTagValue(text, position, true);
            if (w == 2)
            {
                change.flags |= kFormatColor;
                change.color = ParseTagColor(value);
            }
            else if (w == 3)
            {
                change.flags |= kFormatSize;
                change.size = std::atoi(value.c_str());
            }
            else if (w == 4)
            {
                change.flags |= kFormatMaterial;
                change.material = std::atoi(value.c_str());
            }
            else
            {
                float v = 0.0f;
                std::sscanf(value.c_str(), "%f", &v);
                // In the order of words 6 to 9, so w - 6 picks the field; a value that does not
                // parse leaves v at 0.
                float* fields[] = {&change.imageRect.x, &change.imageRect.y, &change.imageRect.width, &change.imageRect.height};
                *fields[w - 6] = v;
            }
        }
    }
}

bool ValidateFormatNesting(const TextFormatChanges& changes)
{
    std::vector<int32_t> open;
    for (const TextFormatChange& change : changes)
    {
        if ((change.flags & kFormatClose) == 0)
        {
            open.push_back(change.flags);
            continue;
        }
        // A close must name the innermost open tag with exactly its flags: b, i, then closing b
        // finds i on top and fails.
        if (open.empty() || (change.flags & ~kFormatClose) != open.back())
            return false;
        open.pop_back();
    }
    return open.empty();
}

void ParseFormatChanges(const UTF16String& text, TextFormatChanges& out, float scale)
{
    out.clear();
    int p = 0;
    while (p < text.Length())
    {
        int position = p;
        bool closing = false;
        const int w = MatchFormatTag(text, position, closing);
        if (w < 0)
        {
            ++p;
            continue;
        }
        TextFormatChange change;
        change.start = p;
        // The attribute words have no kind; used as a tag, such a word becomes a close that
        // matches no open tag, and the nesting check then drops all markup of the text.
        change.flags = w <= 5 ? kTagKinds[w] : kFormatClose;
        // A closing tag has no value to read. The size rounds to nearest: 15 at scale 0.5 gives
        // floor(7.5 + 0.5) = 8.
        if (closing)
            change.flags |= kFormatClose;
        else if (w == 2)
            change.color = ParseTagColor(ReadTagValue(text, position, false));
        else if (w == 3)
            change.size = int32_t(std::floor(scale * float(std::atoi(ReadTagValue(text, position, false).c_str())) + 0.5f));
        else if (w == 4)
            change.material = std::atoi(ReadTagValue(text, position, false).c_str());
        else if (w == 5)
            ParseQuadAttributes(text, position, change);
        change.length = position - change.start + 1;
        out.push_back(change);
        // An image closes itself.
        if (w == 5)
        {
            // The copy keeps the same flags, including those the attributes added, so that it
            // pairs with its opening in the nesting check; length 0 keeps the tag's characters
            // from being counted twice.
            TextFormatChange self = change;
            self.flags |= kFormatClose;
            self.length = 0;
            out.push_back(self);
        }
        p = position + 1;
    }
    if (!ValidateFormatNesting(out))
        out.clear();
}
