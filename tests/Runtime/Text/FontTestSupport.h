// The font tests' engine: the texture tests' recording device with a copy of
// every Alpha8 texture the fonts upload, fonts made the engine's way, and
// FreeType called directly to tell what a glyph should look like.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFontLookup.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"

// Fixed path: the tests read the real DejaVu files here, so those files must be installed on the
// machine that runs them.
inline const char* DejaVuDirectory() { return "/usr/share/fonts/truetype/dejavu"; }
inline std::string DejaVuSansPath() { return std::string(DejaVuDirectory()) + "/DejaVuSans.ttf"; }

// A temporary font folder holding links to the given files (name -> target).
class TempFontFolder
{
public:
    // Each link is made at folder/name. symlink() does not look at its target, so a missing font
    // file still passes the check here and only shows up when something opens the link.
    explicit TempFontFolder(const std::vector<std::pair<std::string, std::string>>& links)
    {
        // mkdtemp() writes the unique name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/norva-fonts-XXXXXX";
        path = mkdtemp(pattern);
        for (const auto& [name, target] : links)
            EXPECT_EQ(symlink(target.c_str(), (path + "/" + name).c_str()), 0) << name;
    }
    // remove_all() deletes the links themselves and does not follow them, so the installed fonts
    // stay in place.
    ~TempFontFolder() { std::filesystem::remove_all(path); }
    // A copy would share the path, and the first of the two destructors would remove the folder
    // under the other.
    TempFontFolder(const TempFontFolder&) = delete;
    TempFontFolder& operator=(const TempFontFolder&) = delete;

    std::string path;
};

// "DejaVu Sans" as one regular and one bold file: in Debian's whole folder the
// ExtraLight face comes first and takes the regular key.
inline std::vector<std::pair<std::string, std::string>> DejaVuSansLinks()
{
    return {{"DejaVuSans.ttf", DejaVuSansPath()},
            {"DejaVuSans-Bold.ttf", std::string(DejaVuDirectory()) + "/DejaVuSans-Bold.ttf"}};
}

// Keeps the texels of every 2D texture as the device was given them.
class TexelMirrorDevice : public RecordingGfxDevice
{
public:
    struct Image
    {
        int width = 0, height = 0;
        std::vector<uint8_t> texels;
    };

    void UploadTexture2D(TextureID id, int dim, const uint8_t* data, int size, int w, int h, int format, int mips, uint32_t flags,
                         int skip, int usage, int colorSpace) override
    {
        RecordingGfxDevice::UploadTexture2D(id, dim, data, size, w, h, format, mips, flags, skip, usage, colorSpace);
        Image& image = images[id];
        image.width = w;
        image.height = h;
        // Sized and zeroed first, so a texture with no data or another format still has w * h
        // texels to read and to take partial uploads. Only the top mip of an Alpha8 texture is
        // copied.
        image.texels.assign(size_t(w) * h, 0);
        if (data != nullptr && format == kTexFormatAlpha8)
            image.texels.assign(data, data + size_t(w) * h);
    }
    // Patches the stored copy at one byte per texel, taking source rows as packed w bytes apart.
    // Texels past the right or bottom edge are dropped; for an id that never had a full upload the
    // image is 0 x 0, so nothing is written.
    void UploadTextureSubData2D(TextureID id, const uint8_t* data, int size, int mip, int x, int y, int w, int h, int format,
                                int colorSpace) override
    {
        RecordingGfxDevice::UploadTextureSubData2D(id, data, size, mip, x, y, w, h, format, colorSpace);
        ++subUploads;
        Image& image = images[id];
        for (int r = 0; r < h; ++r)
            for (int k = 0; k < w; ++k)
                if (x + k < image.width && y + r < image.height)
                    image.texels[size_t(y + r) * image.width + x + k] = data[size_t(r) * w + k];
    }

    std::map<TextureID, Image> images;
    // Counts partial uploads over the life of the device; a full upload does not reset it.
    int subUploads = 0;
};

// A glyph as FreeType draws it for the engine's settings, rows top to bottom.
struct ReferenceGlyph
{
    int width = 0, rows = 0, left = 0, top = 0;
    float advance = 0.0f;
    std::vector<uint8_t> pixels;
};

