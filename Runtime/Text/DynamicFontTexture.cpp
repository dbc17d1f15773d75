// A dynamic font's glyph texture: rendering the characters a text asks for,
// packing them block by block, growing and rebuilding when they do not fit, and
// telling text users that the texture was rebuilt.
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Text/Font.h"

// A request's text while it is being rebuilt: the caller's text followed by the
// glyphs used earlier in the frame, with per-character sizes and styles (-1:
// from the format stack).
struct GlyphRequest
{
    std::vector<uint16_t> text;
    std::vector<int32_t> sizes;
    std::vector<int32_t> styles;
};

namespace
{
uint32_t NextPowerOfTwo(uint32_t v)
{
    if (v == 0)
        return 0;
    uint32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

int TextureColorSpace(const Texture2D& texture) { return GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : 0; }

// A glyph as the texture stores it: rows packed, transposed when wider than high.
struct StoredGlyph
{
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    bool hasPixels = false, flipped = false;
    Rectf vert;
    float advance = -1.0f;
};

// The glyphs one request rendered, by (character, size, style): a rebuild or a
// growth within the request places them again without rendering them anew.
struct RequestGlyphs
{
    const Font* font = nullptr;
    std::map<std::tuple<int, int, int>, StoredGlyph> glyphs;
};
RequestGlyphs* g_RequestGlyphs = nullptr;

// Installs a request's glyph store for its duration; nested requests get their own.
class RequestGlyphScope
{
public:
    explicit RequestGlyphScope(const Font& font)
        : m_Previous(g_RequestGlyphs)
    {
        m_Own.font = &font;
        g_RequestGlyphs = &m_Own;
    }
    ~RequestGlyphScope() { g_RequestGlyphs = m_Previous; }
    RequestGlyphScope(const RequestGlyphScope&) = delete;
    RequestGlyphScope& operator=(const RequestGlyphScope&) = delete;

private:
    RequestGlyphs m_Own;
    RequestGlyphs* m_Previous;
};
}

void ApplyFormatChange(std::vector<TextFormat>& stack, const TextFormatChange& change)
{
    if (change.flags & kFormatClose)
    {
        // The markup parser checks nesting; the bottom entry is never popped.
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    TextFormat top = stack.back();
    if (change.flags & kFormatBold)
        top.style |= kFontStyleBold;
    if (change.flags & kFormatItalic)
        top.style |= kFontStyleItalic;
    if (change.flags & kFormatColor)
        top.color = change.color;
    if (change.flags & kFormatSize)
        top.size = change.size;
    if (change.flags & kFormatMaterial)
        top.material = change.material;
    if (change.flags & kFormatImage)
        top.imageRect = change.imageRect;
    stack.push_back(top);
}

void Font::ResetPackingState()
{
    m_Corners.clear();
    const int block = int(m_BlockSize);
    m_OccupiedStride = (block + 63) / 64;
    m_Occupied.assign(size_t(m_OccupiedStride) * size_t(block), 0);
    m_CornerCursor = m_Corners.insert(PackingCorner{0, 0}).first;
}

namespace
{
// The bits x .. x + width - 1 of a row, word by word.
template<class Visit>
bool ForEachRowWord(int x, int width, Visit visit)
{
    for (int start = x; start < x + width;)
    {
        const int word = start / 64, bit = start % 64;
        const int count = std::min(64 - bit, x + width - start);
        const uint64_t mask = (count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1)) << bit;
        if (!visit(word, mask))
            return false;
        start += count;
    }
    return true;
}
}

bool Font::IsRectFree(int x, int y, int width, int height) const
{
    const int block = int(m_BlockSize);
    if (x < 0 || y < 0 || x + width > block || y + height > block)
        return false;
    for (int r = y; r < y + height; ++r)
    {
        const uint64_t* row = &m_Occupied[size_t(r) * size_t(m_OccupiedStride)];
        if (!ForEachRowWord(x, width, [&](int word, uint64_t mask) { return (row[word] & mask) == 0; }))
            return false;
    }
    return true;
}

bool Font::PlaceGlyphBox(int width, int height, int& x, int& y)
{
    for (;;)
    {
        auto found = std::find_if(m_CornerCursor, m_Corners.end(),
                                  [&](const PackingCorner& c) { return IsRectFree(c.x, c.y, width, height); });
        if (found == m_Corners.end() && m_CornerCursor != m_Corners.begin())
        {
            m_CornerCursor = m_Corners.begin();
            found = std::find_if(m_Corners.begin(), m_Corners.end(),
                                 [&](const PackingCorner& c) { return IsRectFree(c.x, c.y, width, height); });
        }
        if (found == m_Corners.end())
        {
            const int blocks = int(m_TexWidth / m_BlockSize) * int(m_TexHeight / m_BlockSize);
            if (m_BlockIndex + 1 >= blocks)
                return false;
            ++m_BlockIndex;
            ResetPackingState();
            continue;
        }
        x = found->x;
        y = found->y;
        while (x > 1 && IsRectFree(x - 1, y, width, height))
            --x;
        while (y > 1 && IsRectFree(x, y - 1, width, height))
            --y;
        for (int r = y; r < y + height; ++r)
        {
            uint64_t* row = &m_Occupied[size_t(r) * size_t(m_OccupiedStride)];
            ForEachRowWord(x, width, [&](int word, uint64_t mask) {
                row[word] |= mask;
                return true;
            });
        }
        m_CornerCursor = m_Corners.erase(found);
        m_Corners.insert(PackingCorner{x + width, y});
        m_Corners.insert(PackingCorner{x, y + height});
        return true;
    }
}

bool Font::AddCharacterToTexture(int c, int size, int style)
{
    // After a failed reset the texture may not have the recorded size.
    if (!m_TextureReady)
        return false;
    Texture2D* texture = GetTexture();
    if (texture == nullptr)
        return false;

    StoredGlyph local;
    StoredGlyph* glyph = &local;
    bool rendered = false;
    if (g_RequestGlyphs != nullptr && g_RequestGlyphs->font == this)
    {
        auto [it, inserted] = g_RequestGlyphs->glyphs.try_emplace(std::make_tuple(c, size, style));
        glyph = &it->second;
        rendered = !inserted;
    }
    if (!rendered)
    {
        int rw = 0, rh = 0, pitch = 0;
        const uint8_t* source =
            RenderGlyph(c, size, int(uint32_t(style) | m_DefaultStyle), rw, rh, pitch, glyph->vert, glyph->advance);
        glyph->hasPixels = source != nullptr;
        // Wider than high: stored transposed, so that columns pack tighter.
        glyph->flipped = source != nullptr && rw > rh;
        glyph->width = glyph->flipped ? rh : rw;
        glyph->height = glyph->flipped ? rw : rh;
        glyph->pixels.resize(source != nullptr ? size_t(rw) * rh : 0);
        if (glyph->flipped)
        {
            for (int r = 0; r < rw; ++r)
                for (int k = 0; k < rh; ++k)
                    glyph->pixels[size_t(r) * rh + k] = source[size_t(rh - 1 - k) * pitch + (rw - 1 - r)];
        }
        else if (source != nullptr)
        {
            for (int r = 0; r < rh; ++r)
                std::memcpy(&glyph->pixels[size_t(r) * rw], source + size_t(r) * pitch, size_t(rw));
        }
    }
    Rectf vert = glyph->vert;
    float advance = glyph->advance;
    const int storedSize = size == m_FontSize ? 0 : size;
    if (advance < 0.0f)
        m_Unrenderable.insert(std::make_tuple(c - m_AsciiStartOffset, storedSize, style));
    const uint8_t* pixels = glyph->hasPixels ? glyph->pixels.data() : nullptr;
    int w = glyph->width, h = glyph->height;
    const bool flipped = glyph->flipped;
    if (pixels == nullptr)
    {
        w = h = 0;
        advance = advance < 0.0f ? 0.0f : advance;
        if (advance == 0.0f)
            vert = Rectf();
    }

    const int pad = m_CharacterPadding;
    vert.x -= float(pad);
    vert.y += float(pad);
    vert.width += float(2 * pad);
    vert.height -= float(2 * pad);

    const int boxWidth = w + m_CharacterSpacing + 2 * pad;
    const int boxHeight = h + m_CharacterSpacing + 2 * pad;
    int bx = 0, by = 0;
    if (!PlaceGlyphBox(boxWidth, boxHeight, bx, by))
        return false;
    const int blockOffset = int(m_BlockSize) * m_BlockIndex;
    const int tx = bx + blockOffset % int(m_TexWidth);
    const int ty = by + int(m_BlockSize) * (blockOffset / int(m_TexWidth));

    if (pixels != nullptr)
    {
        if (!GetGraphicsCaps().noSubTextureUpload)
            GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), pixels, w * h, 0, tx + pad, ty + pad, w, h,
                                                  kTexFormatAlpha8, TextureColorSpace(*texture));
        else if (uint8_t* image = texture->GetRawImageData())
        {
            const int textureWidth = texture->GetDataWidth();
            for (int r = 0; r < h; ++r)
                std::memcpy(image + size_t(ty + pad + r) * textureWidth + tx + pad, pixels + size_t(r) * w, size_t(w));
        }
    }

    CharacterInfo info;
    info.index = c - m_AsciiStartOffset;
    const float tw = float(m_TexWidth), th = float(m_TexHeight);
    info.uv = Rectf(float(tx) / tw, float(ty + h + 2 * pad) / th, float(w + 2 * pad) / tw, -float(h + 2 * pad) / th);
    info.vert = vert;
    info.width = advance;
    info.size = storedSize;
    info.style = style;
    info.lastUsedInFrame = g_PlayerLoopFrameCount;
    info.flipped = flipped;
    AddCharacterInfo(info);
    return true;
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    m_TextureReady = false;

    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t limit = uint32_t(std::min(caps.maxTextureSize, 4096));
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorString(
            "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single "
            "texture. Try using less text or a smaller font size.");
        m_TexWidth = m_TexHeight = limit;
        return false;
    }
    Texture2D* texture = GetTexture();
    if (texture == nullptr)
        return false;
    // Glyphs reach the device copy alone, unless the device takes no
    // sub-uploads: a device reload must not put the empty CPU image over them.
    if (caps.noSubTextureUpload)
        texture->SetIsReadable(true);
    else
        texture->KeepDeviceCopyOnly();

    const int w = int(m_TexWidth), h = int(m_TexHeight);
    if (texture->GetDataWidth() != w || texture->GetDataHeight() != h || !texture->IsUploaded())
    {
        if (!texture->InitTexture(w, h, kTexFormatAlpha8, 0, 1, 0))
            return false;
        texture->Apply();
    }
    if (!caps.noSubTextureUpload)
    {
        std::vector<uint8_t> zeros(size_t(w) * h, 0);
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros.data(), w * h, 0, 0, 0, w, h, kTexFormatAlpha8,
                                              TextureColorSpace(*texture));
    }
    else
    {
        if (uint8_t* image = texture->GetRawImageData())
            std::memset(image, 0, size_t(w) * h);
        texture->Apply();
    }
    m_BlockIndex = 0;
    m_BlockSize = std::min(m_TexWidth, std::max(m_BlockSize, NextPowerOfTwo(uint32_t(8 * m_FontSize))));
    // The occupancy grid takes the block size just chosen.
    ResetPackingState();
    m_TextureReady = true;
    return true;
}

