// The font asset: its fields and transfers, the character tables and their
// lookups, and the load-time conversions.
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/FontFreeType.h"
#include "Runtime/Text/SystemFontLookup.h"

NORVA_DEFINE_HOOK_SLOT(FontTextLayoutHooksSlot, FontTextLayoutHooks, "FontTextLayoutHooks", "textlayout")
NORVA_DEFINE_HOOK_SLOT(FontTextMeshHooksSlot, FontTextMeshHooks, "FontTextMeshHooks", "textcomponents")

namespace
{
// The (first, second) character pair of a kerning entry.
struct KerningCharacters
{
    uint16_t first = 0;
    uint16_t second = 0;
};

// What an index without an entry answers when presence does not matter.
const CharacterInfo kEmptyCharacter = {};
}

template<>
struct SerializeTraits<KerningCharacters>
{
    static const char* GetTypeString() { return "pair"; }
    // Two 16-bit values make 4 bytes.
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(KerningCharacters& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

template<class TransferFunction>
void SerializeTraits<KerningPair>::Transfer(KerningPair& data, TransferFunction& transfer)
{
    // The pair is stored nested, as ((first, second), offset), while KerningPair is flat. Copying
    // in and back out lets one function serve both reading and writing.
    KerningCharacters characters{data.first, data.second};
    transfer.Transfer(characters, "first");
    transfer.Transfer(data.offset, "second");
    data.first = characters.first;
    data.second = characters.second;
}

// The kerning table is stored as a map of (first, second) to the offset.
template<>
struct SerializeTraits<KerningValues>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(KerningValues& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

// Size, style and lastUsedInFrame are not transferred, so entries that are read keep the defaults
// of those fields.
template<class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    uint32_t storedIndex = uint32_t(index);
    transfer.Transfer(storedIndex, "index");
    index = int32_t(storedIndex);
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
}

// Above zero while a rebuild is refreshing text. It is shared by all fonts, so a rebuild of one
// font inside that of another counts as nested.
int g_FontTextureRebuildDepth = 0;

Font::Font(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
    // The table holds positions in m_CharacterRects, where 0 is a valid one, so -1 stands for no
    // entry.
    std::fill(std::begin(m_QuickLookup), std::end(m_QuickLookup), -1);
    ResetPackingState();
}

Font::~Font()
{
    // Takes this font off the list of fonts with frame glyphs, which would otherwise keep a
    // pointer to a destroyed object.
    ReleaseFrameGlyphs();
    CloseFaces();
    m_FontData.clear();
}

void Font::Reset()
{
    NamedObject::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

// The order of the calls and the Align steps between them make up the stored layout, so they
// cannot be rearranged without changing the data format.
template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    TRANSFER(m_AsciiStartOffset);
    TRANSFER(m_Kerning);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_CharacterSpacing);
    TRANSFER(m_CharacterPadding);
    TRANSFER(m_ConvertCase);
    TRANSFER(m_DefaultMaterial);
    // A dynamic font's entries are a run-time cache: never stored, dropped when read.
    if constexpr (TransferFunction::IsWriting())
    {
        std::vector<CharacterInfo> none;
        transfer.Transfer(IsDynamic() ? none : m_CharacterRects, "m_CharacterRects");
    }
    else if constexpr (TransferFunction::IsReading())
    {
        // The entries are read even for a dynamic font, because the stream has to advance past
        // them before the next field.
        std::vector<CharacterInfo> stored;
        transfer.Transfer(stored, "m_CharacterRects");
        if (IsDynamic())
            m_CharacterRects.clear();
        else
            m_CharacterRects.swap(stored);
        // The lookups hold positions in the old entries; AwakeFromLoad lists the new ones.
        m_ExtendedLookup.Clear();
        std::fill(std::begin(m_QuickLookup), std::end(m_QuickLookup), -1);
        // Makes the stamped bits stale, as they vouch for entries that have just been replaced.
        ++m_LookupGeneration;
    }
    else
        TRANSFER(m_CharacterRects);
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.Transfer(m_KerningValues, "m_KerningValues", 1);
    transfer.Transfer(m_PixelScale, "m_PixelScale", 1);
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData", 1);
    transfer.Align();
    // The size is stored as a float but kept as an integer; reading cuts off the fraction, so 12.7
    // becomes 12.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    if constexpr (TransferFunction::IsReading())
        m_FontSize = int32_t(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent", 1);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(m_FontNames, "m_FontNames", 1);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", 1);
    transfer.Align();
    TRANSFER(m_FontRenderingMode);
}

// Completes a loaded font: converts a negative pixel scale, rebuilds the lookups, and for a
// dynamic font loads the face and starts with an empty texture.
void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    // A negative scale means the metrics are not converted yet. With -32 and a texture 256 wide
    // the scale is 0.125, so each rectangle becomes 8 by -8, and widths and line spacing are
    // multiplied by 8. The scale is positive afterwards, so a second call does not convert again.
    if (m_PixelScale < 0.0f)
    {
        Texture* texture = CheckedObjectCast<Texture>(m_Texture.Resolve());
        // Without a texture of its own, the font takes the width from its material's main texture.
        // If that is missing too, a scale of 1 leaves widths and line spacing as they are.
        if (texture == nullptr)
            if (Material* material = m_DefaultMaterial.Resolve())
                texture = material->GetTexture(GetFastPropertyNameID("_MainTex"));
        const float scale = texture != nullptr ? -m_PixelScale / float(texture->GetDataWidth()) : 1.0f;
        m_PixelScale = scale;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            info.width /= scale;
        }
        m_LineSpacing /= scale;
    }
    RebuildCharacterLookup();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        // Names, fallbacks or data may be new: a character no face had may have one now.
        ForgetUnrenderableCharacters();
        LoadFaceFromMemory();
        ResetCachedTexture();
    }
    // After a load from disk no meshes are rebuilt here; in the other modes existing text may
    // still show the former data.
    if ((mode & kDidLoadFromDisk) == 0)
        RebuildAllTextMeshes();
}