// One face opened with a library of the test's own.
class ReferenceFace
{
public:
    explicit ReferenceFace(const std::string& path)
    {
        FT_Init_FreeType(&m_Library);
        if (FT_New_Face(m_Library, path.c_str(), 0, &m_Face) != 0)
            m_Face = nullptr;
    }
    ~ReferenceFace()
    {
        // The face belongs to the library, so it has to go first: FT_Done_FreeType() also destroys
        // the faces still open in it.
        if (m_Face != nullptr)
            FT_Done_Face(m_Face);
        FT_Done_FreeType(m_Library);
    }
    ReferenceFace(const ReferenceFace&) = delete;
    ReferenceFace& operator=(const ReferenceFace&) = delete;

    // Returns an empty glyph with zero advance if the face did not open or the glyph could not be
    // loaded or drawn. A character missing from the face has index 0 and gives the face's
    // missing-glyph picture instead.
    ReferenceGlyph Render(uint32_t c, int size, int loadFlags = FT_LOAD_NO_HINTING)
    {
        ReferenceGlyph glyph;
        if (m_Face == nullptr)
            return glyph;
        FT_Set_Transform(m_Face, nullptr, nullptr);
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: size 16 passes 1024 and gives
        // 16 pixels per em. The width of 0 means the same as the height.
        FT_Set_Char_Size(m_Face, 0, size * 64, 72, 72);
        // FreeType keeps the render mode in bits 16 to 19 of the load flags, so
        // FT_LOAD_TARGET_MONO yields mode 2, mono, and plain flags yield 0, normal.
        if (FT_Load_Glyph(m_Face, FT_Get_Char_Index(m_Face, c), loadFlags) != 0 ||
            FT_Render_Glyph(m_Face->glyph, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
            return glyph;
        FT_Bitmap gray;
        FT_Bitmap_Init(&gray);
        // Turns every pixel format into one byte per pixel, so the loop below also works for mono
        // bitmaps, which pack eight pixels in a byte.
        FT_Bitmap_Convert(m_Library, &m_Face->glyph->bitmap, &gray, 1);
        glyph.width = int(gray.width);
        glyph.rows = int(gray.rows);
        glyph.left = m_Face->glyph->bitmap_left;
        glyph.top = m_Face->glyph->bitmap_top;
        // The advance is in 1/64 pixel and is rounded to the nearest whole pixel, halves up: 608 /
        // 64 = 9.5 becomes 10.
        glyph.advance = float(std::floor(m_Face->glyph->advance.x / 64.0 + 0.5));
        const int levels = gray.num_grays;
        for (int r = 0; r < glyph.rows; ++r)
            for (int k = 0; k < glyph.width; ++k)
            {
                const uint8_t v = gray.buffer[r * gray.pitch + k];
                // Stretches smaller gray ranges to 0..255: a mono bitmap has 2 levels, so its 1
                // becomes 1 * 255 / 1 = 255.
                glyph.pixels.push_back(levels == 256 ? v : uint8_t(float(v) * 255.0f / float(levels - 1)));
            }
        FT_Bitmap_Done(m_Library, &gray);
        return glyph;
    }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

class FontTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Swaps the base fixture's device for the mirroring one before any font exists, so every
        // font texture upload reaches the mirror.
        delete device;
        mirror = new TexelMirrorDevice();
        device = mirror;
        SetGfxDevice(device);
        // Saved before the limit is changed, since the caps are global and TearDown must put them
        // back for later tests.
        savedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        fontFolder = std::make_unique<TempFontFolder>(DejaVuSansLinks());
        setenv("NORVA_FONT_DIRECTORIES", fontFolder->path.c_str(), 1);
        ClearSystemFontFamilyIndex();
        g_PlayerLoopFrameCount = 1;
    }
    // Fonts are destroyed while the device and caps are still set up, and the base fixture is torn
    // down last. The variable is unset before the folder it names is deleted.
    void TearDown() override
    {
        for (Font* font : fonts)
            DestroyObject(font);
        fonts.clear();
        GetGraphicsCaps() = savedCaps;
        ClearSystemFontFamilyIndex();
        unsetenv("NORVA_FONT_DIRECTORIES");
        fontFolder.reset();
        TextureTest::TearDown();
    }

    // Font files come from this folder alone, indexed anew.
    static void UseFolder(const TempFontFolder& folder)
    {
        // Replaces the folder set by SetUp. The passed folder must outlive the font lookups that
        // follow, as its destructor deletes the links.
        setenv("NORVA_FONT_DIRECTORIES", folder.path.c_str(), 1);
        ClearSystemFontFamilyIndex();
    }

    Font* NewFont()
    {
        Font* font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
        AllocateAndAssignInstanceID(font);
        font->Reset();
        // TearDown destroys every font in this list, so a test must not destroy one itself.
        fonts.push_back(font);
        return font;
    }

    // A dynamic font naming the families, with a texture of its own, loaded.
    Font* NewDynamicFont(std::vector<std::string> names, int size = 16)
    {
        Font* font = NewFont();
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(size);
        font->SetLineSpacing(float(size) * 1.2f);
        font->SetSerializedFontNames(names);
        Texture2D* texture = MakeTexture<Texture2D>();
        made.push_back(texture);
        font->SetTexture(PPtr<Texture>(texture));
        // Comes last, so that the font wakes with its names, size and texture already in place, as
        // it would after reading them from disk.
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }

    // The length counts UTF-16 units, so a character outside the basic plane counts as two.
    bool Request(Font* font, const std::u16string& text, int size = 0, int style = 0)
    {
        return font->CacheFontForText(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), size, style);
    }