void Font::GrowTexture(int maxSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    m_BlockSize = std::min(m_TexWidth, std::max(m_BlockSize, NextPowerOfTwo(uint32_t(4 * maxSize))));
}

void Font::AppendCharactersUsedThisFrame(GlyphRequest& request) const
{
    request.sizes.assign(request.text.size(), -1);
    request.styles.assign(request.text.size(), -1);
    for (const CharacterInfo& info : m_CharacterRects)
    {
        if (info.lastUsedInFrame != g_PlayerLoopFrameCount)
            continue;
        // The entry's index less the start offset gives the character back.
        request.text.push_back(uint16_t(info.index + m_AsciiStartOffset));
        request.sizes.push_back(info.size);
        request.styles.push_back(info.style);
    }
}

bool Font::CacheFontForText(const uint16_t* text, int length, int size, int style, const TextFormatChanges& formatChanges)
{
    if (!IsDynamic())
        return true;
    if (m_Texture.Resolve() == nullptr && !ResetCachedTexture())
        return false;

    RequestGlyphScope glyphScope(*this);
    GlyphRequest request;
    bool rebuilt = false;
    const uint16_t* chars = text;
    int count = length;
    int maxSize = 0;
    bool added = false;
    std::vector<TextFormat> stack;
    for (bool passComplete = false; !passComplete;)
    {
        stack.assign(1, TextFormat());
        stack[0].style = style;
        stack[0].size = size;
        int p = 0;
        size_t j = 0;
        passComplete = true;
        for (;;)
        {
            while (j < formatChanges.size() && p >= formatChanges[j].start)
            {
                ApplyFormatChange(stack, formatChanges[j]);
                p += formatChanges[j].length;
                ++j;
            }
            if (p >= count)
                break;
            int charSize = stack.back().size, charStyle = stack.back().style;
            if (rebuilt && request.sizes[size_t(p)] != -1)
            {
                charSize = request.sizes[size_t(p)];
                charStyle = request.styles[size_t(p)];
            }
            if (charSize == 0)
                charSize = m_FontSize;
            maxSize = std::max(maxSize, charSize);
            const int c = chars[p];
            if (c >= 32 && !HasCharacterInTexture(c, charSize, charStyle))
            {
                const int key = charSize == m_FontSize ? 0 : charSize;
                if (m_Unrenderable.count(std::make_tuple(c - m_AsciiStartOffset, key, charStyle)) == 0)
                {
                    if (AddCharacterToTexture(c, charSize, charStyle))
                        added = true;
                    else
                    {
                        if (!rebuilt)
                        {
                            request.text.assign(chars, chars + count);
                            AppendCharactersUsedThisFrame(request);
                            chars = request.text.data();
                            count = int(request.text.size());
                            rebuilt = true;
                        }
                        else
                            GrowTexture(maxSize);
                        if (!ResetCachedTexture())
                            return false;
                        passComplete = false;
                        break;
                    }
                }
            }
            ++p;
        }
    }

    if (GetGraphicsCaps().noSubTextureUpload && added)
        if (Texture2D* texture = GetTexture())
            texture->Apply();

    if (rebuilt)
    {
        ++g_FontTextureRebuildDepth;
        if (FontTextLayoutHooks& hooks = FontTextLayoutHooksSlot().Table(); hooks.clearTextLayoutCache)
            hooks.clearTextLayoutCache();
        RebuildAllTextMeshes();
        --g_FontTextureRebuildDepth;
        if (g_FontTextureRebuildDepth == 0)
            InvokeTextureRebuiltCallback();
    }
    return true;
}

void Font::InvokeTextureRebuiltCallback()
{
    ScriptingObjectPtr managed = static_cast<ScriptingObjectPtr>(GetCachedScriptingObject());
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (managed == nullptr || manager == nullptr || manager->GetCommonClasses().fontInvokeTextureRebuilt.IsNull())
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().fontInvokeTextureRebuilt);
    invocation.object = managed;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
}
