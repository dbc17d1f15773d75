// The text layout's run over a text: markup, characters, spaces, tabs and
// newlines, line breaking and alignment.
#include "Runtime/IMGUI/TextLayout/TextLayout.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/IMGUI/TextLayout/TextFormatting.h"
#include "Runtime/Text/Font.h"

namespace
{
// Lays out one UTF-16 text in a single forward pass: it writes quads, cursor positions and
// advances at a moving pen and closes lines as they fill up or meet a newline. Prepare must come
// first, because it parses the markup, caches the glyphs and sizes the arrays that Run indexes.
// Run then takes one index at a time, applies pending markup to the format stack and hands the
// character to the tab, space, newline or glyph path. Those paths share the pen and the word, line
// and whitespace state. Closing a line shifts vertices already written, so vertex index equals
// four times character index.
float RoundHalfUp(float v) { return std::floor(v + 0.5f); }

// Rounds half away from zero's lower neighbour: adds 0.5 and truncates,
// stepping down first for negative sums.
int RoundPixelSize(float v)
{
    float sum = v + 0.5f;
    // The cast truncates toward zero, so a negative sum is pushed down first: -1.7 gives -1.2,
    // then about -2.2, and so -2, where truncation by itself would give -1.
    if (sum < 0.0f)
        sum += -0.99999994f;
    return int(sum);
}

// The kerning entry of (first, second), both taken as signed bytes.
bool FindKerning(const KerningValues& table, int first, int second, float& offset)
{
    // The binary search needs the table sorted by these same signed bytes, first character before
    // second. A byte such as 0xE9 becomes -23 and so sorts ahead of the ASCII letters. On a miss,
    // offset keeps the caller's value.
    const int a = int8_t(first & 0xFF), b = int8_t(second & 0xFF);
    auto less = [](const KerningPair& p, std::pair<int, int> key) {
        const int pf = int8_t(p.first & 0xFF), ps = int8_t(p.second & 0xFF);
        return pf != key.first ? pf < key.first : ps < key.second;
    };
    auto found = std::lower_bound(table.begin(), table.end(), std::make_pair(a, b), less);
    if (found == table.end() || int8_t(found->first & 0xFF) != a || int8_t(found->second & 0xFF) != b)
        return false;
    offset = found->offset;
    return true;
}
}

void OffsetCharacters(float dx, float dy, UIVertex* firstVertex, Vector2f* firstCursor, int count)
{
    for (int i = 0; i < 4 * count; ++i)
    {
        firstVertex[i].position.x += dx;
        firstVertex[i].position.y += dy;
    }
    // Cursor positions are optional: a null pointer moves the vertices alone. A count of zero
    // touches nothing.
    if (firstCursor != nullptr)
        for (int i = 0; i < count; ++i)
        {
            firstCursor[i].x += dx;
            firstCursor[i].y += dy;
        }
}

Vector3f GetAnchorOffset(Vector2f extents, float slack, int anchor, Vector2f pivot, bool pixelCorrect)
{
    auto round = [&](float v) { return pixelCorrect ? RoundHalfUp(v) : v; };
    // An anchor outside the grid places the block by its pivot alone, ignoring slack and rounding.
    if (anchor < 0 || anchor > 8)
        return Vector3f(-extents.x * pivot.x, -extents.y * (1.0f - pivot.y), 0.0f);
    // With extents (200, 100), slack 40, anchor 4 and pivot (0.5, 0.5), column and row are both 1:
    // x is 100 - 100 = 0 and y is 20 - 50 = -30. The anchor part is rounded, the pivot part is
    // not.
    const int column = anchor % 3, row = anchor / 3;
    float x = column == 0 ? 0.0f : column == 1 ? round(extents.x * 0.5f) : round(extents.x);
    float y = row == 0 ? 0.0f : row == 1 ? round(slack * 0.5f) : round(slack);
    x -= extents.x * pivot.x;
    y -= extents.y * (1.0f - pivot.y);
    return Vector3f(x, y, 0.0f);
}

