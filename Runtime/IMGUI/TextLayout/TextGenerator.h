// The scripts' text generator: one text laid out into a rectangle with an
// anchor and a pivot (optionally at the largest size that fits), kept as the
// vertices, per-character and per-line records that scripts copy out.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/TextLayout/UIVertex.h"
#include "Runtime/IMGUI/TextLayout/UTF16String.h"

class Font;

struct UICharInfo
{
    Vector2f cursorPosition; // y up, in the rectangle's space
    float width;             // the character's advance
};
static_assert(sizeof(UICharInfo) == 12, "UICharInfo is 12 bytes, as scripts see it");

struct UILineInfo
{
    int startCharacterIndex;
    int height; // the line's height truncated towards zero
};
static_assert(sizeof(UILineInfo) == 8, "UILineInfo is 8 bytes, as scripts see it");

// What Populate takes besides the text and the font.
struct TextGenerationParameters
{
    ColorRGBA32 color;
    int fontSize = 0; // 0: the font's own size
    float lineSpacing = 1.0f;
    int fontStyle = 0;
    bool richText = false;
    bool bestFit = false;
    int minSize = 0;
    int maxSize = 0;
    int verticalMode = 0;   // 1: no vertical limit
    int horizontalMode = 0; // 1: no wrapping
    bool boundsFromText = false;
    int anchor = 0;
    Vector2f extents;
    Vector2f pivot;
    bool keepOutOfBounds = false;
};

// The vertex a generator's new vertices start as.
UIVertex DefaultUIVertex();

class TextGenerator
{
public:
    // Lays the text out; false (arrays kept from before) for a null font.
    bool Populate(const UTF16String& text, Font* font, const TextGenerationParameters& parameters);

    bool IsValid() const { return m_Valid != 0; }
    Vector2f GetRectSize() const { return m_RectSize; }
    int GetFontSizeUsed() const { return m_FontSizeUsed; }
    const std::vector<UIVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<UICharInfo>& GetCharacters() const { return m_Characters; }
    const std::vector<UILineInfo>& GetLines() const { return m_Lines; }
    // The pixel size of every layout pass of the last Populate, the final one last.
    const std::vector<int>& GetPassSizes() const { return m_PassSizes; }

private:
    std::vector<UIVertex> m_Vertices;
    std::vector<UICharInfo> m_Characters;
    std::vector<UILineInfo> m_Lines;
    unsigned char m_Valid = 0;
    Vector2f m_RectSize;
    int m_VertexCount = 0;
    int m_FontSizeUsed = 0;
    std::vector<int> m_PassSizes;
};

// Populate calls of every generator of the process (for tests of the script cache).
int GetTextGeneratorLayoutCount();
