// FreeType for dynamic fonts: the library on the engine allocator, faces opened
// over a font's embedded file, and glyphs rendered to 8-bit coverage with
// synthetic bold and italic and the font's hinting mode.
#include "Runtime/Text/FontFreeType.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFontLookup.h"

namespace
{
FT_Library g_Library = nullptr;
FT_Memory g_LibraryMemory = nullptr; // owned by the library, freed after it
bool g_LibraryStarted = false;
// One conversion buffer serves every font, so the next glyph that needs converting overwrites the
// pixels of the last.
FT_Bitmap g_ConvertBitmap;
bool g_ConvertBitmapCreated = false;
// Raised whenever faces are opened or closed, so that glyphs and face handles kept from before can
// be told to be stale. It starts above the 0 of a fresh GlyphRenderState.
uint64_t g_FaceGeneration = 1;

// The character height last given to a face, kept in the face's client field
// (odd, so that a fresh face's null never matches).
void* SizeMark(FT_F26Dot6 height) { return reinterpret_cast<void*>(intptr_t(height) * 2 + 1); }

void* FreeTypeAlloc(FT_Memory, long size) { return NORVA_MALLOC(kMemFont, size_t(size)); }
void FreeTypeFree(FT_Memory, void* block) { NORVA_FREE(kMemFont, block); }
void* FreeTypeRealloc(FT_Memory, long, long newSize, void* block) { return NORVA_REALLOC(kMemFont, block, size_t(newSize)); }

// Builds the library by hand instead of through FT_Init_FreeType, so that its memory goes through
// the given callbacks. Zero means success; on failure the record is freed here and never handed to
// the caller.
int InitializeFreeTypeLibrary(FT_Library& library, FT_Memory& record, const FT_MemoryRec_& callbacks)
{
    FT_Memory memory = static_cast<FT_Memory>(NORVA_MALLOC(kMemFont, sizeof(FT_MemoryRec_)));
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    *memory = callbacks;
    if (const FT_Error error = FT_New_Library(memory, &library))
    {
        NORVA_FREE(kMemFont, memory);
        return error;
    }
    // A library from FT_New_Library has no modules; without the font drivers and renderers added
    // here it could open no face.
    FT_Add_Default_Modules(library);
    record = memory;
    return 0;
}

void ShutdownFreeTypeLibrary(FT_Library library, FT_Memory record)
{
    if (library == nullptr)
        return;
    // FreeType releases its blocks through the memory record, so the record must outlive the
    // library. Faces still open are closed here too, and their handles must not be used or closed
    // afterwards.
    FT_Done_Library(library);
    NORVA_FREE(kMemFont, record);
}

int StyleBitsOfFace(FT_Face face)
{
    int bits = 0;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        bits |= kFontStyleBold;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        bits |= kFontStyleItalic;
    return bits;
}
}

FT_LibraryRec_* GetFontFreeTypeLibrary() { return g_Library; }

uint64_t GetFontFaceGeneration() { return g_FaceGeneration; }
void AdvanceFontFaceGeneration() { ++g_FaceGeneration; }

