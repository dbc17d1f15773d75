// PNG images through the engine's PNG glue, font files through FreeType (its
// headers stay in this file).
#include "tools/DataWriter/AssetImport.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/ImageCodecs.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

// Turns the bytes of outside files into engine data, in two functions that share no state. One
// decodes a picture, chooses the texture format from its alpha values and copies the pixels over;
// the other opens a font in memory and scales its measures to pixels. Both report failure by
// returning false with a reason in why.
bool ImportPNGIntoTexture(const std::vector<uint8_t>& png, Texture2D& texture, std::string& why)
{
    Image decoded;
    // The decoder names the size and format, and writes into the pixels this hands back.
    const ImageDestination destination = [&](int width, int height, int format) {
        decoded.SetImage(width, height, format, true);
        return static_cast<const ImageReference&>(decoded);
    };
    if (!DecodePNGImage(png.data(), png.size(), destination) || decoded.format != kTexFormatARGB32)
    {
        why = "it is no PNG image";
        return false;
    }
    // The device's own layouts: RGB24 for an opaque picture, RGBA32 with alpha.
    bool opaque = true;
    // Alpha is the first of the four bytes of a pixel; the first value below 255 ends both loops.
    for (int y = 0; y < decoded.height && opaque; ++y)
        for (int x = 0; x < decoded.width && opaque; ++x)
            opaque = decoded.pixels[size_t(y) * decoded.rowBytes + size_t(x) * 4] == 255;
    const int flags = texture.HasMipMap() ? kTextureCreateMipMaps : 0;
    ImageReference level;
    if (!texture.InitTexture(decoded.width, decoded.height, opaque ? kTexFormatRGB24 : kTexFormatRGBA32, flags, 1) ||
        !texture.GetImageReference(&level, 0, 0) || !BlitImage(level, decoded))
    {
        why = FormatString("a picture of %d x %d pixels does not fit a texture", decoded.width, decoded.height);
        return false;
    }
    // The blit filled level 0 only; the smaller levels are made from it.
    texture.RebuildMipMap();
    return true;
}

bool MeasureFontFile(const std::vector<uint8_t>& bytes, int fontSize, ImportedFontMetrics& metrics, std::string& why)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        why = "FreeType did not start";
        return false;
    }
    FT_Face face = nullptr;
    // FreeType reads from bytes without copying them, so they must stay until the face is
    // released.
    bool ok = FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0;
    if (!ok)
        why = "it is no font file FreeType reads";
    else if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 || face->family_name == nullptr)
    {
        why = "it is no scalable font with a family name";
        ok = false;
    }
    else
    {
        // Font units to pixels: an ascender of 1536 with 2048 units per em at size 16 gives 12.
        const float scale = float(fontSize) / float(face->units_per_EM);
        metrics.familyName = face->family_name;
        metrics.lineSpacing = float(face->height) * scale;
        metrics.ascent = float(face->ascender) * scale;
    }
    // A face that opened but was refused is released too, and before its library.
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}