TextLayout::TextLayout(const UTF16String& text, Font& font, ColorRGBA32 color, int size, Vector2f extents, bool richText,
                       int style, float lineSpacing, int alignment, int tabSize, bool pixelCorrect, float scale,
                       bool allowOverflow, std::vector<UIVertex>& vertices)
    : m_Vertices(vertices)
    , m_Font(font)
    , m_PixelSize(RoundPixelSize(float(size == 0 ? font.GetFontSize() : size) * scale))
    , m_Text(text)
    , m_Alignment(alignment)
    , m_Extents(extents)
    , m_RichText(richText)
    , m_PixelCorrect(pixelCorrect)
    , m_Style(style)
    , m_TabWidth(tabSize)
    , m_LineSpacing(lineSpacing)
    , m_Scale(scale)
    , m_AllowOverflow(allowOverflow)
    , m_Pen(0.0f, 0.0f, 0.0f)
{
    // The bottom entry holds the caller's style, color and size, so code reading the top of the
    // stack has a format even in plain text.
    TextFormat bottom;
    bottom.style = style;
    bottom.color = color;
    bottom.size = m_PixelSize;
    m_FormatStack.push_back(bottom);
}

float TextLayout::Round(float v) const { return m_PixelCorrect ? RoundHalfUp(v) : v; }

__attribute__((always_inline)) inline float TextLayout::LineHeightOfTop()
{
    // The height depends on the top entry's size alone: most characters share it.
    const int size = m_FormatStack.back().size;
    // The flag is needed besides the size: the remembered size starts at 0, which could otherwise
    // match a real size of 0 before any height was computed.
    if (!m_TopLineHeightKnown || size != m_TopLineHeightSize)
    {
        m_TopLineHeight = Round(m_Font.GetLineSpacing(size) * m_LineSpacing);
        m_TopLineHeightSize = size;
        m_TopLineHeightKnown = true;
    }
    return m_TopLineHeight;
}

float TextLayout::SpaceAdvanceOfTop()
{
    const TextFormat& top = m_FormatStack.back();
    // A static font reports each size or style it refuses: asked every time.
    if (!m_Font.IsDynamic())
        return m_Font.GetCharacterWidth(' ', top.size, top.style);
    // The font's entries do not change while the text is laid out.
    if (!m_SpaceAdvanceKnown || top.size != m_SpaceAdvanceSize || top.style != m_SpaceAdvanceStyle)
    {
        m_SpaceAdvance = m_Font.GetCharacterWidth(' ', top.size, top.style);
        m_SpaceAdvanceSize = top.size;
        m_SpaceAdvanceStyle = top.style;
        m_SpaceAdvanceKnown = true;
    }
    return m_SpaceAdvance;
}

__attribute__((always_inline)) inline bool TextLayout::FindCharacterOfTop(uint16_t c, const CharacterInfo*& info)
{
    const TextFormat& top = m_FormatStack.back();
    // The table is empty for texts under 256 characters, which ask the font directly.
    if (m_FoundCharacters.empty())
        return m_Font.FindCharacterToDraw(c, top.size, top.style, info);
    // Run 0 means no run has begun. Any change of size or style takes a new number, even a return
    // to an earlier format, so entries tagged under the old number stop matching without the table
    // being cleared.
    if (m_FoundRun == 0 || top.size != m_FoundRunSize || top.style != m_FoundRunStyle)
    {
        // Tags fit 15 bits; after that the table starts over.
        if (++m_FoundRun > 0x7FFF)
        {
            m_FoundCharacters.assign(m_FoundCharacters.size(), FoundCharacter());
            m_FoundRun = 1;
        }
        m_FoundRunSize = top.size;
        m_FoundRunStyle = top.style;
    }
    // The multiplicative hash keeps its top 10 bits, which gives a slot from 0 to 1023. Colliding
    // characters overwrite each other, which costs a repeated lookup but not a wrong result, since
    // the key holds the whole character.
    FoundCharacter& found = m_FoundCharacters[(uint32_t(c) * 2654435761u) >> 22];
    // The run stays at or below 0x7FFF, so no key can equal the all-ones value of an empty slot.
    const uint32_t key = uint32_t(c) | (m_FoundRun << 16);
    if (found.key == key)
    {
        info = found.info;
        return true;
    }
    // Only successful lookups are stored, a null entry included; a refusal is asked again the next
    // time.
    if (!m_Font.FindCharacterToDraw(c, top.size, top.style, info))
        return false;
    found.key = key;
    found.info = info;
    return true;
}

