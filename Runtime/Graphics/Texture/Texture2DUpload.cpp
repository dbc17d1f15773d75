// Texture2D upload: the main device texture scaled (and decompressed) to a size
// the device takes, the second one padded to it; and image extraction.
#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
// One image handed to the device: the texture's own data or a buffer of its own.
struct UploadImage
{
    // Borrowed from the texture unless owned is set.
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int format = 0;
    int size = 0; // one image with its chain
    // Copying the struct copies the pointer and this flag, so just one copy of an owned buffer may
    // be left to free it.
    bool owned = false;

    // Leaves a borrowed buffer alone and clears the pointer, so a second call does nothing.
    void Free()
    {
        if (owned && data != nullptr)
            NORVA_FREE(kMemTexture, data);
        data = nullptr;
        owned = false;
    }
};

// Images of the chain plus the one-texel slack of uncompressed formats, where a
// chain one level shorter than the device's keeps its last texel.
int BufferBytes(const UploadImage& image, int imageCount)
{
    const int64_t slack = IsCompressedTextureFormat(image.format) ? 0 : GetBytesFromTextureFormat(image.format);
    // The product is formed in 64 bits and capped, since the device call takes an int: three
    // images of 1,000,000,000 bytes give 2147483647 rather than a wrapped negative number.
    return int(std::min<int64_t>(int64_t(image.size) * imageCount + slack, INT32_MAX));
}

// A level of an upload image as an ImageReference.
ImageReference LevelView(const UploadImage& image, int imageIndex, int level)
{
    const int w = std::max(1, image.width >> level), h = std::max(1, image.height >> level);
    ImageReference view;
    // Images lie one after another, each with its full chain, so the address is the level's offset
    // within one chain plus imageIndex whole chains.
    InitImageReference(view, w, h, GetRowBytesFromWidthAndFormat(w, image.format), image.format,
                       image.data + CalculateMipMapOffset(image.width, image.height, image.format, level) +
                           size_t(imageIndex) * size_t(image.size));
    return view;
}
}

bool Texture2D::ExtractImage(ImageReference* image, int imageIndex) const
{
    return ExtractImageInternal(image, true, imageIndex);
}

// Fills a destination of any size from the mip level that suits it. With scale the level is
// stretched over the whole destination; without it the texels are copied at their own size and the
// border is replicated beyond them. Returns false, with the destination untouched, when there is
// no data or the decode fails.
bool Texture2D::ExtractImageInternal(ImageReference* image, bool scale, int imageIndex) const
{
    if (m_ImageData == nullptr)
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    // Clamps the chosen level to those stored: without mip maps it is 0 however small the
    // destination is.
    const int lastLevel = m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, 1) - 1 : 0;
    const int level = std::min(CalculateMipLevelForSize(m_Width, m_Height, image->width, image->height), lastLevel);
    const int mw = std::max(1, m_Width >> level), mh = std::max(1, m_Height >> level);
    const uint8_t* source = LevelData(imageIndex, level);
    auto blit = [&](const ImageReference& from) {
        if (scale)
            BlitImage(*image, from, kImageBlitBilinearScale);
        else
        {
            BlitImage(*image, from, kImageBlitCopy);
            ReplicateImageBorder(*image, mw, mh);
        }
    };
    if (!IsCompressedTextureFormat(m_TextureFormat))
    {
        ImageReference from;
        InitImageReference(from, mw, mh, GetRowBytesFromWidthAndFormat(mw, m_TextureFormat), m_TextureFormat,
                           const_cast<uint8_t*>(source));
        blit(from);
        return true;
    }
    // Compressed data is decoded in whole 4 x 4 blocks, so the sides are rounded up: 10 becomes 12
    // and 1 becomes 4.
    const int tw = (mw + 3) / 4 * 4, th = (mh + 3) / 4 * 4;
    Image decoded(tw, th, kTexFormatRGBA32);
    if (decoded.pixels == nullptr ||
        !DecompressNativeTextureFormat(m_TextureFormat, mw, mh, level, source, tw, th, decoded.pixels))
        return false;
    // Clips the decoded image back to the level's real size, so the texels added by the rounding
    // do not get into the result.
    blit(ClipImageReference(decoded, 0, 0, mw, mh));
    return true;
}

// The compressed counterpart of an unscaled extraction: blocks are copied without decoding, so the
// padded image keeps the texture's format. The source level is chosen as in ExtractImageInternal.
void Texture2D::CopyCompressedLevelPadded(uint8_t* destination, int destinationWidth, int destinationHeight, int imageIndex) const
{
    if (m_ImageData == nullptr)
    {
        ErrorString("Texture data can not be accessed");
        return;
    }
    const int lastLevel = m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, 1) - 1 : 0;
    const int level = std::min(CalculateMipLevelForSize(m_Width, m_Height, destinationWidth, destinationHeight), lastLevel);
    CopyCompressedBlocksPadded(m_TextureFormat, LevelData(imageIndex, level), std::max(1, m_Width >> level),
                               std::max(1, m_Height >> level), destination, destinationWidth, destinationHeight, true);
}

