// The text layout cache: lookups, generation into meshes, ageing, caret
// queries and immediate drawing.
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Utilities/FrameCount.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/IMGUI/TextLayout/TextLayout.h"
#include "Runtime/Text/Font.h"

namespace
{
// Owns its entries through plain pointers. A pointer handed to a caller stays valid until ageing
// or clearing deletes the entry, so callers must look a text up again rather than keep it.
std::vector<CachedTextMesh*> g_Cache;
PPtr<Font> g_DefaultFont;

const uint32_t kTextChannels = (1u << 0) | (1u << 2) | (1u << 3); // position, colour, first texture coordinate

// Interleaved as the streaming buffer takes the three channels.
struct TextVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
// Draw writes the streaming chunk as an array of this struct, so padding would shift each vertex
// after the first: 12 + 4 + 8 = 24.
static_assert(sizeof(TextVertex) == 24, "24 bytes a text vertex");

// Remembers the font by reference instead of pointer: once the object is gone the reference stops
// resolving and the built-in font is fetched again.
Font* DefaultFont()
{
    if (Font* font = g_DefaultFont.Resolve())
        return font;
    Font* font = GetBuiltinDefaultFont();
    g_DefaultFont = PPtr<Font>(font);
    return font;
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
float RoundHalfUp(float v) { return std::floor(v + 0.5f); }

// The mesh is a separate engine object that the defaulted destructor does not free, so it has to
// go first. The entry's slot in g_Cache is left dangling for the caller to remove.
void DestroyEntry(CachedTextMesh* entry)
{
    if (entry->mesh != nullptr)
        DestroyObject(entry->mesh);
    entry->mesh = nullptr;
    delete entry;
}
}

int GetTextMeshCacheFrame() { return g_PlayerLoopFrameCount; }
size_t GetTextMeshCacheSize() { return g_Cache.size(); }

CachedTextMesh::~CachedTextMesh() = default;

Font* CachedTextMesh::GetFont() const
{
    if (Font* resolved = font.Resolve())
        return resolved;
    return DefaultFont();
}

// Normalises the arguments first, so that requests with the same result share one entry, then
// scans the cache linearly and generates the layout on the spot when nothing matches.
CachedTextMesh* GetCachedTextMesh(const UTF16String& text, Font* font, int anchor, int alignment, float width, float tabSize,
                                  float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                  int fontStyle)
{
    if (font == nullptr)
        font = DefaultFont();
    // Only remembered here and logged after the search fails, so a text drawn every frame from the
    // cache does not repeat the warning.
    bool overrideIgnored = false;
    if (font != nullptr && !font->IsDynamic())
    {
        overrideIgnored = fontSize != 0 || fontStyle != 0;
        // Zeroing the ignored overrides lets requests that differ only in size or style find the
        // same entry.
        fontSize = fontStyle = 0;
    }
    // Alignment 3 takes the column of the anchor: anchor 5 gives 5 % 3 = 2, anchor 3 gives 0.
    if (alignment == 3)
        alignment = anchor % 3 == 0 ? 0 : anchor % 3 == 1 ? 1 : 2;
    const InstanceID fontID = font != nullptr ? font->GetInstanceID() : 0;
    for (CachedTextMesh* entry : g_Cache)
    {
        if (entry->font.GetInstanceID() != fontID)
            continue;
        // Anchor 9 accepts an entry with any anchor and alignment; the remaining key fields must
        // still match. When such a request misses, the new entry is stored with anchor 0.
        if (anchor != 9 && (entry->anchor != anchor || entry->alignment != alignment))
            continue;
        // Exact float comparison: widths 100 and 100.01 make two entries.
        if (entry->width != width || entry->tabSize != tabSize || entry->lineSpacing != lineSpacing)
            continue;
        if (!entry->text.Equals(text) || entry->fontSize != fontSize || entry->fontStyle != fontStyle)
            continue;
        if (entry->richText != richText || entry->pixelCorrect != pixelCorrect || entry->color != color)
            continue;
        entry->lastUsedFrame = GetTextMeshCacheFrame();
        return entry;
    }
    if (overrideIgnored)
        LogReport(LogMode::ScriptingWarning, "Font size and style overrides are only supported for dynamic fonts.", {});
    CachedTextMesh* entry = new CachedTextMesh();
    entry->width = width;
    entry->anchor = anchor == 9 ? 0 : anchor;
    entry->alignment = alignment;
    entry->lineSpacing = lineSpacing;
    entry->tabSize = tabSize;
    entry->richText = richText;
    entry->font = PPtr<Font>(font);
    entry->fontSize = fontSize;
    entry->fontStyle = fontStyle;
    entry->color = color;
    entry->pixelCorrect = pixelCorrect;
    // The entry outlives this call, while the caller's string may only borrow its units, so the
    // text is copied.
    entry->text.CopyFrom(text.Data(), text.Length());
    // Generate reads the key fields, so they all have to be set by now.
    entry->Generate();
    g_Cache.push_back(entry);
    return entry;
}

// Runs the layout from the key fields and stores its result as mesh, bounds and caret positions.
// When not even the default font exists it returns early and the mesh stays as it was, null for a
// new entry, which Draw checks for.
void CachedTextMesh::Generate()
{
    Font* resolved = GetFont();
    if (resolved == nullptr)
        return;
    std::vector<UIVertex> vertices;
    // The height is the largest finite float, so only the width limits the layout.
    TextLayout layout(text, *resolved, color, fontSize, Vector2f(width, 3.4028235e38f), richText, fontStyle, lineSpacing,
                      alignment, int(tabSize), pixelCorrect, 1.0f, false, vertices);
    layout.Prepare();
    layout.Run();
    bounds = layout.GetBounds();

    // Generating again reuses the mesh and clears its old contents first.
    if (mesh == nullptr)
    {
        mesh = static_cast<Mesh*>(NewObjectForFactory<Mesh>(kMemBaseObject, kCreateObjectDefault));
        AllocateAndAssignInstanceID(mesh);
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
        mesh->SetHideFlags(13);
    }
    else
        mesh->Clear(true);
    const uint32_t count = uint32_t(vertices.size());
    // The mesh takes one array per channel, so the vertices are split up; normal, tangent and
    // second texture coordinate are dropped.
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uvs(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = vertices[i].position;
        colors[i] = vertices[i].color;
        uvs[i] = vertices[i].uv0;
    }
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors32(colors.data(), count);
    mesh->SetUv(0, uvs.data(), count);
    // One sub-mesh for each layout material, made before the indices are set. A material without
    // indices keeps its empty sub-mesh, so that sub-mesh k still belongs to material k.
    mesh->SetSubMeshCount(uint32_t(layout.GetMaterialCount()), false);
    for (int k = 0; k < layout.GetMaterialCount(); ++k)
    {
        const std::vector<uint16_t>& indices = layout.GetIndices(k);
        if (!indices.empty())
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), uint32_t(k), kPrimitiveTriangles, kMeshIndices16Bit);
    }
    // The box starts as the point at the origin and therefore always contains it: bounds from x 10
    // to 30 give a box from 0 to 30.
    MinMaxAABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    box.Encapsulate(Vector3f(bounds.x, bounds.y, 0.0f));
    box.Encapsulate(Vector3f(bounds.x + bounds.width, bounds.y + bounds.height, 0.0f));
    mesh->SetLocalAABB(box.ToAABB());
    cursorPositions = layout.GetCursorPositions();
}