// Gives the index a character's entry is stored under: mode 2 turns letters to lower case, mode 1
// to upper case, then the start offset is taken off. In mode 2 with an offset of 32, 'G' (71)
// becomes 'g' (103) and gives index 71.
int Font::ConvertedCharacterToIndex(int c) const
{
    if (m_ConvertCase == 2)
    {
        // The unsigned cast tests both ends at once: a character below 'A' wraps to a large value
        // and fails.
        if (uint8_t(c - 'A') <= 25)
            c = (c & 0xDF) | 0x20;
        c = int8_t(c & 0xFF);
    }
    else if (m_ConvertCase == 1)
    {
        if (uint8_t(c - 'a') < 26)
            c = c & 0xDF;
        c = int8_t(c & 0xFF);
    }
    return c - m_AsciiStartOffset;
}

// Resets both to 0, the values a font that is not dynamic is looked up with, so the caller goes on
// with the plain entry after the error.
void Font::RefuseSizeAndStyle(int& size, int& style) const
{
    ErrorString("Font size and style overrides are only supported for dynamic fonts.");
    size = 0;
    style = 0;
}

const CharacterInfo& Font::EmptyCharacter() { return kEmptyCharacter; }

// An absent character gives empty rectangles, so it has no area to draw. The lookup changes
// nothing and does not place the character.
void Font::GetCharacterRenderInfo(int c, int size, int style, Rectf& uv, Rectf& vert, bool& flipped) const
{
    NormalizeSizeAndStyle(size, style);
    if (const CharacterInfo* info = FindCharacter(CharacterToIndex(c), size, style, false))
    {
        uv = info->uv;
        vert = info->vert;
        flipped = info->flipped;
        return;
    }
    uv = Rectf();
    vert = Rectf();
    flipped = false;
}

bool Font::HasCharacter(int c)
{
    // A dynamic font answers yes for any code from 32 up without asking its faces, so a yes does
    // not promise that a glyph can be rendered.
    if (IsDynamic())
        return c >= 32;
    return HasCharacterInTexture(c, 0, 0);
}

// The advance is scaled by m_Kerning; an absent character takes no width.
float Font::GetCharacterWidth(int c, int size, int style) const
{
    NormalizeSizeAndStyle(size, style);
    const CharacterInfo* info = FindCharacter(CharacterToIndex(c), size, style, false);
    return info != nullptr ? m_Kerning * info->width : 0.0f;
}

