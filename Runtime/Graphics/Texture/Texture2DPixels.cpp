// Texture2D pixel access for scripts: readability, image and mip-level checks,
// then the pixel kernels, the blitter and the device read-back.
#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ImagePixels.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
const char kUnsupportedWrite[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// An RGBA32 level whose rows follow each other without padding: its texels are a
// Color32 array as they are, copied in one piece.
bool IsPackedRGBA32(const ImageReference& level) { return level.format == kTexFormatRGBA32 && level.rowBytes == level.width * 4; }
}

// The data pointer decides, not m_IsReadable: the flag merely selects the message once the data is
// gone. A texture marked unreadable whose data has not been freed yet still passes.
bool Texture2D::CheckReadable() const
{
    if (m_ImageData != nullptr)
        return true;
    if (m_IsReadable)
        ErrorString(FormatString("Texture '%s' has no data", GetName()));
    else
        ErrorString(
            FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                         "the texture readable in the Texture Import Settings.",
                         GetName()));
    return false;
}

// Refuses negative indices and those from m_ImageCount up, so with a count of 0 no index passes.
// The callers run it before LevelData, whose offset grows with the image index. The operation name
// goes into the message to tell script authors which call failed.
int Texture2D::ImageIndexValid(int image, const char* operation) const
{
    if (image >= 0 && image < m_ImageCount)
        return true;
    ErrorString(FormatString("%s called on an undefined image (valid values are 0 - %d", operation, m_ImageCount - 1));
    return false;
}

// Writes one texel of level 0 in memory. Nothing is uploaded and the smaller levels keep their old
// texels until Apply or a similar call follows.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (!CheckReadable() || !ImageIndexValid(image, "SetPixel"))
        return;
    ImageReference reference;
    if (!GetImageReference(&reference, image, 0))
    {
        // GetImageReference refuses compressed formats, so the failure is reported as a format
        // problem for those and as a missing reference otherwise.
        ErrorString(IsCompressedTextureFormat(m_TextureFormat) ? kUnsupportedWrite : "Unable to retrieve image reference");
        return;
    }
    SetImagePixel(reference, x, y, m_TextureSettings.m_WrapMode == kTexWrapClamp, color);
}

// Reads level 0 straight from LevelData instead of through GetImageReference, which would refuse
// compressed formats. White is returned when a check fails, so a white result alone does not prove
// that the texel was read.
ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
    if (!CheckReadable() || !ImageIndexValid(image, "GetPixel"))
        return kWhite;
    const ColorRGBA32 c = GetImagePixel32(LevelData(image, 0), m_Width, m_Height, m_TextureFormat,
                                          m_TextureSettings.m_WrapMode == kTexWrapClamp, x, y);
    // Maps bytes to the 0 to 1 range: 255 gives 1.0 and 51 gives 0.2.
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    if (!CheckReadable() || !ImageIndexValid(image, "GetPixelBilinear"))
        return kWhite;
    return GetImagePixelBilinear(LevelData(image, 0), m_Width, m_Height, m_TextureFormat,
                                 m_TextureSettings.m_WrapMode == kTexWrapClamp, u, v);
}

void Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mipLevel, int image)
{
    // An empty block returns before the checks, so it logs nothing even for an unreadable texture
    // or a bad image index.
    if (width == 0 || height == 0)
        return;
    if (!CheckReadable() || !ImageIndexValid(image, "SetPixels"))
        return;
    // The level has to pass both counts, because the offset into the data and the level's sides
    // are both derived from it without further checks.
    if (mipLevel < 0 || mipLevel >= CountMipmaps() || mipLevel >= CountDataMipmaps())
    {
        ErrorString("Invalid mip level");
        return;
    }
    // Sides halve per level but stay at least 1: a 64 x 4 texture has a level 3 of 8 x 1, as 4 >>
    // 3 would give 0. The const_cast reuses the const LevelData for writing, and the data is the
    // texture's own.
    SetImagePixelBlock(const_cast<uint8_t*>(LevelData(image, mipLevel)), std::max(1, m_Width >> mipLevel),
                       std::max(1, m_Height >> mipLevel), m_TextureFormat, x, y, width, height, colorCount, colors);
}

// Runs the same readability, image and level checks as GetPixels but reads nothing, so a caller
// can test a block before making room for its colors. Unlike GetPixels it has no early success for
// an empty block.
bool Texture2D::CheckPixelBlock(int x, int y, int width, int height, int mipLevel, int image) const
{
    if (!CheckReadable() || !ImageIndexValid(image, "GetPixels"))
        return false;
    if (mipLevel < 0 || mipLevel >= CountMipmaps() || mipLevel >= CountDataMipmaps())
    {
        ErrorString("Invalid mip level");
        return false;
    }
    return CheckImagePixelBlock(std::max(1, m_Width >> mipLevel), std::max(1, m_Height >> mipLevel), x, y, width, height);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int image) const
{
    // An empty block counts as success and leaves colors untouched, before any check can log an
    // error.
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadable() || !ImageIndexValid(image, "GetPixels"))
        return false;
    if (mipLevel < 0 || mipLevel >= CountMipmaps() || mipLevel >= CountDataMipmaps())
    {
        ErrorString("Invalid mip level");
        return false;
    }
    return GetImagePixelBlock(LevelData(image, mipLevel), std::max(1, m_Width >> mipLevel), std::max(1, m_Height >> mipLevel),
                              m_TextureFormat, x, y, width, height, colors);
}