bool TextLayout::Prepare()
{
    if (m_RichText)
        ParseFormatChanges(m_Text, m_FormatChanges, m_Scale);
    // The smallest size in use sets the default line height, and larger characters raise their own
    // line from there. With a base of 20 and a size tag of 10 at scale 1, lines start from the
    // height of size 10.
    int smallest = m_PixelSize;
    for (TextFormatChange& change : m_FormatChanges)
    {
        if (change.flags == kFormatSize)
            smallest = std::min(smallest, change.size != 0 ? int(float(change.size) * m_Scale) : m_PixelSize);
        if (change.flags & (kFormatMaterial | kFormatImage))
        {
            // The material indexes a fixed array of index lists, so a value past its end falls
            // back to material 0 before anything uses it.
            if (change.material >= kTextLayoutMaterialCount)
            {
                WarningString(FormatString("Only %d materials are allowed per TextMesh.", kTextLayoutMaterialCount));
                change.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }

    const uint16_t space = ' ';
    // The space is cached by itself because the tab width below needs its advance even if the text
    // contains no space.
    m_Font.CacheFontForText(&space, 1, m_PixelSize, m_Style);
    m_Font.CacheFontForText(m_Text.Data(), m_Text.Length(), m_PixelSize, m_Style, m_FormatChanges);

    const float spaceAdvance = m_Font.GetCharacterWidth(' ', m_PixelSize, m_Style);
    // Until here the field holds a number of spaces; from here on it is in pixels. Four spaces of
    // 5 pixels give 20; a space with no width counts as 4 pixels, giving 16. Running this twice
    // would scale it twice.
    m_TabWidth = int(float(m_TabWidth) * (spaceAdvance != 0.0f ? spaceAdvance : 4.0f));
    m_DefaultLineHeight = m_LineHeight = Round(m_Font.GetLineSpacing(smallest) * m_LineSpacing);

    m_Pen = Vector3f(0.0f, 0.0f, 0.0f);
    const int length = m_Text.Length();
    // A length of 16382 needs 65532 vertices and passes; 16383 would need 65536, so the text is
    // cut to the limit.
    m_CharacterCount = 4 * length + 4 >= 65536 ? kTextLayoutMaxCharacters : length;
    // The extra slot belongs to the closing newline, which is handled at the index just past the
    // last character.
    m_CursorPositions.assign(size_t(m_CharacterCount) + 1, Vector2f(0.0f, 0.0f));
    m_CharWidths.assign(size_t(m_CharacterCount) + 1, 0.0f);
    // Four vertices a character and four more; new ones are zeroed a run at a
    // time as the characters reach them, and the rest when the run ends.
    m_VertexTarget = 4 * size_t(m_CharacterCount) + 4;
    if (m_Vertices.size() >= m_VertexTarget)
        m_Vertices.resize(m_VertexTarget);
    else
        m_Vertices.reserve(m_VertexTarget);
    // The flag starts as true, so destroying a layout that was never prepared leaves the caller's
    // vertices alone.
    m_Finished = false;
    m_IndexLists[0].reserve(6 * size_t(m_CharacterCount));
    m_CharLineHeights.reserve(size_t(m_CharacterCount) + 1);
    if (m_CharacterCount >= 256)
        m_FoundCharacters.assign(1024, FoundCharacter());
    m_VertexWrite = 0;
    m_Fits = m_DefaultLineHeight <= m_Extents.y;
    return m_Fits;
}

void TextLayout::GrowVertices()
{
    const size_t end = size_t(m_VertexWrite) + 4;
    // Growth goes by runs but stops at the full size. For 300 characters the target is 1204, so an
    // empty array grows to 1024 and then to 1204. The outer maximum still guarantees room for the
    // next four.
    const size_t run = std::min(m_Vertices.size() + kVertexRun, std::max(m_VertexTarget, end));
    m_Vertices.resize(std::max(end, run));
}

void TextLayout::GrowIndices(std::vector<uint16_t>& list, size_t count)
{
    // Staying within the capacity avoids a reallocation. Once the capacity is used up, or for a
    // material with nothing reserved, count + 6 makes the vector grow by itself.
    list.resize(std::max(count + 6, std::min(list.capacity(), count + kIndexRun)));
}

void TextLayout::Finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    if (m_Vertices.size() < m_VertexTarget)
        m_Vertices.resize(m_VertexTarget);
    // While the run lasts, a list's size includes spare room and the count alone tells how many
    // indices are real, so the lists are trimmed here.
    for (int k = 0; k < kTextLayoutMaterialCount; ++k)
        m_IndexLists[k].resize(m_IndexCounts[k]);
}

TextLayout::~TextLayout() { Finish(); }

void TextLayout::PutAtPen(int character)
{
    // Markup, spaces, tabs and newlines get four coinciding vertices and no triangles. They draw
    // nothing but keep later characters at four times their index.
    UIVertex* quad = QuadForWrite();
    for (int k = 0; k < 4; ++k)
    {
        UIVertex& v = quad[k];
        v.position = m_Pen;
        v.color = m_FormatStack.back().color;
        v.uv0 = Vector2f(0.0f, 0.0f);
    }
    m_VertexWrite += 4;
}

// Once per character: kept inline in the character paths.
__attribute__((always_inline)) inline void TextLayout::AddIndices(int character)
{
    // The quad becomes triangles (1, 2, 0) and (2, 3, 0). Character 3 has base 12 and adds 13, 14,
    // 12, 14, 15, 12. The character limit keeps these values within 16 bits.
    const uint16_t base = uint16_t(4 * character);
    const int material = m_FormatStack.back().material;
    std::vector<uint16_t>& list = m_IndexLists[material];
    size_t& count = m_IndexCounts[material];
    // Grown a run at a time within the room reserved; trimmed when the run ends.
    if (list.size() < count + 6)
        GrowIndices(list, count);
    uint16_t* out = list.data() + count;
    out[0] = uint16_t(base + 1);
    out[1] = uint16_t(base + 2);
    out[2] = base;
    out[3] = uint16_t(base + 2);
    out[4] = uint16_t(base + 3);
    out[5] = base;
    count += 6;
}

void TextLayout::ApplyFormatChanges()
{
    if (m_NextFormatChange >= m_FormatChanges.size() || m_FormatChanges[m_NextFormatChange].start > m_Index)
    {
        m_CharLineHeights.push_back(LineHeightOfTop());
        return;
    }
    // Adjacent tags are consumed together. Each moves m_Index past its own characters, so on
    // return it names the next character to lay out, or the closing newline if the text ends in
    // markup.
    while (m_NextFormatChange < m_FormatChanges.size() && m_FormatChanges[m_NextFormatChange].start <= m_Index)
    {
        const TextFormatChange& change = m_FormatChanges[m_NextFormatChange];
        const int first = m_Index;
        m_Index += change.length;
        if (m_Index > m_CharacterCount)
        {
            // A tag across the character limit: every skipped index still gets
            // its line height, which the closing newline reads.
            m_Index = m_CharacterCount;
            // The loop includes the closing newline's index, so the function returns without the
            // push at its end; another push would put heights and indices out of step.
            for (int i = first; i <= m_CharacterCount; ++i)
                m_CharLineHeights.push_back(m_LineHeight);
            m_NextFormatChange = m_FormatChanges.size();
            return;
        }
        for (int i = first; i < m_Index; ++i)
        {
            PutAtPen(i);
            m_CursorPositions[size_t(i)] = Vector2f(m_Pen.x, m_Pen.y);
            m_CharWidths[size_t(i)] = 0.0f;
            // Tag characters take the height the line already has, so they do not raise it when a
            // wrap recomputes heights.
            m_CharLineHeights.push_back(m_LineHeight);
        }
        ApplyFormatChange(m_FormatStack, change);
        // An opening image tag is drawn in the quad of its last markup character, so the image
        // needs no character of its own.
        if ((change.flags & kFormatImage) && !(change.flags & kFormatClose) && m_Index > first)
        {
            const TextFormat& top = m_FormatStack.back();
            const float ascent = m_Font.GetAscent();
            const int ownSize = m_Font.GetFontSize();
            float h = ascent;
            // The ascent is scaled from the font's own size to the current one: ascent 15 at own
            // size 20 gives a height of 30 at size 40. The width follows the image's proportions,
            // so a 2:1 rectangle becomes 60 wide.
            if (ownSize != 0 || m_Font.IsDynamic())
                h = ownSize != 0 ? ascent * float(top.size != 0 ? top.size : ownSize) / float(ownSize) : ascent;
            const Rectf& r = top.imageRect;
            const float w = r.height != 0.0f ? h * (r.width / r.height) : 0.0f;
            const float x = m_Pen.x, y = m_Pen.y;
            UIVertex* quad = &m_Vertices[size_t(4 * (m_Index - 1))];
            const Vector3f positions[4] = {Vector3f(x, y + ascent - h, m_Pen.z), Vector3f(x + w, y + ascent - h, m_Pen.z),
                                           Vector3f(x + w, y + ascent, m_Pen.z), Vector3f(x, y + ascent, m_Pen.z)};
            const Vector2f uvs[4] = {Vector2f(r.x, r.y + r.height), Vector2f(r.x + r.width, r.y + r.height),
                                     Vector2f(r.x + r.width, r.y), Vector2f(r.x, r.y)};
            for (int k = 0; k < 4; ++k)
            {
                quad[k].position = positions[k];
                quad[k].uv0 = uvs[k];
                quad[k].color = top.color;
            }
            m_Pen.x += Round(w);
            m_LineWidth = m_Pen.x;
            m_LineHeight = std::max(m_LineHeight, w);
            AddIndices(m_Index - 1);
        }
        ++m_NextFormatChange;
    }
    m_CharLineHeights.push_back(LineHeightOfTop());
}

void TextLayout::AlignLine(float width, int first, int count, bool moveCursors)
{
    if (count <= 0 || m_Alignment == 0)
        return;
    // Lines are aligned around x = 0: a centred line of width 100 moves by -50, a right-aligned
    // one by -100. Left-aligned lines already start there.
    const float dx = m_Alignment == 1 ? Round(-width * 0.5f) : m_Alignment == 2 ? -width : 0.0f;
    if (dx == 0.0f)
        return;
    OffsetCharacters(dx, 0.0f, &m_Vertices[size_t(4 * first)], moveCursors ? &m_CursorPositions[size_t(first)] : nullptr, count);
}

float TextLayout::GetLineBaselineShift() const
{
    if (!m_Font.IsDynamic())
        return m_LineHeight - m_DefaultLineHeight;
    // A font without its own size has no scale to shift by.
    if (m_Font.GetFontSize() == 0 || m_LineSpacing == 0.0f)
        return 0.0f;
    // Dividing by the spacing factor recovers the font's plain line spacing, from which the font
    // gives a size. With own size 20, ascent 15 and a result of 40, the shift is 15 * (2 - 1) = 15
    // pixels down.
    const float size = m_Font.GetSizeForLineSpacing(m_LineHeight / m_LineSpacing);
    return Round(m_Font.GetAscent() * (size / float(m_Font.GetFontSize()) - 1.0f));
}

// Once per character, from the run alone: kept inline there.
__attribute__((always_inline)) inline bool TextLayout::AddCharacter(uint16_t c)
{
    const int i = m_Index;
    const TextFormat& top = m_FormatStack.back();
    Rectf uv, vert;
    bool flipped = false;
    float advance = 0.0f;
    if (const CharacterInfo* info = nullptr; FindCharacterOfTop(c, info))
    {
        // A null entry is a successful lookup with nothing to draw: the advance stays 0, but the
        // character still takes its quad.
        if (info != nullptr)
        {
            uv = info->uv;
            vert = info->vert;
            flipped = info->flipped;
            advance = m_Font.GetKerning() * info->width;
        }
    }
    else
    {
        m_Font.GetCharacterRenderInfo(c, top.size, top.style, uv, vert, flipped);
        advance = m_Font.GetCharacterWidth(c, top.size, top.style);
    }
    if (m_PixelCorrect)
    {
        // Rounding the advance as well as the rectangle keeps fractions from building up in the
        // pen along the line.
        advance = RoundHalfUp(advance);
        vert = Rectf(RoundHalfUp(vert.x), RoundHalfUp(vert.y), RoundHalfUp(vert.width), RoundHalfUp(vert.height));
    }
    m_CharWidths[size_t(i)] = advance;

    float kerning = 0.0f;
    if (!m_Font.GetKerningValues().empty() && m_PreviousChar != -1 &&
        FindKerning(m_Font.GetKerningValues(), m_PreviousChar, c, kerning))
    {
        // Kerning is scaled from the font's own size to the layout's: -1 at size 16 becomes -2 at
        // size 32. If either size is 0 the table's value is used as it is.
        if (m_PixelSize != 0 && m_Font.GetFontSize() != 0)
            kerning = Round(kerning * float(m_PixelSize) / float(m_Font.GetFontSize()));
        m_Pen.x += kerning;
    }

    const float x = m_Pen.x, y = m_Pen.y;
    UIVertex* quad = QuadForWrite();
    quad[0].position = Vector3f(x + vert.x, y - vert.y, m_Pen.z);
    quad[1].position = Vector3f(x + vert.x + vert.width, y - vert.y, m_Pen.z);
    quad[2].position = Vector3f(x + vert.x + vert.width, y - vert.y - vert.height, m_Pen.z);
    quad[3].position = Vector3f(x + vert.x, y - vert.y - vert.height, m_Pen.z);
    quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    quad[3].uv0 = Vector2f(uv.x, uv.y);
    // Corners 1 and 3 map the same way in both cases. A flipped glyph swaps corners 0 and 2, which
    // transposes the image taken from the texture.
    quad[0].uv0 = flipped ? Vector2f(uv.x + uv.width, uv.y) : Vector2f(uv.x, uv.y + uv.height);
    quad[2].uv0 = flipped ? Vector2f(uv.x, uv.y + uv.height) : Vector2f(uv.x + uv.width, uv.y);
    for (int k = 0; k < 4; ++k)
        quad[k].color = top.color;
    m_VertexWrite += 4;
    AddIndices(i);

    m_LineHeight = std::max(m_LineHeight, m_CharLineHeights[size_t(i)]);

    // A width of zero or less turns wrapping off. The test runs after the quad is written, so a
    // wrap can move this character together with its word.
    if (m_Extents.x > 0.0f && m_Pen.x + advance > m_Extents.x)
    {
        // The word began the line, so there is no earlier break to use. The break goes before the
        // current character, splitting the word.
        if (m_WordStart == m_LineStart)
        {
            m_WordStart = i;
            m_WordWidth = 0.0f;
            m_WhitespaceStartX = m_WordStartX = m_Pen.x;
        }
        // m_LineHeight may already include a tall character from the word about to leave, so the
        // finished line is measured again from the characters that stay on it.
        float finished = m_CharLineHeights[size_t(m_LineStart)];
        for (int k = m_LineStart; k < m_WordStart; ++k)
            finished = std::max(finished, m_CharLineHeights[size_t(k)]);
        m_LineHeight = m_DefaultLineHeight;
        for (int k = m_WordStart; k <= i; ++k)
            m_LineHeight = std::max(m_LineHeight, m_CharLineHeights[size_t(k)]);
        bool stop = false;
        // The check needs room for the finished line and the one the word would open. With
        // overflow allowed, the misfit is recorded and layout goes on.
        if (m_Pen.y + finished + m_LineHeight > m_Extents.y)
        {
            m_Fits = false;
            if (!m_AllowOverflow)
            {
                stop = true;
                // When layout stops, the started word stays on this line up to the current
                // character, so its heights count toward the finished line.
                for (int k = m_WordStart; k < i; ++k)
                    finished = std::max(finished, m_CharLineHeights[size_t(k)]);
            }
        }
        const float shift = GetLineBaselineShift();
        const int shiftEnd = stop ? i : m_WordStart;
        if (shift != 0.0f && shiftEnd > m_LineStart)
            OffsetCharacters(0.0f, shift, &m_Vertices[size_t(4 * m_LineStart)], &m_CursorPositions[size_t(m_LineStart)],
                             shiftEnd - m_LineStart);
        m_LineStarts.push_back(m_LineStart);
        m_LineHeights.push_back(finished);
        if (stop)
        {
            m_VertexWrite -= 4;
            AlignLine(m_Pen.x - m_WhitespaceWidth, m_LineStart, i - m_WhitespaceCount - m_LineStart);
            m_MaxLineWidth = std::max(m_MaxLineWidth, m_Pen.x);
            m_Pen.y += finished;
            return false;
        }
        // The width ends where the trailing whitespace began, so spaces at the break do not pull a
        // centred or right-aligned line sideways.
        AlignLine(m_WhitespaceStartX, m_LineStart, m_WordStart - m_LineStart);
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_WordStartX);
        m_Pen.y += finished;
        // If the word starts at x = 60 and the current character at 75, subtracting 60 puts them
        // at 0 and 15 on the next line. Cursor positions move with the vertices, and the pen
        // follows below.
        OffsetCharacters(-m_WordStartX, finished, &m_Vertices[size_t(4 * m_WordStart)], &m_CursorPositions[size_t(m_WordStart)],
                         i - m_WordStart + 1);
        m_Pen.x -= m_WordStartX;
        // The word's width does not yet include the current character; the additions after this
        // block count it once.
        m_LineWidth = m_WordWidth;
        m_LineStart = m_WordStart;
        m_WordStartX = 0.0f;
    }

    m_WordWidth += advance;
    m_Pen.x += advance;
    // Pending spaces are added only when a character follows them, which leaves trailing spaces
    // out of the width used to align a line ended by a newline.
    m_LineWidth += advance + m_WhitespaceWidth;
    m_WhitespaceWidth = 0.0f;
    m_WhitespaceCount = 0;
    m_PreviousChar = c;
    return true;
}

