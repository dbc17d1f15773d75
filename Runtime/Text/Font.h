// Font (class 128): glyph rectangles in a texture for every text drawer. A
// static font lists its characters ahead of time; a dynamic one (convert case
// -2) renders what text asks for through FreeType into a packed Alpha8 texture
// of its own, finding faces in its embedded file, its fallback fonts and the
// system's font files.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Core/Utilities/FrameCount.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Text/CharacterPositionTable.h"
#include "Runtime/Text/TextFormatChange.h"

class Material;
class Texture;
class Texture2D;
struct FT_FaceRec_;
typedef FT_FaceRec_* FontFaceHandle;

enum FontStyle : int32_t
{
    kFontStyleNormal = 0,
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
};

enum : int32_t
{
    kDynamicFont = -2, // m_ConvertCase of a font rendered at run time
};

struct CharacterInfo
{
    int32_t index = -1; // character code less the font's start offset; -1: an empty slot
    Rectf uv;           // texture box; rendered glyphs have y at the bottom and a negative height
    Rectf vert;         // quad relative to the pen, height negative
    float width = 0.0f; // advance
    int32_t size = 0;   // 0: the font's own size
    int32_t style = 0;
    int32_t lastUsedInFrame = 0;
    bool flipped = false; // stored transposed in the texture

    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<>
struct SerializeTraits<CharacterInfo>
{
    static const char* GetTypeString() { return "CharacterInfo"; }
    static constexpr uint32_t kMinimumBinarySize = 44;
    template<class TransferFunction>
    static void Transfer(CharacterInfo& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

struct KerningPair
{
    uint16_t first = 0;
    uint16_t second = 0;
    float offset = 0.0f;
};
typedef std::vector<KerningPair> KerningValues;

template<>
struct SerializeTraits<KerningPair>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(KerningPair& data, TransferFunction& transfer);
};

// (family name, style bits): names byte by byte, then the style as unsigned.
typedef std::pair<std::string, int32_t> FontFaceKey;
struct FontFaceKeyLess
{
    bool operator()(const FontFaceKey& a, const FontFaceKey& b) const
    {
        if (a.first != b.first)
            return a.first < b.first;
        return uint32_t(a.second) < uint32_t(b.second);
    }
};
// A null face records a load that failed: the key is not tried again.
typedef std::map<FontFaceKey, FontFaceHandle, FontFaceKeyLess> FontFaceCache;

struct TextureRectInt
{
    int32_t x, y, width, height;
};

struct PackingCorner
{
    int32_t x, y;
    bool operator<(const PackingCorner& o) const { return std::make_tuple(x + y, x) < std::make_tuple(o.x + o.y, o.x); }
};

// Provider "textlayout": the text layout cache, cleared when a dynamic font's texture
// was rebuilt so that every text is laid out with the new glyph places.
struct FontTextLayoutHooks
{
    void (*clearTextLayoutCache)() = nullptr;
};
HookSlot<FontTextLayoutHooks>& FontTextLayoutHooksSlot();

// Provider "textcomponents": every TextMesh rebuilt after a font texture rebuild.
struct FontTextMeshHooks
{
    void (*rebuildAllTextMeshes)() = nullptr;
};
HookSlot<FontTextMeshHooks>& FontTextMeshHooksSlot();

// The glyphs of the frame a rebuilding request adds after its text, with
// their sizes and styles.
struct GlyphRequest;

class Font : public NamedObject
{
    DECLARE_ENGINE_CLASS(Font, NamedObject)

public:
    Font(MemLabelId label, ObjectCreationMode mode);
    ~Font() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()

    // Class start-up: the system font lookup and the FreeType library.
    static void InitializeClass();
    static void CleanupClass();

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }

    // Character lookup.
    int CharacterToIndex(int c) const
    {
        if (m_ConvertCase == 1 || m_ConvertCase == 2)
            return ConvertedCharacterToIndex(c);
        return c - m_AsciiStartOffset;
    }
    void GetCharacterRenderInfo(int c, int size, int style, Rectf& uv, Rectf& vert, bool& flipped) const;
    // Present entries are stamped with the current frame.
    bool HasCharacterInTexture(int c, int size, int style)
    {
        NormalizeSizeAndStyle(size, style);
        CharacterInfo* info = FindCharacter(CharacterToIndex(c), size, style, true);
        if (info == nullptr)
            return false;
        info->lastUsedInFrame = g_PlayerLoopFrameCount;
        return true;
    }
    // The entry a text character is drawn with (null: none), as GetCharacterRenderInfo
    // and GetCharacterWidth read it, found once. False when the font refuses the
    // size or style (a static font's overrides): those two calls then report it.
    // Once per laid-out character: kept inline there.
    __attribute__((always_inline)) bool FindCharacterToDraw(int c, int size, int style, const CharacterInfo*& info) const
    {
        if (size == m_FontSize)
            size = 0;
        if (!IsDynamic() && (size != 0 || style != 0))
            return false;
        info = FindCharacter(CharacterToIndex(c), size, style, false);
        return true;
    }
    bool HasCharacter(int c);
    float GetCharacterWidth(int c, int size = 0, int style = 0) const;
    float GetLineSpacing(int size = 0) const;
    float GetSizeForLineSpacing(float value) const;
    void SetFontNames(const std::vector<std::string>& names);
    Texture2D* GetTexture() const;
    void RebuildCharacterLookup();
    void AddCharacterInfo(const CharacterInfo& info);

