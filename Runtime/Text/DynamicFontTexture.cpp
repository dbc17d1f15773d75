// A dynamic font's glyph texture: rendering the characters a text asks for,
// packing them block by block, growing and rebuilding when they do not fit, and
// telling text users that the texture was rebuilt.
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <sys/mman.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFreeType.h"

// What a request's text gains while it is being rebuilt: the glyphs used
// earlier in the frame, after the caller's text, with their sizes and styles
// (the caller's characters take theirs from the format stack).
struct GlyphRequest
{
    // The three arrays run in parallel: entry i of each describes the same appended character,
    // which CacheFontForText reads at text position length + i.
    std::vector<uint16_t> text;
    std::vector<int32_t> sizes;
    std::vector<int32_t> styles;
};

namespace
{
// Rounds up by doubling from 1, so 160 gives 256 and 128 stays 128. Zero stays zero.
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

// Zero bytes that texture clears upload: one read-only anonymous mapping,
// never written, so that its pages stay the system's zero page (no memory of
// their own, nothing to fill); grown to the largest texture cleared.
struct ClearPages
{
    void* data = nullptr;
    size_t size = 0;
};
ClearPages& TextureClearPages()
{
    // Shared by the textures of all fonts. ZeroBytes remaps it when a larger texture comes, which
    // ends the life of pointers it returned before, so a caller uses the pointer at once and does
    // not keep it.
    static ClearPages pages;
    return pages;
}

// At least size zero bytes, or null when the system maps none.
const uint8_t* ZeroBytes(size_t size)
{
    ClearPages& pages = TextureClearPages();
    if (pages.size < size)
    {
        if (pages.data != nullptr)
            munmap(pages.data, pages.size);
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A failed mapping leaves null with size 0, so the next call tries again and
        // ResetCachedTexture falls back to a filled vector.
        pages.data = mapped == MAP_FAILED ? nullptr : mapped;
        pages.size = pages.data != nullptr ? size : 0;
    }
    return static_cast<const uint8_t*>(pages.data);
}

// Fonts whose frame store holds glyphs, so that a later frame can free them.
std::vector<Font*>& FontsWithFrameGlyphs()
{
    static std::vector<Font*> fonts;
    return fonts;
}
}