    // Looks up the texture the font has now, so call it again if the font may have changed its
    // texture.
    const TexelMirrorDevice::Image& TextureImage(Font* font) { return mirror->images[font->GetTexture()->GetTextureID()]; }

    // The texels of an entry's glyph (without padding) as rows top to bottom, in
    // the orientation they are stored in.
    std::vector<uint8_t> StoredGlyph(Font* font, const CharacterInfo& info, int& width, int& height)
    {
        const TexelMirrorDevice::Image& image = TextureImage(font);
        const int pad = font->GetCharacterPadding();
        // Rounded rather than cut off, because a float such as 6.9999 would otherwise land one
        // texel short.
        const int x = int(std::lround(info.uv.x * float(image.width))) + pad;
        const int bottom = int(std::lround(info.uv.y * float(image.height)));
        width = int(std::lround(info.uv.width * float(image.width))) - 2 * pad;
        height = int(std::lround(-info.uv.height * float(image.height))) - 2 * pad;
        // uv.height is negative and uv.y marks the edge with the larger row number. With 256 rows,
        // uv.y = 20/256, uv.height = -14/256 and a padding of 1, bottom is 20, height is 14 - 2 =
        // 12 and y is 7, so rows 7 to 18 are read.
        const int y = bottom - height - pad;
        std::vector<uint8_t> texels;
        for (int r = 0; r < height; ++r)
            for (int k = 0; k < width; ++k)
                texels.push_back(image.texels[size_t(y + r) * image.width + x + k]);
        return texels;
    }

    // The reference glyph in the stored orientation: transposed when flipped.
    static std::vector<uint8_t> AsStored(const ReferenceGlyph& glyph, bool flipped)
    {
        if (!flipped)
            return glyph.pixels;
        std::vector<uint8_t> out;
        // Mirrors across the diagonal from bottom left to top right, swapping width and rows. A
        // glyph 2 wide with rows ab, cd, ef comes out 3 wide with rows fdb, eca.
        for (int r = 0; r < glyph.width; ++r)
            for (int k = 0; k < glyph.rows; ++k)
                out.push_back(glyph.pixels[size_t(glyph.rows - 1 - k) * glyph.width + (glyph.width - 1 - r)]);
        return out;
    }

    // Size and style must match exactly: a size of 0 finds entries stored with size 0 and is not
    // replaced by the font's own size. Returns null if there is no such entry.
    const CharacterInfo* FindEntry(Font* font, int c, int size = 0, int style = 0)
    {
        for (const CharacterInfo& info : font->GetCharacterRects())
            if (info.index == c && info.size == size && info.style == style)
                return &info;
        return nullptr;
    }

    std::unique_ptr<TempFontFolder> fontFolder;
    // The same object as device, kept under its own type to reach the images and the upload count.
    TexelMirrorDevice* mirror = nullptr;
    GraphicsCaps savedCaps;
    std::vector<Font*> fonts;
};
