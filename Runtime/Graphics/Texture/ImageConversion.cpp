#include "Runtime/Graphics/Texture/ImageConversion.h"

#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/ImageCodecs.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
// A red question mark on white, rows from the bottom up as textures store them.
const char* const kErrorImageRows[8] = {
    "WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW",
};

void FillErrorImage(Texture2D& texture)
{
    texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1);
    uint8_t* p = texture.GetRawImageData();
    if (p == nullptr)
        return;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x, p += 3)
        {
            const bool red = kErrorImageRows[y][x] == 'R';
            p[0] = 255;
            p[1] = red ? 0 : 255;
            p[2] = red ? 0 : 255;
        }
}

// The texture's base level, re-initialised to the decoded size and format when
// they differ; no pixels when the texture refuses that size.
ImageDestination TextureDestination(Texture2D& texture)
{
    return [&texture](int width, int height, int format) {
        ImageReference image;
        if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || texture.GetTextureFormat() != format ||
            texture.GetRawImageData() == nullptr)
        {
            if (!texture.InitTexture(width, height, format, texture.HasMipMap() ? kTextureCreateMipMaps : 0, 1))
                return image;
        }
        texture.GetImageReference(&image, 0, 0);
        return image;
    };
}
}

bool LoadImageBytesIntoTexture(Texture2D& texture, const uint8_t* data, size_t length, bool compressRequest, int markNonReadable)
{
    // Compression on load needs a device that offers it (hasCompressOnLoad) and a
    // compressor; no device here has either, so every texture loads uncompressed.
    const ImageDestination destination = TextureDestination(texture);
    bool decoded = DecodeJPEGImage(data, length, destination);
    if (!decoded)
        decoded = DecodePNGImage(data, length, destination);
    if (!decoded)
        FillErrorImage(texture);
    const int format = texture.GetTextureFormat();
    if (format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5)
        return false;
    texture.ApplyScript(true, markNonReadable == 1);
    // Undecodable bytes still leave the error image, but the caller learns of it.
    return decoded;
}

bool Texture2D::EncodeImage(std::vector<uint8_t>& output, int kind, int quality)
{
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8");
        return false;
    }
    ImageReference image;
    if (!GetImageReference(&image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return false;
    }
    const bool encoded = kind == 0 ? EncodeImageToPNG(image, output) : EncodeImageToJPG(image, output, quality);
    if (!encoded)
        ErrorString(FormatString("Failed to encode to %s", kind == 0 ? "PNG" : "JPG"));
    return encoded;
}