// Builds whatever images the device needs, uploads them, then frees the temporary buffers and, for
// unreadable textures, the data itself. When the size fits, the texture's own data goes to the
// device without a copy.
void Texture2D::UploadTexture(bool reload)
{
    if (m_ImageData == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    if (m_Width == 0 || m_Height == 0)
        return;

    UploadImage own;
    own.data = m_ImageData;
    own.width = m_Width;
    own.height = m_Height;
    own.format = m_TextureFormat;
    own.size = m_CompleteImageSize;
    // Both images start as borrowed views of the texture's data and are replaced below when the
    // size does not fit.
    UploadImage upload = own, padded = own;

    if (m_TextureDimension == kTexDim1D)
        m_TextureDimension = kTexDim2D;
    const int multiple = GetTextureSizeAllowedMultiple(m_TextureFormat);
    // Both sides must be multiples of what the format allows, and the size must be a power of two
    // or one the device takes as it is. With a multiple of 4, a width of 10 fails whatever the
    // device supports.
    const bool sizeFits = m_Width % multiple == 0 && m_Height % multiple == 0 && (m_PowerOfTwo || IsSizeSupportedAsIs());
    const int levelCount = CountMipmaps();
    if (sizeFits)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    else
    {
        const bool paddedOnly = m_LightmapFormat == 6;
        const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
        auto prepare = [&](UploadImage& image, int format) {
            image.format = format;
            image.width = GetGLTextureSize(m_Width, m_MipMap, format);
            image.height = GetGLTextureSize(m_Height, m_MipMap, format);
            image.size = m_MipMap ? CalculateImageMipMapSize(image.width, image.height, format)
                                  : CalculateImageSize(image.width, image.height, format);
            // The same slack as in BufferBytes, which reports it to the device as part of the
            // buffer; the two must stay equal or the device is told of bytes that were not
            // allocated.
            const size_t slack = IsCompressedTextureFormat(format) ? 0 : size_t(GetBytesFromTextureFormat(format));
            image.data =
                static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemTexture, size_t(image.size) * size_t(m_ImageCount) + slack, 32));
            image.owned = true;
        };
        // Scaling needs plain texels, so a compressed texture becomes RGBA32 here, while the
        // padded image below keeps its format.
        if (!paddedOnly)
            prepare(upload, compressed ? kTexFormatRGBA32 : m_TextureFormat);
        prepare(padded, m_TextureFormat);
        for (int i = 0; i < m_ImageCount; ++i)
            for (int j = 0; j < levelCount; ++j)
            {
                if (!paddedOnly && upload.width > 0 && upload.height > 0)
                {
                    // The view has the size of level j of the new image, and the extraction picks
                    // the matching source level from it.
                    ImageReference view = LevelView(upload, i, j);
                    // A refused decode leaves defined texels, not the buffer's old bytes.
                    if (!ExtractImageInternal(&view, true, i) && view.pixels != nullptr)
                        for (int y = 0; y < view.height; ++y)
                            std::memset(view.pixels + size_t(y) * size_t(view.rowBytes), 0, size_t(view.rowBytes));
                }
                if (padded.width > 0 && padded.height > 0)
                {
                    if (compressed)
                    {
                        const int lw = std::max(1, padded.width >> j), lh = std::max(1, padded.height >> j);
                        CopyCompressedLevelPadded(padded.data +
                                                      CalculateMipMapOffset(padded.width, padded.height, padded.format, j) +
                                                      size_t(i) * size_t(padded.size),
                                                  lw, lh, i);
                    }
                    else
                    {
                        ImageReference view = LevelView(padded, i, j);
                        ExtractImageInternal(&view, false, i);
                    }
                }
            }
        if (paddedOnly)
        {
            // The padded image becomes the main one. Resetting padded to the borrowed view leaves
            // a single owner, so the buffer is not freed twice below.
            upload = padded;
            padded = own;
        }
    }

    if (m_LightmapFormat == 6)
    {
        m_GLWidth = upload.width;
        m_GLHeight = upload.height;
        SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    }
    // The limit may exceed a short chain, so it stops at the last level: a limit of 3 with 2
    // levels gives 1.
    const int baseLevel = std::min(GetMasterTextureLimit(), levelCount - 1);
    const int colorSpace = GetDeviceColorSpace();
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // Read before m_Uploaded is set below, so a first upload gets bit 1 even when reload is
        // false.
        uint32_t flags = (reload || !m_Uploaded) ? 1u : 0u;
        if (m_InitFlags & kTextureCreateDeviceFlag)
            flags |= 2u;
        device.UploadTexture2D(m_TexID, GetDimension(), upload.data, BufferBytes(upload, m_ImageCount), upload.width,
                               upload.height, upload.format, levelCount, flags, baseLevel, m_LightmapFormat, colorSpace);
        RegisterTextureID(m_TexID, this);
        m_Uploaded = true;
        ApplySettingsToID(m_TexID);
        // The second copy is made when the data size differs from the device size, such as 100 x
        // 50 data with a 128 x 64 device texture. From then on GetTextureID returns the second
        // one.
        if (!((m_Width == m_GLWidth && m_Height == m_GLHeight) || m_LightmapFormat == 6))
        {
            flags = (reload || !m_SecondUploaded) ? 1u : 0u;
            if (m_InitFlags & kTextureCreateDeviceFlag)
                flags |= 2u;
            m_SecondUploaded = true;
            device.UploadTexture2D(m_SecondTexID, GetDimension(), padded.data, BufferBytes(padded, m_ImageCount), padded.width,
                                   padded.height, padded.format, levelCount, flags, baseLevel, m_LightmapFormat, colorSpace);
            RegisterTextureID(m_SecondTexID, this);
            ApplySettingsToID(m_SecondTexID);
        }
    }
    upload.Free();
    padded.Free();
    // Has to follow the uploads, since upload and padded may still point into this data.
    // Afterwards a further UploadTexture stops at the error for missing memory until new data is
    // set.
    if (!m_IsReadable)
    {
        FreeImageData();
        m_CompleteImageSize = 0;
    }
}