    // The dynamic texture.
    bool CacheFontForText(const uint16_t* text, int length, int size = 0, int style = 0,
                          const TextFormatChanges& formatChanges = TextFormatChanges());
    bool AddCharacterToTexture(int c, int size, int style);
    bool ResetCachedTexture();
    void GrowTexture(int maxSize);
    void ResetPackingState();
    bool IsRectFree(int x, int y, int width, int height) const;
    void InvokeTextureRebuiltCallback();

    // Frees the glyphs that fonts rendered in earlier frames (kept for rebuilds
    // within their frame).
    static void ReleaseFrameGlyphsOfEarlierFrames();
    // Unmaps the zero bytes texture clears upload (class shut-down).
    static void ReleaseTextureClearPages();

    // FreeType faces.
    void LoadFaceFromMemory();
    // The glyph's coverage bitmap (valid until the next rendering) or null; the
    // out-values are set whenever a face has the glyph.
    const uint8_t* RenderGlyph(int c, int size, int style, int& width, int& rows, int& pitch, Rectf& vert, float& advance);
    FontFaceCache& GetFaceCache() { return m_FaceCache; }

    // Fields.
    const std::vector<CharacterInfo>& GetCharacterRects() const { return m_CharacterRects; }
    void SetCharacterRects(const std::vector<CharacterInfo>& rects);
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    void SetKerningValues(const KerningValues& values) { m_KerningValues = values; }
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float kerning) { m_Kerning = kerning; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int spacing) { m_CharacterSpacing = spacing; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int padding) { m_CharacterPadding = padding; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    PPtr<Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Material> material) { m_DefaultMaterial = material; }
    PPtr<Texture> GetTexturePPtr() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    const std::vector<char>& GetFontData() const { return m_FontData; }
    void SetFontData(const std::vector<char>& data) { m_FontData = data; }
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    // The names as loading stores them, before AwakeFromLoad.
    void SetSerializedFontNames(const std::vector<std::string>& names) { m_FontNames = names; }
    const std::vector<PPtr<Font>>& GetFallbackFonts() const { return m_FallbackFonts; }
    void SetFallbackFonts(const std::vector<PPtr<Font>>& fonts);
    uint32_t GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(uint32_t style) { m_DefaultStyle = style; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int mode) { m_FontRenderingMode = mode; }

    // Packer state, for the glyph placement's checks.
    int GetTextureWidth() const { return int(m_TexWidth); }
    int GetTextureHeight() const { return int(m_TexHeight); }
    int GetBlockSize() const { return int(m_BlockSize); }
    int GetBlockIndex() const { return m_BlockIndex; }
    // Glyphs rendered in this frame and kept for its rebuilds.
    size_t GetFrameGlyphCount() const { return m_FrameGlyphs.glyphs.size(); }
    std::set<PackingCorner> GetPackingCorners() const { return std::set<PackingCorner>(m_Corners.begin(), m_Corners.end()); }

private:
    // A glyph rendered in the current frame, its pixels in the frame store's
    // buffer (rows packed, transposed when flipped).
    struct RenderedGlyph
    {
        size_t pixelOffset = 0;
        int32_t width = 0, height = 0;
        bool hasPixels = false, flipped = false;
        Rectf vert;
        float advance = -1.0f;
    };
    // What a rendered glyph depends on besides its key (character, size, style).
    struct GlyphRenderState
    {
        uint64_t faceGeneration = 0;
        float ascent = 0.0f;
        uint32_t defaultStyle = 0;
        int32_t renderingMode = 0;
        int32_t fontSize = 0;
        std::vector<std::string> names;
        std::vector<PPtr<Font>> fallbacks;
    };
    // The glyphs rendered in this frame while nothing they depend on changed,
    // so that rebuilds and growth in the frame place them again without
    // rendering them anew; and the face the first name gives for a style.
    struct FrameGlyphs
    {
        bool valid = false;
        int32_t frame = 0;
        GlyphRenderState state;
        CharacterPositionTable index; // (character, size, style) -> position in glyphs
        std::vector<RenderedGlyph> glyphs;
        std::vector<uint8_t> pixels;
        bool firstFaceKnown = false;
        int32_t firstFaceStyle = 0;
        FontFaceHandle firstFace = nullptr;
    };