__attribute__((always_inline)) inline void TextLayout::AddSpace()
{
    const int i = m_Index;
    PutAtPen(i);
    const float advance = SpaceAdvanceOfTop();
    m_CharWidths[size_t(i)] = advance;
    // The first space of a run marks where the visible text ended; later ones leave the mark
    // alone. Spaces have no wrap test, so they may pass the right edge, and the next character
    // triggers the break.
    if (m_WhitespaceWidth == 0.0f)
        m_WhitespaceStartX = m_Pen.x;
    m_WhitespaceWidth += advance;
    m_WhitespaceCount += 1;
    m_WordStart = i + 1;
    m_WordWidth = 0.0f;
    m_Pen.x += advance;
    m_WordStartX = m_Pen.x;
}

bool TextLayout::AddTab()
{
    const int i = m_Index;
    if (m_WhitespaceWidth == 0.0f)
        m_WhitespaceStartX = m_Pen.x;
    m_WhitespaceWidth = 0.0f;
    m_WhitespaceCount = 0;
    // The pen moves to the next stop strictly to its right: with a width of 20, both 45 and 40 go
    // to 60. A width of zero leaves the pen in place.
    const float stop = m_TabWidth > 0 ? float((int(std::floor(m_Pen.x / float(m_TabWidth))) + 1) * m_TabWidth) : m_Pen.x;
    // A stop beyond the right edge ends the line here, and the tab becomes its last character.
    if (m_Extents.x > 0.0f && stop > m_Extents.x)
    {
        PutAtPen(i);
        m_CharWidths[size_t(i)] = 0.0f;
        AlignLine(m_LineWidth, m_LineStart, i - m_LineStart + 1);
        const float shift = GetLineBaselineShift();
        if (shift != 0.0f)
            OffsetCharacters(0.0f, shift, &m_Vertices[size_t(4 * m_LineStart)], &m_CursorPositions[size_t(m_LineStart)],
                             i - m_LineStart + 1);
        m_LineStarts.push_back(m_LineStart);
        m_LineHeights.push_back(m_LineHeight);
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
        m_Pen.y += m_LineHeight;
        if (m_Pen.y + m_CharLineHeights[size_t(i)] > m_Extents.y)
        {
            m_Fits = false;
            if (!m_AllowOverflow)
                return false;
        }
        m_LineHeight = m_DefaultLineHeight;
        m_Pen.x = 0.0f;
        m_LineWidth = 0.0f;
        m_WhitespaceWidth = 0.0f;
        m_WhitespaceCount = 0;
        m_WordStart = m_LineStart = i + 1;
        return true;
    }
    // Unlike spaces, a tab counts toward the line width at once, even when nothing follows it.
    m_Pen.x = m_LineWidth = stop;
    PutAtPen(i);
    m_WordStart = i + 1;
    m_WordWidth = 0.0f;
    m_WordStartX = m_Pen.x;
    return true;
}