// The stack holds the format in force on top. An opening change pushes a full copy with its own
// fields replaced, so a closing change only has to pop to bring back what was in force before it.
void ApplyFormatChange(std::vector<TextFormat>& stack, const TextFormatChange& change)
{
    // A closing change is handled by this flag alone; whatever other flags it carries are not
    // looked at.
    if (change.flags & kFormatClose)
    {
        // The markup parser checks nesting; the bottom entry is never popped.
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    // Style bits are added to the inherited ones, so bold inside italic gives both, while colour,
    // size, material and image rectangle replace theirs. The copy is pushed even if nothing
    // changed, so that each opening has an entry for its closing to pop.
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

// Starts an empty block: a grid with one bit per texel and a single candidate corner at the
// origin. It takes m_BlockSize as it stands, so it has to run again after that size changes.
// m_BlockIndex is left to the caller.
void Font::ResetPackingState()
{
    m_Corners.clear();
    const int block = int(m_BlockSize);
    // Words per row, rounded up: a block of 256 takes 4 words, one of 32 still takes 1.
    m_OccupiedStride = (block + 63) / 64;
    m_Occupied.assign(size_t(m_OccupiedStride) * size_t(block), 0);
    m_Corners.push_back(PackingCorner{0, 0});
    m_CornerCursor = 0;
}

namespace
{
// The bits x .. x + width - 1 (width > 0) of a row as first and last word with their masks.
struct RowSpan
{
    int first, last;
    uint64_t firstMask, lastMask;
    // With x = 60 and width = 10 the bits are 60 to 69: first is word 0 with bits 60 to 63, last
    // is word 1 with bits 0 to 5.
    RowSpan(int x, int width)
        : first(x >> 6)
        , last((x + width - 1) >> 6)
        , firstMask(~uint64_t(0) << (x & 63))
        , lastMask(~uint64_t(0) >> (63 - ((x + width - 1) & 63)))
    {
        // A span inside one word needs both limits at once: x = 3 and width = 4 leave bits 3 to 6,
        // which is 0x78. Free and Occupy then use firstMask alone.
        if (first == last)
            firstMask = lastMask = firstMask & lastMask;
    }
    bool Free(const uint64_t* row) const
    {
        if (row[first] & firstMask)
            return false;
        if (first == last)
            return true;
        // Words strictly between first and last are covered completely, so they are compared and
        // filled whole, without a mask.
        for (int w = first + 1; w < last; ++w)
            if (row[w] != 0)
                return false;
        return (row[last] & lastMask) == 0;
    }
    void Occupy(uint64_t* row) const
    {
        row[first] |= firstMask;
        if (first == last)
            return;
        for (int w = first + 1; w < last; ++w)
            row[w] = ~uint64_t(0);
        row[last] |= lastMask;
    }
};

// The highest occupied column of the row in [low, high), or -1.
int HighestOccupied(const uint64_t* row, int low, int high)
{
    // Searches whole words from the high end down. With low = 1, high = 70 and columns 5 and 66
    // occupied, word 1 is masked to columns 64 to 69, its highest set bit is 2, and the answer is
    // 66.
    if (high <= low)
        return -1;
    int w = (high - 1) >> 6;
    uint64_t bits = row[w] & (~uint64_t(0) >> (63 - ((high - 1) & 63)));
    for (;;)
    {
        // The lowest word also loses its bits below low. If low and high - 1 share a word, both
        // masks apply to it.
        if (w == (low >> 6))
            bits &= ~uint64_t(0) << (low & 63);
        // The zero test has to come first, because __builtin_clzll is undefined for 0.
        if (bits != 0)
            return w * 64 + 63 - __builtin_clzll(bits);
        if (w == (low >> 6))
            return -1;
        bits = row[--w];
    }
}
}

// Tells whether a box lies inside the block and covers no occupied texel. The bounds test comes
// first, since the grid is then indexed without further checks.
bool Font::IsRectFree(int x, int y, int width, int height) const
{
    const int block = int(m_BlockSize);
    if (x < 0 || y < 0 || x + width > block || y + height > block)
        return false;
    // An empty box covers no texel, so being within the bounds is enough.
    if (width <= 0 || height <= 0)
        return true;
    const RowSpan span(x, width);
    const uint64_t* row = &m_Occupied[size_t(y) * size_t(m_OccupiedStride)];
    for (int r = 0; r < height; ++r, row += m_OccupiedStride)
        if (!span.Free(row))
            return false;
    return true;
}

// Returns the index of the first corner at or after from where the box fits with its top left
// texel on it, or the corner count when there is none.
size_t Font::FindFreeCorner(size_t from, int width, int height) const
{
    const size_t count = m_Corners.size();
    const int block = int(m_BlockSize);
    if (width <= 0 || height <= 0)
    {
        for (size_t i = from; i < count; ++i)
            if (IsRectFree(m_Corners[i].x, m_Corners[i].y, width, height))
                return i;
        return count;
    }
    for (size_t i = from; i < count; ++i)
    {
        const int x = m_Corners[i].x, y = m_Corners[i].y;
        // This also keeps the single texel probes below inside the grid.
        if (x < 0 || y < 0 || x + width > block || y + height > block)
            continue;
        // Most corners lie under a box placed later, or their box would reach
        // into one at its far corners: single texels tell.
        const auto occupied = [&](int tx, int ty) {
            return (m_Occupied[size_t(ty) * size_t(m_OccupiedStride) + size_t(tx >> 6)] & (uint64_t(1) << (tx & 63))) != 0;
        };
        if (occupied(x, y) || occupied(x + width - 1, y) || occupied(x, y + height - 1))
            continue;
        // The probes can only reject a corner. A smaller box may lie between them, so the full
        // test decides.
        if (IsRectFree(x, y, width, height))
            return i;
    }
    return count;
}

// Keeps m_Corners sorted and free of duplicates, as the binary search requires. A corner that is
// already listed is dropped.
void Font::InsertCorner(PackingCorner corner)
{
    auto at = std::lower_bound(m_Corners.begin(), m_Corners.end(), corner);
    if (at != m_Corners.end() && !(corner < *at))
        return;
    const size_t position = size_t(at - m_Corners.begin());
    m_Corners.insert(at, corner);
    // The cursor stays on the corner it was on.
    if (position <= m_CornerCursor)
        ++m_CornerCursor;
}

// Finds room for a box in the current block, marks it occupied and returns its position within
// that block. The search runs from the cursor to the end, then once more from the start, then
// moves on to the next block. On false, x and y are untouched and the caller has to reset or grow
// the texture.
bool Font::PlaceGlyphBox(int width, int height, int& x, int& y)
{
    for (;;)
    {
        size_t found = FindFreeCorner(m_CornerCursor, width, height);
        if (found == m_Corners.size() && m_CornerCursor != 0)
        {
            m_CornerCursor = 0;
            found = FindFreeCorner(0, width, height);
        }
        if (found == m_Corners.size())
        {
            // A 512 by 256 texture with blocks of 256 has 2 blocks, so index 1 is the last one.
            const int blocks = int(m_TexWidth / m_BlockSize) * int(m_TexHeight / m_BlockSize);
            if (m_BlockIndex + 1 >= blocks)
                return false;
            // Blocks are only walked forwards: the grid and corners of the one left behind are
            // discarded, and its remaining gaps are not used again until ResetCachedTexture
            // returns to block 0.
            ++m_BlockIndex;
            ResetPackingState();
            continue;
        }
        x = m_Corners[found].x;
        y = m_Corners[found].y;
        const size_t stride = size_t(m_OccupiedStride);
        if (width <= 0 || height <= 0)
        {
            // For an empty box only the bounds count, so it slides all the way to column 1, and
            // below to row 1.
            while (x > 1 && IsRectFree(x - 1, y, width, height))
                --x;
            while (y > 1 && IsRectFree(x, y - 1, width, height))
                --y;
        }
        else
        {
            // The box is free where it is: it slides left over the free columns
            // next to it (never onto column 0), then up over the free rows.
            if (x > 1)
            {
                // The occupied texel farthest right over all rows of the box sets the limit. If
                // one row is occupied up to column 9 and another up to column 4, left becomes 10.
                // The loop stops early once left reaches x, as no movement is possible then.
                int left = 1;
                const uint64_t* row = &m_Occupied[size_t(y) * stride];
                for (int r = 0; r < height && left < x; ++r, row += stride)
                    left = std::max(left, HighestOccupied(row, left, x) + 1);
                x = left;
            }
            if (y > 1)
            {
                // The span is built from the x just found, so the upward slide tests the columns
                // the box will really cover.
                const RowSpan span(x, width);
                int top = y;
                while (top > 1 && span.Free(&m_Occupied[size_t(top - 1) * stride]))
                    --top;
                y = top;
            }
        }
        if (width > 0 && height > 0)
        {
            // Occupying uses the position after the slides. An empty box marks nothing, so later
            // boxes may cover its place.
            const RowSpan span(x, width);
            uint64_t* row = &m_Occupied[size_t(y) * stride];
            for (int r = 0; r < height; ++r, row += stride)
                span.Occupy(row);
        }
        // The used corner goes before the new ones are inserted, which leaves the cursor on the
        // corner that followed it. InsertCorner relies on that cursor to keep it there.
        m_Corners.erase(m_Corners.begin() + std::ptrdiff_t(found));
        m_CornerCursor = found;
        // The placed box offers the corner to its right and the one below it. A 10 by 12 box at
        // the origin leaves (10, 0) and (0, 12).
        InsertCorner(PackingCorner{x + width, y});
        InsertCorner(PackingCorner{x, y + height});
        return true;
    }
}

// Hands out the store of glyphs rendered this frame, emptied first when the frame has moved on or
// something that shapes the glyphs has changed. Since these values are compared here, they are not
// part of a glyph's key.
Font::FrameGlyphs& Font::CurrentFrameGlyphs()
{
    FrameGlyphs& frame = m_FrameGlyphs;
    GlyphRenderState& state = frame.state;
    const bool sameState = frame.valid && state.faceGeneration == GetFontFaceGeneration() && state.ascent == m_Ascent &&
                           state.defaultStyle == m_DefaultStyle && state.renderingMode == m_FontRenderingMode &&
                           state.fontSize == m_FontSize && state.names == m_FontNames && state.fallbacks == m_FallbackFonts;
    if (sameState && frame.frame == g_PlayerLoopFrameCount)
        return frame;
    // A new frame alone leaves the recorded state and firstFaceKnown as they are; only a changed
    // state renews them.
    if (!sameState)
    {
        state.faceGeneration = GetFontFaceGeneration();
        state.ascent = m_Ascent;
        state.defaultStyle = m_DefaultStyle;
        state.renderingMode = m_FontRenderingMode;
        state.fontSize = m_FontSize;
        state.names = m_FontNames;
        state.fallbacks = m_FallbackFonts;
        frame.firstFaceKnown = false;
        frame.valid = true;
    }
    ReleaseFrameGlyphs();
    frame.frame = g_PlayerLoopFrameCount;
    return frame;
}

// Empties the store and takes the font off the list of fonts with glyphs. The destructor relies on
// this, as the list holds plain pointers.
void Font::ReleaseFrameGlyphs()
{
    FrameGlyphs& frame = m_FrameGlyphs;
    if (frame.glyphs.empty() && frame.pixels.capacity() == 0)
        return;
    frame.index.Clear();
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<RenderedGlyph>().swap(frame.glyphs);
    std::vector<uint8_t>().swap(frame.pixels);
    std::vector<Font*>& fonts = FontsWithFrameGlyphs();
    fonts.erase(std::remove(fonts.begin(), fonts.end(), this), fonts.end());
}

void Font::ReleaseTextureClearPages()
{
    ClearPages& pages = TextureClearPages();
    if (pages.data != nullptr)
        munmap(pages.data, pages.size);
    // Back to null and size 0, so a later ZeroBytes call maps afresh instead of returning unmapped
    // pages.
    pages = ClearPages();
}

void Font::ReleaseFrameGlyphsOfEarlierFrames()
{
    // Copied: releasing edits the list.
    const std::vector<Font*> fonts = FontsWithFrameGlyphs();
    for (Font* font : fonts)
        if (font->m_FrameGlyphs.frame != g_PlayerLoopFrameCount)
            font->ReleaseFrameGlyphs();
}

// Does not look whether the character is already in the texture, as CacheFontForText does before
// it places one. It answers false both when the texture is not ready and when no room is left.
bool Font::AddCharacterToTexture(int c, int size, int style)
{
    return m_TextureReady && PlaceCharacter(c, size, style, GetTexture(), CurrentFrameGlyphs());
}

// Puts one character into the texture: takes its pixels from the frame store or renders them into
// it, finds a box, copies the pixels there and adds the table entry. False means not ready or no
// room; the glyph stays in the store, so a retry after a reset does not render it again.
bool Font::PlaceCharacter(int c, int size, int style, Texture2D* texture, FrameGlyphs& frame)
{
    // After a failed reset the texture may not have the recorded size.
    if (!m_TextureReady || texture == nullptr)
        return false;

    const CharacterKey key = {c, size, style};
    int32_t position = frame.index.Find(key);
    if (position < 0)
    {
        RenderedGlyph rendered;
        int rw = 0, rh = 0, pitch = 0;
        // The font's default style is added for rendering only. The store's key and the table
        // entry keep the style that was asked for.
        const uint8_t* source = RenderGlyphWith(frame, c, size, int(uint32_t(style) | m_DefaultStyle), rw, rh, pitch,
                                                rendered.vert, rendered.advance);
        rendered.hasPixels = source != nullptr;
        // Wider than high: stored transposed, so that columns pack tighter.
        rendered.flipped = source != nullptr && rw > rh;
        rendered.width = rendered.flipped ? rh : rw;
        rendered.height = rendered.flipped ? rw : rh;
        // An offset rather than a pointer, because the pixel vector may move when a later glyph
        // enlarges it.
        rendered.pixelOffset = frame.pixels.size();
        if (source != nullptr)
        {
            frame.pixels.resize(rendered.pixelOffset + size_t(rw) * size_t(rh));
            uint8_t* out = frame.pixels.data() + rendered.pixelOffset;
            if (rendered.flipped)
            {
                // Each stored row is a source column read from bottom to top, beginning with the
                // rightmost. For a source 3 wide and 2 high, the first stored texel is row 1,
                // column 2, and the result is 2 wide and 3 high.
                for (int r = 0; r < rw; ++r)
                    for (int k = 0; k < rh; ++k)
                        out[size_t(r) * rh + k] = source[size_t(rh - 1 - k) * pitch + (rw - 1 - r)];
            }
            else
            {
                // Source rows lie pitch bytes apart, which need not equal the width; the store
                // keeps them without gaps.
                for (int r = 0; r < rh; ++r)
                    std::memcpy(out + size_t(r) * rw, source + size_t(r) * pitch, size_t(rw));
            }
        }
        // The first glyph enters the font in the list. ReleaseFrameGlyphs empties the store and
        // the list entry together, so a font is not listed twice.
        if (frame.glyphs.empty())
            FontsWithFrameGlyphs().push_back(this);
        // A glyph without pixels is stored as well, so that the same request is answered from the
        // store for the rest of the frame.
        frame.glyphs.push_back(rendered);
        position = int32_t(frame.glyphs.size() - 1);
        frame.index.Insert(key, position);
    }
    const RenderedGlyph& glyph = frame.glyphs[size_t(position)];
    Rectf vert = glyph.vert;
    float advance = glyph.advance;
    // The font's own size is stored as 0, the form InsertIntoCharacterLookup needs for its quick
    // table. CacheFontForText builds its m_Unrenderable key the same way, and the two have to
    // agree.
    const int storedSize = size == m_FontSize ? 0 : size;
    // A negative advance marks a character that could not be rendered. It still gets an entry of
    // zero advance below, but once a reset has dropped that entry, CacheFontForText finds it in
    // this set and does not place it again.
    if (advance < 0.0f)
        m_Unrenderable.insert(std::make_tuple(c - m_AsciiStartOffset, storedSize, style));
    const uint8_t* pixels = glyph.hasPixels ? frame.pixels.data() + glyph.pixelOffset : nullptr;
    int w = glyph.width, h = glyph.height;
    const bool flipped = glyph.flipped;
    if (pixels == nullptr)
    {
        // A character without pixels, such as a space, keeps a positive advance and its rectangle,
        // and takes only spacing and padding in the texture.
        w = h = 0;
        advance = advance < 0.0f ? 0.0f : advance;
        if (advance == 0.0f)
            vert = Rectf();
    }

    const int pad = m_CharacterPadding;
    // The rectangle grows by the padding on each side. Its height is negative, running down from
    // y, so it is enlarged by subtracting: y = 8 and height -10 with a padding of 1 become 9 and
    // -12.
    vert.x -= float(pad);
    vert.y += float(pad);
    vert.width += float(2 * pad);
    vert.height -= float(2 * pad);

    // Spacing is added once and padding on both sides: a width of 10 with spacing 1 and padding 2
    // takes 15 texels.
    const int boxWidth = w + m_CharacterSpacing + 2 * pad;
    const int boxHeight = h + m_CharacterSpacing + 2 * pad;
    int bx = 0, by = 0;
    if (!PlaceGlyphBox(boxWidth, boxHeight, bx, by))
        return false;
    // Turns the position in the block into one in the texture, with blocks running row by row. For
    // blocks of 256 in a width of 512, index 3 gives an offset of 768, so the block starts at 768
    // % 512 = 256 across and 256 * (768 / 512) = 256 down.
    const int blockOffset = int(m_BlockSize) * m_BlockIndex;
    const int tx = bx + blockOffset % int(m_TexWidth);
    const int ty = by + int(m_BlockSize) * (blockOffset / int(m_TexWidth));

    // The pixels go inside the padding. The margin around them keeps the zeros that
    // ResetCachedTexture wrote.
    if (pixels != nullptr)
    {
        if (!GetGraphicsCaps().noSubTextureUpload)
            GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), pixels, w * h, 0, tx + pad, ty + pad, w, h,
                                                  kTexFormatAlpha8, TextureColorSpace(*texture));
        else if (uint8_t* image = texture->GetRawImageData())
        {
            // This changes the CPU image only; CacheFontForText calls Apply once after all its
            // characters are placed.
            const int textureWidth = texture->GetDataWidth();
            for (int r = 0; r < h; ++r)
                std::memcpy(image + size_t(ty + pad + r) * textureWidth + tx + pad, pixels + size_t(r) * w, size_t(w));
        }
    }

    CharacterInfo info;
    info.index = c - m_AsciiStartOffset;
    const float tw = float(m_TexWidth), th = float(m_TexHeight);
    // Starts at the bottom edge with a negative height, matching the sign of vert. With ty = 32, h
    // = 14, pad = 1 and a texture 256 high, y is 48 / 256 = 0.1875 and the height -16 / 256 =
    // -0.0625. Spacing is left out, so it is not drawn.
    info.uv = Rectf(float(tx) / tw, float(ty + h + 2 * pad) / th, float(w + 2 * pad) / tw, -float(h + 2 * pad) / th);
    info.vert = vert;
    info.width = advance;
    info.size = storedSize;
    info.style = style;
    // Counts as used from the start, so a rebuild later in this frame carries the character over.
    info.lastUsedInFrame = g_PlayerLoopFrameCount;
    info.flipped = flipped;
    AddCharacterInfo(info);
    return true;
}