CachedTextMesh* GetGeneratorForContent(const Rectf& rect, const UTF16String& text, const Texture* image, Font* font, int anchor,
                                       bool wordWrap, bool richText, ColorRGBA32 color, int fontSize, int fontStyle,
                                       int imagePosition)
{
    float width = 0.0f;
    if (wordWrap)
    {
        if (imagePosition == 2)
            return nullptr;
        width = rect.width;
        if (imagePosition == 0 && image != nullptr && image->GetDataWidth() > 0 && image->GetDataHeight() > 0)
        {
            const float imageWidth = float(image->GetDataWidth()), imageHeight = float(image->GetDataHeight());
            // Fits the image without enlarging it. A 64 by 32 image in a 200 by 16 rectangle
            // scales by min(16 / 32, 200 / 64) = 0.5, takes 32 and leaves 168 for the text.
            const float scale = std::clamp(std::min(rect.height / imageHeight, rect.width / imageWidth), 0.0f, 1.0f);
            width -= RoundHalfUp(imageWidth * scale);
        }
    }
    return GetCachedTextMesh(text, font, anchor, 3, width, 16.0f, 1.0f, richText, true, color, fontSize, fontStyle);
}

void AgeTextMeshCache()
{
    const int now = GetTextMeshCacheFrame();
    // Walks backwards so that erasing moves only entries already visited. An entry last used in
    // frame 10 survives frame 15 and is freed in frame 16.
    for (size_t i = g_Cache.size(); i-- > 0;)
        if (now - g_Cache[i]->lastUsedFrame >= 6)
        {
            DestroyEntry(g_Cache[i]);
            g_Cache.erase(g_Cache.begin() + std::ptrdiff_t(i));
        }
}

void ClearTextMeshCache()
{
    for (CachedTextMesh* entry : g_Cache)
        DestroyEntry(entry);
    g_Cache.clear();
    // Gives the vector's own memory back as well, which clear alone would keep.
    g_Cache.shrink_to_fit();
}