bool TextLayout::AddNewline()
{
    const int i = m_Index;
    PutAtPen(i);
    m_CharWidths[size_t(i)] = 0.0f;
    AlignLine(m_LineWidth, m_LineStart, i - m_LineStart + 1);
    const float shift = GetLineBaselineShift();
    if (shift != 0.0f)
        OffsetCharacters(0.0f, shift, &m_Vertices[size_t(4 * m_LineStart)], nullptr, i - m_LineStart + 1);
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(m_LineHeight);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    m_Pen.y += m_LineHeight;
    bool result = true;
    // This asks whether another line as tall as the newline's own format would fit below. With
    // overflow allowed, the line state is still reset, so layout can continue after the false
    // result.
    if (m_Pen.y + m_CharLineHeights[size_t(i)] > m_Extents.y)
    {
        result = false;
        if (!m_AllowOverflow)
            return false;
    }
    m_LineHeight = m_DefaultLineHeight;
    m_Pen.x = 0.0f;
    m_LineWidth = 0.0f;
    m_WhitespaceWidth = 0.0f;
    m_WhitespaceCount = 0;
    m_WordStart = m_LineStart = i + 1;
    return result;
}

bool TextLayout::Run()
{
    const bool fits = RunCharacters();
    // The character loop has several early returns, so the arrays are brought to their final sizes
    // here, whichever way it ended.
    Finish();
    return fits;
}

