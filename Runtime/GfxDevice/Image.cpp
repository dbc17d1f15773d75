/*
 * Turns descriptions of raw texel memory into the views the blitter works on, and manages the
 * buffers behind owning images. Each pixel operation first checks its views with HasPixels, then
 * wraps them by ToPixelView, which attaches the channel layout of the format; the conversion
 * itself happens in the blitter. Image adds ownership: Allocate supplies its buffers, and SetImage
 * and ReformatImage replace them.
 */
#include "Runtime/GfxDevice/Image.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Images/Blitter.h"

namespace
{
// The fields are public and may change after InitImageReference, so its conditions are tested
// again before each blit, flip or clear.
bool HasPixels(const ImageReference& image)
{
    return image.pixels != nullptr && image.width > 0 && image.height > 0 && IsPlainImageFormat(image.format);
}

PixelView ToPixelView(const ImageReference& image)
{
    return PixelView(image.width, image.height, image.rowBytes, GetPixelLayoutForTextureFormat(image.format), image.pixels);
}
}

// Allocate, InitImageReference and HasPixels all rely on this test. A format added here also needs
// a case in GetPixelLayoutForTextureFormat, or the blitter receives the empty layout.
bool IsPlainImageFormat(int format) { return (format >= 1 && format <= 8) || format == 13 || format == 14; }

void InitImageReference(ImageReference& image, int width, int height, int rowBytes, int format, void* pixels)
{
    image.format = format;
    image.width = width;
    image.height = height;
    image.rowBytes = rowBytes;
    const bool keep = pixels != nullptr && width > 0 && height > 0 && IsPlainImageFormat(format);
    image.pixels = keep ? static_cast<uint8_t*>(pixels) : nullptr;
}

ImageReference ClipImageReference(const ImageReference& source, int x, int y, int width, int height)
{
    ImageReference clipped;
    if (source.pixels == nullptr)
    {
        InitImageReference(clipped, 0, 0, 0, source.format, nullptr);
        return clipped;
    }
    const int cx = x < 0 ? 0 : std::min(x, source.width);
    const int cy = y < 0 ? 0 : std::min(y, source.height);
    // The sum is taken in 64 bits so a huge width cannot overflow. With x 6 and width 10 in a
    // source 8 wide, min(16, 8) - 6 leaves 2 columns; a start past the right edge leaves 0.
    const int cw = std::max(0, int(std::min<int64_t>(int64_t(cx) + width, source.width)) - cx);
    const int ch = std::max(0, int(std::min<int64_t>(int64_t(cy) + height, source.height)) - cy);
    // The view shares the source's memory and keeps its stride. When nothing is left of the
    // rectangle, InitImageReference drops this pointer.
    uint8_t* pixels =
        source.pixels + size_t(cx) * size_t(GetBytesFromTextureFormat(source.format)) + size_t(cy) * size_t(source.rowBytes);
    InitImageReference(clipped, cw, ch, source.rowBytes, source.format, pixels);
    return clipped;
}

bool BlitImage(const ImageReference& destination, const ImageReference& source, int blitMode)
{
    if (!HasPixels(destination) || !HasPixels(source))
        return false;
    return BlitPixels(ToPixelView(destination), ToPixelView(source), blitMode);
}

void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (HasPixels(destination) && HasPixels(source))
        BlitPixelsAt(ToPixelView(destination), x, y, ToPixelView(source));
}

void FlipImageY(const ImageReference& image)
{
    if (HasPixels(image))
        FlipPixelsVertically(ToPixelView(image));
}

void ClearImage(const ImageReference& image, const uint8_t rgba[4], int channelMask)
{
    if (!HasPixels(image))
        return;
    // Blue goes in the lowest byte, then green, red and alpha: bytes 11 22 33 44 (hex) become
    // 0x44112233.
    const uint32_t colour = uint32_t(rgba[2]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[3]) << 24;
    ClearPixels(ToPixelView(image), &colour, channelMask);
}

uint8_t* Image::Allocate(int width, int height, int format)
{
    if (width <= 0 || height <= 0 || !IsPlainImageFormat(format))
        return nullptr;
    // Widened before multiplying, so large sizes do not overflow int. A 3 x 2 RGB24 image takes 18
    // + 16 = 34 bytes.
    const size_t bytes = size_t(height) * size_t(width) * size_t(GetBytesFromTextureFormat(format)) + 16;
    return static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemTexture, bytes, 16));
}

Image::Image(int width, int height, int format)
{
    // Allocate and InitImageReference refuse the same inputs, so a buffer just allocated is not
    // dropped here and leaked.
    InitImageReference(*this, width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                       Allocate(width, height, format));
}