// Scales in proportion to the font's own size: a spacing of 20 at size 16 gives 40 for size 32. A
// size of 0 asks for the font's own spacing.
float Font::GetLineSpacing(int size) const
{
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * float(size) / float(m_FontSize);
    return m_LineSpacing;
}

// The inverse of GetLineSpacing: with the same font, a spacing of 40 gives 40 * 16 / 20 = 32.
float Font::GetSizeForLineSpacing(float value) const { return value * float(m_FontSize) / m_LineSpacing; }

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        ErrorString("Font.names can only be set for dynamic fonts.");
        return;
    }
    // Setting the same names again returns here and so keeps the texture and its glyphs.
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    ForgetUnrenderableCharacters();
    // Glyphs in the texture were drawn with the former names, so they are dropped and placed again
    // on request.
    ResetCachedTexture();
}

void Font::SetFallbackFonts(const std::vector<PPtr<Font>>& fonts)
{
    // Glyphs already in the texture stay. Only characters recorded as unrenderable get another
    // try, since a new fallback may have them.
    m_FallbackFonts = fonts;
    ForgetUnrenderableCharacters();
}

Texture2D* Font::GetTexture() const { return CheckedObjectCast<Texture2D>(m_Texture.Resolve()); }

void Font::SetCharacterRects(const std::vector<CharacterInfo>& rects)
{
    m_CharacterRects = rects;
    // Clears the frame stamp that came with the copied entries, so that it does not pass for a use
    // in this font.
    for (CharacterInfo& info : m_CharacterRects)
        info.lastUsedInFrame = 0;
    RebuildCharacterLookup();
}

// Fills both lookups from the entries. It has to run whenever m_CharacterRects is replaced or
// cleared, since the lookups hold positions in it.
void Font::RebuildCharacterLookup()
{
    std::fill(std::begin(m_QuickLookup), std::end(m_QuickLookup), -1);
    m_ExtendedLookup.Clear();
    ++m_LookupGeneration;
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // An entry with index -1 takes its position as its index.
        if (info.index == -1)
            info.index = int32_t(i);
        InsertIntoCharacterLookup(int32_t(i));
    }
}

// Splits the entries in two: indices 0 to 255 at size 0 and style 0 go into the direct table, the
// rest into the map under all three values. The unsigned cast sends negative indices to the map.
void Font::InsertIntoCharacterLookup(int32_t position)
{
    const CharacterInfo& info = m_CharacterRects[size_t(position)];
    if (uint32_t(info.index) <= 255 && info.size == 0 && info.style == 0)
    {
        // A replaced slot may now count as absent.
        if (m_QuickLookup[info.index] >= 0)
            ++m_LookupGeneration;
        m_QuickLookup[info.index] = position;
        return;
    }
    m_ExtendedLookup.Insert(CharacterKey{info.index, info.size, info.style}, position);
}

// Appending may move the entries in memory, so a CharacterInfo pointer obtained earlier must not
// be used afterwards. The lookups hold positions and stay valid.
void Font::AddCharacterInfo(const CharacterInfo& info)
{
    m_CharacterRects.push_back(info);
    InsertIntoCharacterLookup(int32_t(m_CharacterRects.size() - 1));
}

void Font::InitializeClass()
{
    InitializeSystemFontLookup();
    InitializeFontFreeType();
}

// FreeType is shut down before the system font lookup, the reverse of the order in
// InitializeClass.
void Font::CleanupClass()
{
    CleanupFontFreeType();
    ReleaseTextureClearPages();
    ClearSystemFontFamilyIndex();
    CleanupSystemFontLookup();
}

Font* GetBuiltinDefaultFont()
{
    return CheckedObjectCast<Font>(GetBuiltinResourceManager().GetResource(Font::GetClassIDStatic(), "Arial.ttf"));
}

void RebuildAllTextMeshes()
{
    // Does nothing when no hook is set, so fonts work without the text mesh component.
    if (FontTextMeshHooks& hooks = FontTextMeshHooksSlot().Table(); hooks.rebuildAllTextMeshes)
        hooks.rebuildAllTextMeshes();
}

IMPLEMENT_OBJECT_SERIALIZE(Font)
IMPLEMENT_ENGINE_CLASS(Font)