// Only y subtracts the text's size, because x is already relative to the alignment origin. In a
// rectangle with y 10 and height 50, a text 20 high starts at 10, 25 or 40 for the top, middle and
// bottom rows.
Vector2f CachedTextMesh::GetTextOrigin(const Rectf& rect) const
{
    auto r = [&](float v) { return pixelCorrect ? RoundHalfUp(v) : v; };
    const float h = bounds.height;
    if (anchor < 0 || anchor > 8)
        return Vector2f(0.0f, 0.0f);
    // Anchors count along the rows: 5 is row 1, column 2, the middle right.
    const int column = anchor % 3, row = anchor / 3;
    float x = column == 0 ? r(rect.x) : column == 1 ? r(rect.x + rect.width * 0.5f) : r(rect.x + rect.width);
    if (row == 2 && column == 1)
        x = r((rect.x + (rect.x + rect.width)) * 0.5f);
    const float y = row == 0   ? r(rect.y)
                    : row == 1 ? r((rect.y + (rect.y + rect.height) - h) * 0.5f)
                               : r(rect.y + rect.height - h);
    return Vector2f(x, y);
}

// Limits the index in turn to the text, to the layout's character maximum and to the carets that
// exist, then adds the origin.
Vector2f CachedTextMesh::GetCursorPosition(const Rectf& rect, int index) const
{
    const int length = text.Length();
    index = std::clamp(index, 0, length);
    // Applies from index 16383 on, where 4 * 16383 + 4 = 65536 no longer fits 16 bits.
    if (4 * index + 4 > 65535)
        index = std::min(index, int(kTextLayoutMaxCharacters));
    // Without caret positions the index becomes -1 and the origin itself is returned below.
    index = std::min(index, int(cursorPositions.size()) - 1);
    const Vector2f origin = GetTextOrigin(rect);
    if (index < 0)
        return origin;
    return Vector2f(origin.x + cursorPositions[size_t(index)].x, origin.y + cursorPositions[size_t(index)].y);
}

// Binary search that relies on carets being ordered by line and then by x. It first finds the line
// by y, then the caret whose half-way points to its neighbours enclose the point.
int CachedTextMesh::GetCursorIndexAtPosition(const Rectf& rect, Vector2f point) const
{
    const Vector2f origin = GetTextOrigin(rect);
    const Vector2f p(point.x - origin.x, point.y - origin.y);
    Font* resolved = GetFont();
    float line = resolved != nullptr ? resolved->GetLineSpacing(fontSize) : 0.0f;
    if (pixelCorrect)
        line = RoundHalfUp(line);
    const int n = int(cursorPositions.size());
    int lo = 0, hi = n - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const Vector2f c = cursorPositions[size_t(mid)];
        const Vector2f next = mid + 1 < n ? cursorPositions[size_t(mid + 1)] : c;
        const Vector2f prev = mid > 0 ? cursorPositions[size_t(mid - 1)] : c;
        if (c.y <= p.y - line)
        {
            lo = mid + 1;
            continue;
        }
        if (c.y > p.y)
        {
            hi = mid - 1;
            continue;
        }
        // Carets at x 10 and 20 meet at 15, so a point at 16 moves on to the second. At a line's
        // end the next caret has another y, and 10000 pushes the border far to the right.
        if ((c.x + (next.y == c.y ? next.x : 10000.0f)) * 0.5f < p.x)
        {
            lo = mid + 1;
            continue;
        }
        if ((c.x + (prev.y == c.y ? prev.x : -10000.0f)) * 0.5f > p.x)
        {
            hi = mid - 1;
            continue;
        }
        return mid;
    }
    // Reached when the point lies outside the carets: past the last one hi still names it, before
    // the first hi is -1 and becomes 0, as it does for an empty list.
    return std::max(hi, 0);
}

void CachedTextMesh::Draw(const ChannelAssigns& channels)
{
    // Stamped before the early returns, so an empty text that is still in use is not aged out.
    lastUsedFrame = GetTextMeshCacheFrame();
    if (mesh == nullptr)
        return;
    const uint32_t vertexCount = mesh->GetVertexCount();
    const uint32_t indexCount = mesh->GetIndexCount();
    if (vertexCount == 0 || indexCount == 0)
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertexChunk = nullptr;
    void* indexChunk = nullptr;
    // The chunk must be filled, released with its final counts and then drawn, in that order. When
    // no chunk is available the text is skipped for this call.
    if (!vbo.GetChunk(kTextChannels, int(vertexCount), int(indexCount), kDrawTriangles, &vertexChunk, &indexChunk))
        return;
    std::vector<Vector3f> positions(vertexCount);
    std::vector<ColorRGBA32> colors(vertexCount);
    std::vector<Vector2f> uvs(vertexCount);
    mesh->GetVertices(positions.data());
    mesh->GetColors32(colors.data());
    mesh->GetUV(0, uvs.data());
    TextVertex* out = static_cast<TextVertex*>(vertexChunk);
    for (uint32_t i = 0; i < vertexCount; ++i)
        out[i] = TextVertex{positions[i], colors[i], uvs[i]};
    // Two bytes an index, as Generate stores them. The whole index buffer is copied, so all
    // sub-meshes are drawn together with the current material.
    std::memcpy(indexChunk, mesh->GetIndexBuffer().data(), size_t(indexCount) * 2);
    vbo.ReleaseChunk(int(vertexCount), int(indexCount));
    vbo.DrawChunk(channels);
}