// Drops the character entries and brings the texture to the recorded size, cleared, with packing
// back at block 0. Texture coordinates handed out before no longer hold, so the caller has to
// place its characters again and let text users know.
bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    // Stays false on each early return below, which makes PlaceCharacter refuse until a reset has
    // succeeded.
    m_TextureReady = false;

    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t limit = uint32_t(std::min(caps.maxTextureSize, 4096));
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorString(
            "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single "
            "texture. Try using less text or a smaller font size.");
        // The recorded size is brought back to the limit, so a later reset passes this check and
        // can start again with less text.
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
    // Storage is made anew only if the size differs or nothing has been uploaded yet. In the other
    // cases clearing the existing texture is enough.
    if (texture->GetDataWidth() != w || texture->GetDataHeight() != h || !texture->IsUploaded())
    {
        if (!texture->InitTexture(w, h, kTexFormatAlpha8, 0, 1, 0))
            return false;
        texture->Apply();
    }
    if (!caps.noSubTextureUpload)
    {
        std::vector<uint8_t> filled;
        const uint8_t* zeros = ZeroBytes(size_t(w) * h);
        if (zeros == nullptr)
        {
            filled.assign(size_t(w) * h, 0);
            zeros = filled.data();
        }
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros, w * h, 0, 0, 0, w, h, kTexFormatAlpha8,
                                              TextureColorSpace(*texture));
    }
    else
    {
        if (uint8_t* image = texture->GetRawImageData())
            std::memset(image, 0, size_t(w) * h);
        texture->Apply();
    }
    m_BlockIndex = 0;
    // A block is wide enough for about eight characters of the font's size: size 20 gives 160,
    // rounded up to 256. It does not shrink below its former size unless the texture width caps
    // it.
    m_BlockSize = std::min(m_TexWidth, std::max(m_BlockSize, NextPowerOfTwo(uint32_t(8 * m_FontSize))));
    // The occupancy grid takes the block size just chosen.
    ResetPackingState();
    m_TextureReady = true;
    return true;
}