// Fills colors with the whole level of image 0. The caller's array must hold width x height
// entries of that level, for example 32 x 16 = 512 for level 1 of a 64 x 32 texture. There are
// three paths: a straight copy, a converting blit, and a decode for compressed data.
bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* colors) const
{
    if (!CheckReadable())
        return false;
    const int w = std::max(1, m_Width >> mipLevel), h = std::max(1, m_Height >> mipLevel);
    ImageReference output;
    // Wraps the caller's array as an image with tight rows of w * 4 bytes, so both blits below
    // write directly into it.
    InitImageReference(output, w, h, w * 4, kTexFormatRGBA32, colors);
    ImageReference level;
    if (const_cast<Texture2D*>(this)->GetImageReference(&level, 0, mipLevel))
    {
        if (!IsPackedRGBA32(level))
            return BlitImage(output, level, kImageBlitCopy);
        std::memcpy(static_cast<void*>(colors), level.pixels, size_t(w) * size_t(h) * 4);
        return true;
    }
    // A plain format gets here when its reference was refused, so there is nothing to decode.
    if (!IsCompressedTextureFormat(m_TextureFormat))
        return false;
    const int d = GetMinimumDecompressedSize(m_TextureFormat);
    // The decoder's buffer has sides of at least d, rounded up to a multiple of d. With d = 4, a
    // width of 10 gives (10 + 3) / 4 * 4 = 12 and a width of 2 gives 4. The blit at the end then
    // writes to the w x h output.
    const int dw = (std::max(d, w) + d - 1) / d * d, dh = (std::max(d, h) + d - 1) / d * d;
    Image decoded(dw, dh, kTexFormatRGBA32);
    if (decoded.pixels == nullptr ||
        !DecompressNativeTextureFormat(m_TextureFormat, w, h, mipLevel, LevelData(0, mipLevel), dw, dh, decoded.pixels))
        return false;
    return BlitImage(output, decoded, kImageBlitCopy);
}

// Replaces the whole level of image 0 or does nothing. Missing data, a refused reference and a
// count that differs from the level's texel count all return without a message here.
void Texture2D::SetPixels32(int mipLevel, const ColorRGBA32* colors, int colorCount)
{
    ImageReference level;
    if (m_ImageData == nullptr || !GetImageReference(&level, 0, mipLevel) || colorCount != level.width * level.height)
        return;
    if (IsPackedRGBA32(level))
    {
        std::memcpy(level.pixels, static_cast<const void*>(colors), size_t(colorCount) * 4);
        return;
    }
    ImageReference source;
    // The const_cast is needed because an ImageReference holds a writable pointer; the colors
    // serve as the blit's source.
    InitImageReference(source, level.width, level.height, level.width * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    BlitImage(level, source, kImageBlitCopy);
}

// Copies a rectangle of the current render target into level 0 of one image, in memory. All
// argument and format checks come before the clipping, so a refused call leaves the texels
// unchanged.
void Texture2D::ReadPixels(int image, int left, int bottom, int width, int height, int destX, int destY, bool flip,
                           bool rebuildMipMaps)
{
    if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
    {
        ErrorString("Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorString("Negative read pixels rectangle width|height");
        return;
    }
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    // This is reported without returning; the read carries on.
    if (device != nullptr && !device->IsInsideFrame() && device->GetActiveRenderTexture() == nullptr)
        ErrorString("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorString(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", image, m_ImageCount - 1));
        return;
    }
    const int renderer = device != nullptr ? device->GetRenderer() : 0;
    // Without a device renderer is 0, so Alpha8 is refused, while RGB24 and ARGB32 do not depend
    // on the renderer.
    const bool alphaOK = renderer == 8 || renderer == 11 || renderer == 16;
    if (m_TextureFormat != kTexFormatRGB24 && m_TextureFormat != kTexFormatARGB32 &&
        !(m_TextureFormat == kTexFormatAlpha8 && alphaOK))
    {
        ErrorString("Unsupported image format - the texture needs to be ARGB32 or RGB24");
        return;
    }
    ImageReference reference;
    if (!GetImageReference(&reference, image, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // The render manager's window origin is (0, 0) while no camera viewport offsets it.
    if (left < 0)
    {
        width += left;
        left = 0;
    }
    if (bottom < 0)
    {
        height += bottom;
        bottom = 0;
    }
    // Keeps the block inside the texture: with a data width of 64, destX 60 and width 16, the
    // width becomes 4. destX was checked against the data width above, so at least one column is
    // left by this step.
    if (destX + width > GetDataWidth())
        width = GetDataWidth() - destX;
    if (destY + height > GetDataHeight())
        height = GetDataHeight() - destY;
    if (device != nullptr)
        device->ReadbackImage(reference, left, bottom, width, height, destX, destY);
    if (flip)
        FlipImageY(ClipImageReference(reference, destX, destY, width, height));
    // Has to come after the flip, because the smaller levels are built from level 0 as it stands.
    if (rebuildMipMaps && m_MipMap)
        RebuildMipMap();
}
