// The text layout: one UTF-16 text, a font and settings turned into four
// vertices per character, triangle lists per material, the pen position and
// advance of every character and the first character and height of every
// line. Word wrap, tab stops, line breaks, alignment around x = 0, kerning
// and markup; y grows downward from the first line's top.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/IMGUI/TextLayout/UIVertex.h"
#include "Runtime/IMGUI/TextLayout/UTF16String.h"
#include "Runtime/Text/TextFormatChange.h"

class Font;
struct CharacterInfo;

enum : int
{
    kTextLayoutMaterialCount = 8,
    kTextLayoutMaxCharacters = 16382, // four vertices each, and four more, fit 16-bit indices
};

class TextLayout
{
public:
    TextLayout(const UTF16String& text, Font& font, ColorRGBA32 color, int size, Vector2f extents, bool richText, int style,
               float lineSpacing, int alignment, int tabSize, bool pixelCorrect, float scale, bool allowOverflow,
               std::vector<UIVertex>& vertices);

    // Fills the vertex array when Run did not.
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Once, before Run: whether the first line fits the available height.
    bool Prepare();
    // Whether the whole text fitted. The vertex array has its full size and the
    // index lists their triangles when it returns.
    bool Run();
    // (x, y, width, height) in the y-down space.
    Rectf GetBounds() const;

    int GetCharacterCount() const { return m_CharacterCount; }
    int GetMaterialCount() const { return m_MaterialCount; }
    int GetPixelSize() const { return m_PixelSize; }
    const std::vector<uint16_t>& GetIndices(int material) const { return m_IndexLists[material]; }
    std::vector<uint16_t>& GetIndices(int material) { return m_IndexLists[material]; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const std::vector<float>& GetCharacterWidths() const { return m_CharWidths; }
    const std::vector<int>& GetLineStarts() const { return m_LineStarts; }
    const std::vector<float>& GetLineHeights() const { return m_LineHeights; }
    // Vertices written so far.
    int GetVertexCount() const { return m_VertexWrite; }
    // The height of the line being laid out (the default one after a complete layout).
    float GetLineHeight() const { return m_LineHeight; }

private:
    enum : size_t
    {
        kVertexRun = 1024, // vertices zeroed at a time
        kIndexRun = 3072,  // indices made room for at a time
    };
    bool RunCharacters();
    // The vertex array at its full size, the index lists at their counts.
    void Finish();
    // The four vertices of the next character, zeroed when new.
    UIVertex* QuadForWrite()
    {
        if (m_Vertices.size() < size_t(m_VertexWrite) + 4)
            GrowVertices();
        return m_Vertices.data() + m_VertexWrite;
    }
    void GrowVertices();
    static void GrowIndices(std::vector<uint16_t>& list, size_t count);
    void ApplyFormatChanges();
    bool AddCharacter(uint16_t c);
    void AddSpace();
    bool AddTab();
    bool AddNewline();
    void PutAtPen(int character);
    void AddIndices(int character);
    void AlignLine(float width, int first, int count, bool moveCursors = true);
    float GetLineBaselineShift() const;
    float LineHeightOfTop();
    float SpaceAdvanceOfTop();
    // The entry a character is drawn with at the top format's size and style
    // (null: none); false when the font refuses that size or style.
    bool FindCharacterOfTop(uint16_t c, const CharacterInfo*& info);
    float Round(float v) const;

    TextFormatChanges m_FormatChanges;
    std::vector<uint16_t> m_IndexLists[kTextLayoutMaterialCount];
    std::vector<UIVertex>& m_Vertices;
    Font& m_Font;
    int m_PixelSize;
    UTF16String m_Text;
    int m_Alignment;
    Vector2f m_Extents;
    bool m_RichText;
    bool m_PixelCorrect;
    int m_Style;
    int m_TabWidth;
    float m_LineSpacing;
    float m_Scale;
    bool m_AllowOverflow;
    size_t m_NextFormatChange = 0;
    int m_Index = 0;
    int m_PreviousChar = -1;
    int m_WordStart = 0;
    int m_LineStart = 0;
    int m_CharacterCount = 0;
    int m_MaterialCount = 1;
    float m_LineHeight = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WhitespaceStartX = 0.0f;
    float m_WordStartX = 0.0f;
    float m_WhitespaceWidth = 0.0f;
    int m_WhitespaceCount = 0;
    float m_MaxLineWidth = 0.0f;
    Vector3f m_Pen;
    std::vector<TextFormat> m_FormatStack;
    float m_DefaultLineHeight = 0.0f;
    std::vector<float> m_CharLineHeights;
    bool m_Fits = true;
    std::vector<Vector2f> m_CursorPositions;
    std::vector<int> m_LineStarts;
    std::vector<float> m_LineHeights;
    std::vector<float> m_CharWidths;
    int m_VertexWrite = 0; // vertex index of the next character's four
    size_t m_VertexTarget = 0;
    size_t m_IndexCounts[kTextLayoutMaterialCount] = {};
    bool m_Finished = true;
    bool m_TopLineHeightKnown = false;
    int m_TopLineHeightSize = 0;
    float m_TopLineHeight = 0.0f;
    bool m_SpaceAdvanceKnown = false;
    int m_SpaceAdvanceSize = 0, m_SpaceAdvanceStyle = 0;
    float m_SpaceAdvance = 0.0f;
    // For a long text: the entries found, 1024 by a hash of the character, tagged
    // with the character and the run of equal top sizes and styles they were
    // found in (most characters repeat; the font's entries do not change
    // while the text is laid out).
    struct FoundCharacter
    {
        uint32_t key = ~uint32_t(0);
        const CharacterInfo* info = nullptr;
    };
    std::vector<FoundCharacter> m_FoundCharacters;
    uint32_t m_FoundRun = 0;
    int m_FoundRunSize = 0, m_FoundRunStyle = 0;
};

// Where a block of the given extents and vertical slack goes for an anchor
// (0-8: upper, middle, lower rows of left, centre, right) and pivot.
Vector3f GetAnchorOffset(Vector2f extents, float slack, int anchor, Vector2f pivot, bool pixelCorrect);
// Moves the positions of the vertices of count characters from first, and their
// cursor positions when given.
void OffsetCharacters(float dx, float dy, UIVertex* firstVertex, Vector2f* firstCursor, int count);