// Doubles the smaller side, or the height when both are equal: 256 by 256 becomes 256 by 512, then
// 512 by 512. Only the recorded sizes change here; ResetCachedTexture has to follow to make the
// texture and the grid fit them.
void Font::GrowTexture(int maxSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    m_BlockSize = std::min(m_TexWidth, std::max(m_BlockSize, NextPowerOfTwo(uint32_t(4 * maxSize))));
}

// Collects what other texts of this frame still need. It has to run before ResetCachedTexture,
// which clears the entries it reads. A size of 0 is kept as it is and read back as the font's own
// size.
void Font::AppendCharactersUsedThisFrame(GlyphRequest& request) const
{
    request.text.clear();
    request.sizes.clear();
    request.styles.clear();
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

// Returns one bit for each 16-bit character, set when its entry has been stamped this frame. The
// bits hold for one size and style at a time, and a change in any recorded value clears them, as a
// set bit could then stand for an entry that is gone or a different one.
uint64_t* Font::StampedCharacterBits(int lookupSize, int lookupStyle)
{
    StampedLane& lane = m_StampedLane;
    const int frame = g_PlayerLoopFrameCount;
    if (lane.valid && lane.generation == m_LookupGeneration && lane.frame == frame && lane.size == lookupSize &&
        lane.style == lookupStyle && lane.fontSize == m_FontSize && lane.asciiStartOffset == m_AsciiStartOffset &&
        lane.convertCase == m_ConvertCase)
        return m_StampedBits.data();
    lane.valid = true;
    lane.generation = m_LookupGeneration;
    lane.frame = frame;
    lane.size = lookupSize;
    lane.style = lookupStyle;
    lane.fontSize = m_FontSize;
    lane.asciiStartOffset = m_AsciiStartOffset;
    lane.convertCase = m_ConvertCase;
    m_StampedBits.assign(65536 / 64, 0);
    return m_StampedBits.data();
}

// Marks present characters as used this frame and returns the position of the first absent one, or
// end. The caller places that character and calls again from the next position. maxSize takes in
// the run's size even if nothing is absent.
int Font::StampPresentCharacters(const uint16_t* chars, int from, int end, int size, int style, int& maxSize)
{
    // Past the caller's text, from is beyond end and has to come back unchanged, or the walk over
    // the appended glyphs would jump backwards.
    if (from >= end)
        return from;
    const int charSize = size == 0 ? m_FontSize : size;
    maxSize = std::max(maxSize, charSize);
    int lookupSize = charSize, lookupStyle = style;
    NormalizeSizeAndStyle(lookupSize, lookupStyle);
    const int frame = g_PlayerLoopFrameCount;
    // A long run repeats its characters: each is looked up and stamped once a
    // frame, its bit answers the rest. Short ones look up each character.
    uint64_t* stamped = end - from >= 256 ? StampedCharacterBits(lookupSize, lookupStyle) : nullptr;
    for (int p = from; p < end; ++p)
    {
        const int c = chars[p];
        if (c < 32)
            continue;
        const uint64_t bit = uint64_t(1) << (c & 63);
        if (stamped != nullptr && (stamped[c >> 6] & bit) != 0)
            continue;
        CharacterInfo* info = FindCharacter(CharacterToIndex(c), lookupSize, lookupStyle, true);
        if (info == nullptr)
            return p;
        info->lastUsedInFrame = frame;
        if (stamped != nullptr)
            stamped[c >> 6] |= bit;
    }
    return end;
}

// Makes sure the texture holds what a text needs. It walks the text, placing absent characters;
// when one does not fit, it resets the texture and walks again from the start. The first failure
// keeps the size and drops glyphs not used this frame, and later ones grow the texture, until all
// fits or the reset fails at the size limit.
bool Font::CacheFontForText(const uint16_t* text, int length, int size, int style, const TextFormatChanges& formatChanges)
{
    if (!IsDynamic())
        return true;
    if (m_Texture.Resolve() == nullptr && !ResetCachedTexture())
        return false;

    // Neither changes while the request runs.
    Texture2D* const texture = GetTexture();
    FrameGlyphs& frame = CurrentFrameGlyphs();

    GlyphRequest request;
    bool rebuilt = false;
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
            // A change applies once p reaches its start, and its own characters are skipped. For
            // "<b>hi</b>", the opening at 0 with length 3 moves p to 3, and the closing at 5 with
            // length 4 moves it to 9.
            while (j < formatChanges.size() && p >= formatChanges[j].start)
            {
                ApplyFormatChange(stack, formatChanges[j]);
                p += formatChanges[j].length;
                ++j;
            }
            // The rest of the text takes the top format's size and style: its
            // characters that are present are only stamped.
            if (j >= formatChanges.size())
                p = StampPresentCharacters(text, p, length, stack.back().size, stack.back().style, maxSize);
            if (p >= count)
                break;
            int charSize = stack.back().size, charStyle = stack.back().style;
            // Past the caller's text: the frame's glyphs, each with its own size and style.
            const bool appended = p >= length;
            if (appended)
            {
                charSize = request.sizes[size_t(p - length)];
                charStyle = request.styles[size_t(p - length)];
            }
            if (charSize == 0)
                charSize = m_FontSize;
            maxSize = std::max(maxSize, charSize);
            const int c = appended ? request.text[size_t(p - length)] : text[p];
            if (c >= 32 && !HasCharacterInTexture(c, charSize, charStyle))
            {
                const int key = charSize == m_FontSize ? 0 : charSize;
                if (m_Unrenderable.count(std::make_tuple(c - m_AsciiStartOffset, key, charStyle)) == 0)
                {
                    if (PlaceCharacter(c, charSize, charStyle, texture, frame))
                        added = true;
                    else
                    {
                        // The used glyphs are collected only once. After the reset, the table
                        // holds just what this request has placed, so the first collection stays
                        // the complete one and count stays valid.
                        if (!rebuilt)
                        {
                            AppendCharactersUsedThisFrame(request);
                            count = length + int(request.text.size());
                            rebuilt = true;
                        }
                        else
                            GrowTexture(maxSize);
                        if (!ResetCachedTexture())
                            return false;
                        // The reset emptied the table, including characters this pass had already
                        // dealt with, so a new pass has to begin at the first character.
                        passComplete = false;
                        break;
                    }
                }
            }
            ++p;
        }
    }

    if (GetGraphicsCaps().noSubTextureUpload && added && texture != nullptr)
        texture->Apply();

    if (rebuilt)
    {
        // Entries have moved, so cached layouts and meshes hold outdated coordinates. Rebuilding
        // the meshes can lead back into this function; the depth lets only the outermost rebuild
        // send the callback, after the meshes are done.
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
    // Without a managed object, a scripting manager or the method itself there is nobody to tell,
    // and the rebuild still counts as done.
    if (managed == nullptr || manager == nullptr || manager->GetCommonClasses().fontInvokeTextureRebuilt.IsNull())
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().fontInvokeTextureRebuilt);
    invocation.object = managed;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
}