Image::~Image()
{
    if (pixels != nullptr)
        NORVA_FREE(kMemTexture, pixels);
}

void Image::SetImage(int newWidth, int newHeight, int newFormat, bool exactSize)
{
    // Measured from the current description, not the allocation: after shrinking in place, growing
    // again may reallocate. The extra texel on both sides is covered by the 16 spare bytes. From 4
    // x 4 RGBA32 (68) to 4 x 5 RGB24 (63) the buffer is kept, unless exactSize is set.
    const int64_t oldSize = int64_t(height) * rowBytes + GetBytesFromTextureFormat(format);
    const int newRowBytes = GetRowBytesFromWidthAndFormat(newWidth, newFormat);
    const int64_t newSize = int64_t(newHeight) * newRowBytes + GetBytesFromTextureFormat(newFormat);
    uint8_t* buffer = pixels;
    const bool keep = buffer != nullptr && (exactSize ? oldSize == newSize : oldSize >= newSize);
    if (!keep)
    {
        if (buffer != nullptr)
            NORVA_FREE(kMemTexture, buffer);
        buffer = Allocate(newWidth, newHeight, newFormat);
    }
    // A kept buffer stays owned even when the new description cannot show it.
    format = newFormat;
    width = newWidth;
    height = newHeight;
    rowBytes = newRowBytes;
    pixels = buffer;
    // An empty size can pass the size test with the old buffer, so that buffer is released here to
    // keep pixels null for such descriptions.
    if (buffer != nullptr && (newWidth <= 0 || newHeight <= 0 || !IsPlainImageFormat(newFormat)))
    {
        NORVA_FREE(kMemTexture, buffer);
        pixels = nullptr;
    }
}

void Image::ReformatImage(const ImageReference& source, int newWidth, int newHeight, int newFormat, int blitMode)
{
    ImageReference target;
    uint8_t* buffer = Allocate(newWidth, newHeight, newFormat);
    InitImageReference(target, newWidth, newHeight, GetRowBytesFromWidthAndFormat(newWidth, newFormat), newFormat, buffer);
    // The blit must come before the old buffer is freed, because source may point into it.
    BlitImage(target, source, blitMode);
    if (pixels != nullptr)
        NORVA_FREE(kMemTexture, pixels);
    static_cast<ImageReference&>(*this) = target;
    pixels = buffer;
}

void Image::ReformatIfChanged(int newWidth, int newHeight, int newFormat, int blitMode)
{
    if (newWidth != width || newHeight != height || newFormat != format)
        ReformatImage(*this, newWidth, newHeight, newFormat, blitMode);
}

PixelLayout GetPixelLayoutForTextureFormat(int format)
{
    // Masks apply to the texel read as a little-endian integer, so 0xFF is the first byte in
    // memory: red for RGBA32, alpha for ARGB32. A zero alpha mask marks a format without alpha.
    switch (format)
    {
    case kTexFormatAlpha8:
    {
        PixelLayout layout;
        layout.flags = 0x80000008u | kLayoutLuminance;
        layout.alphaMask = 0xFF;
        ComputeChannelBits(layout);
        return layout;
    }
    case kTexFormatARGB4444:
        return MakeMaskedPixelLayout(16, kLayoutInteger, 0x0F00, 0x00F0, 0x000F, 0xF000);
    case kTexFormatRGB24:
        return MakeMaskedPixelLayout(24, kLayoutInteger, 0xFF, 0xFF00, 0xFF0000, 0);
    case kTexFormatRGBA32:
        return MakeMaskedPixelLayout(32, kLayoutInteger, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u);
    case kTexFormatARGB32:
        return MakeMaskedPixelLayout(32, kLayoutInteger, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF);
    case kTexFormatARGBFloat:
        // The channel slots hold 2, 4, 8 and 1: no masks, read by nothing.
        return MakeMaskedPixelLayout(128, kLayoutFloat, 2, 4, 8, 1);
    case kTexFormatRGB565:
        return MakeMaskedPixelLayout(16, kLayoutInteger, 0xF800, 0x07E0, 0x001F, 0);
    case kTexFormatBGR24:
        return MakeMaskedPixelLayout(24, kLayoutInteger, 0xFF0000, 0xFF00, 0xFF, 0);
    case kTexFormatRGBA4444:
        return MakeMaskedPixelLayout(16, kLayoutInteger, 0xF000, 0x0F00, 0x00F0, 0x000F);
    case kTexFormatBGRA32:
        return MakeMaskedPixelLayout(32, kLayoutInteger, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
    default:
        return PixelLayout();
    }
}
