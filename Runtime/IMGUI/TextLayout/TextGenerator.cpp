// The text generator's layout passes over the text layout, with the binary
// search of best fit, and the placement of the result in its rectangle.
#include "Runtime/IMGUI/TextLayout/TextGenerator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include "Runtime/IMGUI/TextLayout/TextLayout.h"
#include "Runtime/Text/Font.h"

namespace
{
std::atomic<int> g_LayoutCount{0};

const float kUnlimited = 3.4028235e38f;

// Four vertices per UTF-16 unit plus four more, so five units give 24. Vertices from an earlier
// layout keep their values; just the added ones start as the default.
void SizeVertices(std::vector<UIVertex>& vertices, int textLength)
{
    const size_t count = 4 * size_t(textLength) + 4;
    if (vertices.size() < count)
        vertices.insert(vertices.end(), count - vertices.size(), DefaultUIVertex());
    else
        vertices.resize(count);
}
}

UIVertex DefaultUIVertex()
{
    UIVertex v;
    v.position = Vector3f(0.0f, 0.0f, 0.0f);
    v.normal = Vector3f(0.0f, 0.0f, -1.0f);
    v.color = ColorRGBA32(255, 255, 255, 255);
    v.uv0 = Vector2f(0.0f, 0.0f);
    v.uv1 = Vector2f(0.0f, 0.0f);
    v.tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
    return v;
}

int GetTextGeneratorLayoutCount() { return g_LayoutCount.load(); }

bool TextGenerator::Populate(const UTF16String& text, Font* font, const TextGenerationParameters& p)
{
    g_LayoutCount.fetch_add(1);
    // Cleared first, so that after a null font the arrays stay but the generator reads as invalid.
    m_Valid = 0;
    m_PassSizes.clear();
    if (font == nullptr)
        return false;

    const int minSize = p.minSize;
    // Raised to the minimum so that the search range is not empty: 20 and 10 become 20 to 20.
    const int maxSize = std::max(p.maxSize, minSize);
    // Anchors 0 to 8 run in rows of three, so anchor 5 is column 2; values outside fall to column
    // 0.
    const int column = p.anchor >= 0 && p.anchor <= 8 ? p.anchor % 3 : 0;
    const int alignment = column;
    const Vector2f layoutExtents(p.horizontalMode == 1 ? kUnlimited : p.extents.x,
                                 p.verticalMode == 1 ? kUnlimited : p.extents.y);
    int start = p.fontSize == 0 ? font->GetFontSize() : p.fontSize;
    if (p.bestFit)
        start = std::max(std::min(start, maxSize), minSize);

    // Search state of best fit.
    int lo = minSize, hi = maxSize, best = start, current = start;
    bool searching = p.bestFit;
    for (;;)
    {
        SizeVertices(m_Vertices, text.Length());
        const float scale = start != 0 ? float(current) / float(start) : 1.0f;
        TextLayout layout(text, *font, p.color, start, layoutExtents, p.richText, p.fontStyle, p.lineSpacing, alignment, 4, true,
                          scale, p.keepOutOfBounds, m_Vertices);
        m_PassSizes.push_back(current);
        const bool fit = layout.Prepare() ? layout.Run() : false;
        // Bisects for the largest fitting size. With 10 to 40 and start 14, if 23 is the largest
        // that fits, the passes run 14, 28, 21, 25, 23, 24 and then 23 again. The midpoint rounds
        // up so that it is always above lo and the range shrinks.
        if (searching)
        {
            if (fit)
                lo = best = current;
            else
                hi = current - 1;
            // Happens when the start was already the minimum and did not fit; equal bounds end the
            // search there.
            if (hi < lo)
                lo = hi = minSize;
            // The chosen size gets a pass of its own, because later attempts may have overwritten
            // the shared vertices.
            if (hi == lo)
            {
                searching = false;
                current = best;
            }
            else
                current = lo + (hi - lo) / 2 + 1;
            continue;
        }

        m_FontSizeUsed = current;
        int anchor = p.anchor;
        // A line taller than the rectangle is placed in the first row of its column, so anchor 7
        // becomes 1.
        if (layout.GetLineHeight() > layoutExtents.y && anchor >= 3 && anchor <= 8)
            anchor = anchor % 3;
        const Rectf bounds = layout.GetBounds();
        const float width = p.horizontalMode != 1 || !p.boundsFromText ? p.extents.x : bounds.width;
        const float height = p.verticalMode != 1 || !p.boundsFromText ? p.extents.y : bounds.height;
        m_RectSize = Vector2f(width, height);
        const Vector3f o = GetAnchorOffset(m_RectSize, height - bounds.height, anchor, p.pivot, true);
        for (UIVertex& v : m_Vertices)
        {
            v.position.x += o.x;
            // The layout's y grows downwards and the result's upwards, hence the sign; the cursors
            // below get the same offset and flip so that they stay aligned with the vertices.
            v.position.y = -(o.y + v.position.y);
            v.position.z += o.z;
        }

        const std::vector<Vector2f>& cursors = layout.GetCursorPositions();
        const std::vector<float>& widths = layout.GetCharacterWidths();
        m_Characters.resize(cursors.size());
        for (size_t i = 0; i < cursors.size(); ++i)
        {
            m_Characters[i].cursorPosition = Vector2f(o.x + cursors[i].x, -(o.y + cursors[i].y));
            m_Characters[i].width = i < widths.size() ? widths[i] : 0.0f;
        }
        const std::vector<int>& starts = layout.GetLineStarts();
        const std::vector<float>& heights = layout.GetLineHeights();
        m_Lines.resize(starts.size());
        for (size_t j = 0; j < starts.size(); ++j)
        {
            m_Lines[j].startCharacterIndex = starts[j];
            m_Lines[j].height = j < heights.size() ? int(heights[j]) : 0;
        }
        m_VertexCount = layout.GetVertexCount();
        // Cuts the spare capacity off, leaving the vertices the layout counted; scripts take their
        // count from this size.
        m_Vertices.resize(size_t(m_VertexCount));
        m_Valid = 1;
        return true;
    }
}