    // Size and style as the lookups use them: the font's own size is 0, and a
    // static font has neither.
    void NormalizeSizeAndStyle(int& size, int& style) const
    {
        if (size == m_FontSize)
            size = 0;
        if (!IsDynamic() && (size != 0 || style != 0))
            RefuseSizeAndStyle(size, style);
    }
    void RefuseSizeAndStyle(int& size, int& style) const;
    int ConvertedCharacterToIndex(int c) const;
    const CharacterInfo* FindCharacter(int index, int size, int style, bool presence) const
    {
        if (uint32_t(index) <= 255 && size == 0 && style == 0)
        {
            const int32_t position = m_QuickLookup[index];
            const CharacterInfo& slot = position >= 0 ? m_CharacterRects[size_t(position)] : EmptyCharacter();
            if (!presence || slot.width != 0.0f)
                return &slot;
            return nullptr;
        }
        const int32_t position = m_ExtendedLookup.Find(CharacterKey{index, size, style});
        return position >= 0 ? &m_CharacterRects[size_t(position)] : nullptr;
    }
    CharacterInfo* FindCharacter(int index, int size, int style, bool presence)
    {
        return const_cast<CharacterInfo*>(static_cast<const Font*>(this)->FindCharacter(index, size, style, presence));
    }
    static const CharacterInfo& EmptyCharacter();
    // The frame store for the current frame and render state (emptied when either changed).
    FrameGlyphs& CurrentFrameGlyphs();
    // Frees the frame store's glyphs.
    void ReleaseFrameGlyphs();
    const uint8_t* RenderGlyphWith(FrameGlyphs& frame, int c, int size, int style, int& width, int& rows, int& pitch, Rectf& vert,
                                   float& advance);
    // Lists m_CharacterRects[position] in the lookup tables.
    void InsertIntoCharacterLookup(int32_t position);
    bool PlaceGlyphBox(int width, int height, int& x, int& y);
    void AppendCharactersUsedThisFrame(GlyphRequest& request) const;
    // Stamps the characters of [from, end) at the size and style (as a request's
    // format gives them) while they are present; answers the first that is not
    // (or end), having raised the request's maximum size for them.
    int StampPresentCharacters(const uint16_t* chars, int from, int end, int size, int style, int& maxSize);
    // The bits of the characters found present and stamped in this frame at a
    // lookup size and style, emptied when any of these or the lookup changed.
    uint64_t* StampedCharacterBits(int lookupSize, int lookupStyle);
    void ForgetUnrenderableCharacters() { m_Unrenderable.clear(); }
    // Closes every face of the cache (the font owns them).
    void CloseFaces();
    // Closes the faces opened over m_FontData, which a new load replaces.
    void CloseMemoryFaces();

    KerningValues m_KerningValues;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_AsciiStartOffset = 0;
    int32_t m_FontSize = 0;
    int32_t m_ConvertCase = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale = 0.1f;
    std::vector<CharacterInfo> m_CharacterRects;
    // Positions in m_CharacterRects, so that marking an entry used marks the
    // entry itself: indices 0-255 at the font's size and style by index (the
    // last entry of an index wins), the rest by key (the first entry wins).
    int32_t m_QuickLookup[256];
    CharacterPositionTable m_ExtendedLookup;
    // Advanced whenever an entry may have left the lookup or changed its presence.
    uint64_t m_LookupGeneration = 0;
    // One bit per UTF-16 code: present and stamped in the frame, for the key below.
    struct StampedLane
    {
        uint64_t generation = 0;
        int32_t frame = 0, size = 0, style = 0, fontSize = 0, asciiStartOffset = 0, convertCase = 0;
        bool valid = false;
    };
    StampedLane m_StampedLane;
    std::vector<uint64_t> m_StampedBits;
    std::vector<char> m_FontData;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;

    // Packer: occupied texels of the current block, one bit each, rows of
    // m_OccupiedStride words; the candidate corners in their order, each once,
    // and the position the next search starts at.
    std::vector<uint64_t> m_Occupied;
    int m_OccupiedStride = 0;
    std::vector<PackingCorner> m_Corners;
    size_t m_CornerCursor = 0;
    void InsertCorner(PackingCorner corner);
    // The first corner from the position on whose box is free, or m_Corners.size().
    size_t FindFreeCorner(size_t from, int width, int height) const;
    // AddCharacterToTexture with the texture and frame store a request resolves once.
    bool PlaceCharacter(int c, int size, int style, Texture2D* texture, FrameGlyphs& frame);
    uint32_t m_TexWidth = 256;
    uint32_t m_TexHeight = 256;
    uint32_t m_BlockSize = 1;
    int32_t m_BlockIndex = 0;
    // False after a failed reset until a reset makes the texture again.
    bool m_TextureReady = false;
    // Keys (index, size, style) no face can render; kept until the names,
    // fallbacks or data change, so requests neither add them again nor refill
    // the texture for them.
    std::set<std::tuple<int32_t, int32_t, int32_t>> m_Unrenderable;

    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    int32_t m_FontRenderingMode = 0;
    FontFaceCache m_FaceCache;
    std::vector<FontFaceHandle> m_MemoryFaces;
    FrameGlyphs m_FrameGlyphs;
};

// Nesting of texture rebuilds; only the outermost one tells scripts.
extern int g_FontTextureRebuildDepth;

// Where system font files are looked for: Debian's font folders, or the
// ':'-separated list in NORVA_FONT_DIRECTORIES.
std::vector<std::string> GetSystemFontDirectories();

// Default font asked for by drawers without a font of their own.
Font* GetBuiltinDefaultFont();

// Every TextMesh rebuilt (through the text components' hook).
void RebuildAllTextMeshes();