bool TextLayout::RunCharacters()
{
    // The bound includes one index past the text, treated as a newline, so the last line is
    // aligned and recorded like the others.
    for (m_Index = 0; m_Index <= m_CharacterCount; ++m_Index)
    {
        // Most characters have no markup before them: only their line height.
        if (m_NextFormatChange < m_FormatChanges.size() && m_FormatChanges[m_NextFormatChange].start <= m_Index)
            ApplyFormatChanges();
        else
            m_CharLineHeights.push_back(LineHeightOfTop());
        // This must follow the markup step, which may advance m_Index, and precede the character
        // handlers, which shift stored positions when they close a line.
        m_CursorPositions[size_t(m_Index)] = Vector2f(m_Pen.x, m_Pen.y);
        const uint16_t c = m_Index == m_CharacterCount ? uint16_t('\n') : m_Text[m_Index];
        switch (c)
        {
        case '\t':
            if (!AddTab())
                return false;
            break;
        case ' ':
            AddSpace();
            break;
        case '\n':
            if (!AddNewline())
            {
                // A failure at the closing newline is not a misfit, because no text follows that
                // would need another line. At an earlier newline it is.
                m_Fits = m_Fits && m_Index == m_CharacterCount;
                if (!m_AllowOverflow)
                    return m_Fits;
            }
            break;
        default:
            if (!AddCharacter(c))
                return false;
            break;
        }
    }
    return m_Fits;
}

Rectf TextLayout::GetBounds() const
{
    // The bounds are meaningful after Run: the width is that of the widest closed line, and the
    // pen's y is the sum of the heights of the lines closed so far.
    const float w = m_MaxLineWidth;
    switch (m_Alignment)
    {
    case 1:
        if (m_PixelCorrect)
            return Rectf(-RoundHalfUp(w * 0.5f), 0.0f, RoundHalfUp(w), m_Pen.y);
        return Rectf(-w * 0.5f, 0.0f, w, m_Pen.y);
    case 2:
    {
        const float r = Round(w);
        return Rectf(-r, 0.0f, std::fabs(r), m_Pen.y);
    }
    default:
        return Rectf(0.0f, 0.0f, Round(w), m_Pen.y);
    }
}