void InitializeFontFreeType()
{
    const FT_MemoryRec_ callbacks = {nullptr, &FreeTypeAlloc, &FreeTypeFree, &FreeTypeRealloc};
    if (g_Library == nullptr && InitializeFreeTypeLibrary(g_Library, g_LibraryMemory, callbacks) != 0)
    {
        g_Library = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    // Set even when start-up failed; cleanup then passes a null library, which the shutdown
    // ignores.
    g_LibraryStarted = true;
}

void CleanupFontFreeType()
{
    if (g_ConvertBitmapCreated)
    {
        // The bitmap's buffer belongs to the library's allocator, so it has to go before the
        // library does.
        FT_Bitmap_Done(g_Library, &g_ConvertBitmap);
        g_ConvertBitmapCreated = false;
    }
    if (g_LibraryStarted)
    {
        ShutdownFreeTypeLibrary(g_Library, g_LibraryMemory);
        g_Library = nullptr;
        g_LibraryMemory = nullptr;
        g_LibraryStarted = false;
    }
}

// Besides the hinting choice, the flags carry the render mode in bits 16 to 19, where
// RenderGlyphWith reads it back. Mode 2 therefore also renders one-bit pixels, which are widened
// to grey later. An unknown mode is reported and treated as unhinted.
int GetFontRenderingLoadFlags(int renderingMode)
{
    switch (renderingMode)
    {
    case 0:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    case 3:
        return FT_LOAD_NO_HINTING;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

void Font::CloseMemoryFaces()
{
    if (!m_MemoryFaces.empty())
        AdvanceFontFaceGeneration();
    for (FontFaceHandle face : m_MemoryFaces)
    {
        // Every cache entry that holds the face is removed before the face is closed, or a later
        // lookup would answer a dead handle.
        for (auto entry = m_FaceCache.begin(); entry != m_FaceCache.end();)
            entry = entry->second == face ? m_FaceCache.erase(entry) : std::next(entry);
        FT_Done_Face(face);
    }
    m_MemoryFaces.clear();
}

void Font::CloseFaces()
{
    if (!m_FaceCache.empty() || !m_MemoryFaces.empty())
        AdvanceFontFaceGeneration();
    // Faces over the embedded data are in the cache as well, so they are closed here and their
    // list is merely cleared. Dropping the null entries lets keys that failed earlier be tried
    // again.
    for (auto& entry : m_FaceCache)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    m_FaceCache.clear();
    m_MemoryFaces.clear();
}

void Font::LoadFaceFromMemory()
{
    // A face reads the bytes in place: faces over earlier bytes go first.
    CloseMemoryFaces();
    if (m_FontData.empty() || g_Library == nullptr)
        return;
    const FT_Byte* bytes = reinterpret_cast<const FT_Byte*>(m_FontData.data());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(g_Library, bytes, FT_Long(m_FontData.size()), 0, &face) != 0)
    {
        ErrorString("Failed to load font from memory");
        return;
    }
    m_MemoryFaces.push_back(face);
    // Names and faces may answer other faces from now on.
    AdvanceFontFaceGeneration();
    const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
    // Put in front so that rendering tries the embedded file before other names. A reload of the
    // same family finds its name already there and does not add it twice.
    if (m_FontNames.empty() || m_FontNames.front() != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    const int styleBits = StyleBitsOfFace(face);
    FontFaceHandle& slot = m_FaceCache[FontFaceKey(family, styleBits)];
    // A face cached earlier under the same key gives way to the embedded one and has to be closed,
    // since the slot holds its handle.
    if (slot != nullptr && std::find(m_MemoryFaces.begin(), m_MemoryFaces.end(), slot) == m_MemoryFaces.end())
        FT_Done_Face(slot);
    slot = face;
    // A bold or italic file answers requests for the regular style too.
    if (styleBits != 0)
    {
        // A second face is opened over the same bytes instead of listing one handle under two
        // keys, because CloseFaces closes each cache entry and would close a shared handle twice.
        // If this fails, the styled face still serves its own key.
        FT_Face regular = nullptr;
        if (FT_New_Memory_Face(g_Library, bytes, FT_Long(m_FontData.size()), 0, &regular) == 0)
        {
            m_MemoryFaces.push_back(regular);
            FontFaceHandle& regularSlot = m_FaceCache[FontFaceKey(family, 0)];
            if (regularSlot != nullptr)
                FT_Done_Face(regularSlot);
            regularSlot = regular;
        }
    }
}

const uint8_t* Font::RenderGlyph(int c, int size, int style, int& width, int& rows, int& pitch, Rectf& vert, float& advance)
{
    return RenderGlyphWith(CurrentFrameGlyphs(), c, size, style, width, rows, pitch, vert, advance);
}

// Picks a face, sets its transform and size, then loads, renders and if needed converts the glyph.
// Null has two meanings: with the out-values untouched nothing could be rendered, with them set
// the glyph has no pixels, as for a space.
const uint8_t* Font::RenderGlyphWith(FrameGlyphs& frame, int c, int size, int style, int& width, int& rows, int& pitch,
                                     Rectf& vert, float& advance)
{
    if (size == 0)
        size = m_FontSize;
    // The search starts with the first name's face for the style; while that
    // face maps the character the search ends there.
    FT_Face face = nullptr;
    FT_UInt glyphIndex = 0;
    // The first name's face is remembered per style, even when it is null, so a run of characters
    // in one style looks it up once.
    if (!frame.firstFaceKnown || frame.firstFaceStyle != style)
    {
        frame.firstFace =
            m_FontNames.empty() ? nullptr : GetFontFace(m_FaceCache, FontFaceKey(m_FontNames.front(), style), m_FallbackFonts);
        frame.firstFaceStyle = style;
        frame.firstFaceKnown = true;
    }
    if (frame.firstFace != nullptr)
        if ((glyphIndex = FT_Get_Char_Index(frame.firstFace, FT_ULong(uint32_t(c)))) != 0)
            face = frame.firstFace;
    if (face == nullptr)
        face = FindFontFaceForCharacter(m_FaceCache, m_FontNames, m_FallbackFonts, style, uint32_t(c));
    if (face == nullptr)
    {
        Font* builtin = GetBuiltinDefaultFont();
        // Last resort: this font's names are searched with the built-in font's cache and
        // fallbacks. A face found this way stays in the built-in font's cache. The check against
        // this avoids searching the same cache again.
        if (builtin != nullptr && builtin != this)
            face = FindFontFaceForCharacter(builtin->m_FaceCache, m_FontNames, builtin->m_FallbackFonts, style, uint32_t(c));
        if (face == nullptr)
            return nullptr;
    }
    FT_Matrix matrix;
    // Entries are 16.16 fixed point. A bold request on a face that is not bold widens by 0x14000 /
    // 0x10000 = 1.25, and a missing italic shears by 0.25, so a point 8 pixels up moves 2 to the
    // right.
    matrix.xx = (style & kFontStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD) ? 0x14000 : 0x10000;
    matrix.xy = (style & kFontStyleItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // The transform stays on the face between calls, so it is set even when it is the identity;
    // otherwise a synthetic style would leak into the next glyph.
    FT_Set_Transform(face, &matrix, nullptr);
    const int flags = GetFontRenderingLoadFlags(m_FontRenderingMode);
    // Unhinted loads read only the scale, which setting the same size again
    // leaves as it is; hinted ones set it each time, as the hints may depend on it.
    const FT_F26Dot6 height = FT_F26Dot6(float(size) * 64.0f);
    if ((flags & FT_LOAD_NO_HINTING) == 0 || face->generic.data != SizeMark(height))
    {
        FT_Set_Char_Size(face, 0, height, 72, 72);
        face->generic.data = SizeMark(height);
    }
    // Glyph indices belong to one face, so the index found above holds only if the first face was
    // chosen.
    if (glyphIndex == 0 || face != frame.firstFace)
        glyphIndex = FT_Get_Char_Index(face, FT_ULong(uint32_t(c)));
    if (glyphIndex == 0)
        return nullptr;
    if (FT_Load_Glyph(face, glyphIndex, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    // Glyphs stored as bitmaps in the font arrive ready and skip rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_Render_Mode((flags >> 16) & 15)) != 0)
        return nullptr;
    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!g_ConvertBitmapCreated)
        {
            FT_Bitmap_New(&g_ConvertBitmap);
            g_ConvertBitmapCreated = true;
        }
        // Rows are padded to multiples of 4 bytes, so a glyph 5 pixels wide has a pitch of 8;
        // readers must step by pitch, not width.
        FT_Bitmap_Convert(g_Library, bitmap, &g_ConvertBitmap, 4);
        if (g_ConvertBitmap.num_grays != 256)
        {
            const float levels = float(g_ConvertBitmap.num_grays - 1);
            const size_t count = size_t(g_ConvertBitmap.rows) * size_t(std::abs(g_ConvertBitmap.pitch));
            // Converted pixels run from 0 to num_grays - 1 and are stretched to 0-255: with two
            // levels, 1 becomes 255.
            for (size_t i = 0; i < count; ++i)
                g_ConvertBitmap.buffer[i] = uint8_t(float(g_ConvertBitmap.buffer[i]) * 255.0f / levels);
        }
        bitmap = &g_ConvertBitmap;
    }
    width = int(bitmap->width);
    rows = int(bitmap->rows);
    pitch = bitmap->pitch;
    // The top is measured from the ascent and the box hangs down from it: bitmap_top 9, ascent 12
    // and 10 rows give y -3 and height -10.
    vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - m_Ascent, float(width), -float(rows));
    // The advance is in 1/64 pixel and rounds to the nearest whole one, halves up: 461 (7.2) gives
    // 7, 480 (7.5) gives 8.
    advance = float(std::floor(double(slot->advance.x) / 64.0 + 0.5));
    return rows * width != 0 ? bitmap->buffer : nullptr;
}
