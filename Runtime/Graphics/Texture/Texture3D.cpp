// Volume textures: creation, serialization, upload, mip maps and pixel access.
#include "Runtime/Graphics/Texture/Texture3D.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/ImagePixels.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Limit for each side, applied both when a texture is created and when one is read from a stream.
const int kMaxVolumeSide = 1024;
const int kLastVolumeFormat = 9;

// Zero counts as a power of two here.
bool IsPowerOfTwoOrZero(int v)
{
    const uint32_t u = uint32_t(v);
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64. The
    // unsigned type lets 0 - 1 wrap, so 0 passes.
    return (u & (u - 1)) == 0;
}

bool IsVolumeFormat(int format) { return format <= kLastVolumeFormat && IsValidTextureFormat(format); }

// Shifting a 32-bit int by 32 or more is undefined, hence the cap at 31; sides stop at 1.
int LevelSide(int side, int level) { return std::max(1, side >> std::min(level, 31)); }
}

// Adds up the levels, halving all three sides each time. A 4 x 4 x 2 volume with 4 bytes per texel
// takes 128 + 16 + 4 = 148 bytes over three levels, or 128 without mips. The sum is 64-bit because
// large volumes exceed 32 bits.
int64_t CalculateVolumeDataSize(int width, int height, int depth, int format, bool mipMaps)
{
    const int levels = mipMaps ? CalculateMipMapCount3D(width, height, depth) : 1;
    int64_t size = 0;
    for (int i = 0; i < levels; ++i)
        size += int64_t(GetBytesFromTextureFormat(format)) * LevelSide(width, i) * LevelSide(height, i) * LevelSide(depth, i);
    return size;
}

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode)
{
}

Texture3D::~Texture3D()
{
    FreeImageData();
    DeleteDeviceTexture();
}

int Texture3D::ReleaseMainThreadResources()
{
    DeleteDeviceTexture();
    return Texture::ReleaseMainThreadResources();
}

void Texture3D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::FreeImageData()
{
    if (m_ImageData != nullptr)
        NORVA_FREE(kMemTexture, m_ImageData);
    m_ImageData = nullptr;
}

// Does nothing unless something was uploaded, so repeated calls do no harm. The flag is cleared
// even without a device, which makes the next upload count as a first one.
void Texture3D::DeleteDeviceTexture()
{
    if (!m_Uploaded)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

int Texture3D::CountMipmaps() const { return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1; }

// In the two modes named here, a texture without data is left as it is. The other cases go to
// UploadTexture, which itself returns false when there is no data.
void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrStateChangeAwake) && m_ImageData == nullptr)
        return;
    UploadTexture(false);
}

void Texture3D::UnloadFromGfxDevice(bool) { DeleteDeviceTexture(); }

void Texture3D::UploadToGfxDevice() { UploadTexture(true); }

// Checks everything and allocates before it drops the old data and device texture, so a failed
// call leaves the texture as it was. Success uploads nothing: the caller fills the texels and then
// calls Apply.
bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipMaps)
{
    if (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height) || !IsPowerOfTwoOrZero(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (!IsVolumeFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    // The unsigned cast catches a negative width as well, as -1 becomes 4294967295; height and
    // depth are tested for it separately.
    if (uint32_t(width) > kMaxVolumeSide || height < 0 || height > kMaxVolumeSide || depth < 0 || depth > kMaxVolumeSide)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const int64_t size = CalculateVolumeDataSize(width, height, depth, format, mipMaps);
    // One spare texel behind the data, as in the allocation made when reading; m_DataSize does not
    // include it.
    const size_t slack = size_t(GetBytesFromTextureFormat(format));
    uint8_t* data = static_cast<uint8_t*>(
        MallocWithLabel(size_t(size) + slack, 32, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    // Running out of memory returns false without a message here, and the previous contents are
    // still in place.
    if (data == nullptr)
        return false;
    // Gives new texels a fixed value instead of whatever the memory held; it is not zero, so
    // callers must write each texel they rely on.
    std::memset(data, 0xCD, size_t(size) + slack);

    FreeImageData();
    DeleteDeviceTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = uint32_t(format);
    m_MipMap = mipMaps;
    m_ImageData = data;
    m_DataSize = uint32_t(size);
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    return true;
}

// Returns false without a message when the device lacks volume textures, the data is missing or
// there is no device. The data stays in memory afterwards, so later edits and reloads can upload
// it again.
bool Texture3D::UploadTexture(bool reload)
{
    if (!GetGraphicsCaps().hasVolumeTextures || m_ImageData == nullptr || !IsGfxDevice())
        return false;
    const uint32_t flags = (reload || !m_Uploaded) ? 1u : 0u;
    GetGfxDevice().UploadTexture3D(m_TexID, m_ImageData, int(m_DataSize), m_Width, m_Height, m_Depth, int(m_Format),
                                   CountMipmaps(), flags);
    RegisterTextureID(m_TexID, this);
    ApplySettings();
    m_Uploaded = true;
    return true;
}

// The mip maps are rebuilt first so that the upload carries levels matching the edited level 0.
void Texture3D::Apply(bool updateMipMaps)
{
    if (updateMipMaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_ImageData == nullptr)
        return;
    if (IsCompressedTextureFormat(int(m_Format)))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    CreateMipMap(m_ImageData, m_Width, m_Height, m_Depth, int(m_Format));
}

// Sums the sizes of the levels before mipLevel. For 8 x 4 x 2 at 4 bytes per texel, level 1 starts
// at 256 and level 2 at 256 + 4 * 2 * 1 * 4 = 288. It has to halve the sides just as
// CalculateVolumeDataSize does, or levels would overlap.
size_t Texture3D::LevelOffset(int mipLevel) const
{
    size_t offset = 0;
    for (int i = 0; i < mipLevel; ++i)
        offset += size_t(GetBytesFromTextureFormat(int(m_Format))) * LevelSide(m_Width, i) * LevelSide(m_Height, i) *
                  LevelSide(m_Depth, i);
    return offset;
}

// Must pass before LevelOffset is used, which does not check the level itself.
bool Texture3D::CheckLevel(int mipLevel) const
{
    if (m_ImageData == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return false;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    return true;
}

bool Texture3D::GetPixels(ColorRGBAf* colors, int mipLevel) const
{
    // A null array counts as success, even for a texture without data.
    if (colors == nullptr)
        return true;
    if (!CheckLevel(mipLevel))
        return false;
    const int w = LevelSide(m_Width, mipLevel);
    // The slices follow each other without gaps, so a level is read as one tall image: level 1 of
    // 16 x 8 x 4 is 8 wide with 4 * 2 = 8 rows. The colors therefore run through x, then y, then
    // z.
    const int rows = LevelSide(m_Height, mipLevel) * LevelSide(m_Depth, mipLevel);
    return GetImagePixelBlock(m_ImageData + LevelOffset(mipLevel), w, rows, int(m_Format), 0, 0, w, rows, colors);
}

// Writes a whole level, viewed as one tall image as in GetPixels. The change stays in memory until
// Apply uploads it.
void Texture3D::SetPixels(int colorCount, const ColorRGBAf* colors, int mipLevel)
{
    if (colorCount == 0 || colors == nullptr)
        return;
    if (!CheckLevel(mipLevel))
        return;
    const int w = LevelSide(m_Width, mipLevel);
    const int rows = LevelSide(m_Height, mipLevel) * LevelSide(m_Depth, mipLevel);
    SetImagePixelBlock(m_ImageData + LevelOffset(mipLevel), w, rows, int(m_Format), 0, 0, w, rows, colorCount, colors);
}

bool Texture3D::ExtractImage(ImageReference* image, int) const
{
    if (m_ImageData == nullptr)
        return false;
    // Covers width x height texels from the start of the data, which is the first slice of level
    // 0, scaled to the size of the caller's image.
    ImageReference slice;
    InitImageReference(slice, m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, int(m_Format)), int(m_Format),
                       m_ImageData);
    BlitImage(*image, slice, kImageBlitBilinearScale);
    return true;
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The remap pass ends after the base class's fields and touches neither the texels nor the
    // device texture.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width", 16);
        transfer.Transfer(m_Height, "m_Height", 16);
        transfer.Transfer(m_Depth, "m_Depth", 16);
        transfer.Transfer(m_Format, "m_Format", 16);
        transfer.Transfer(m_MipMap, "m_MipMap", 16);
        transfer.Align();
        transfer.Transfer(m_DataSize, "m_DataSize", 16);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings", 0);

        // When writing, a texture without data stores a size of 0, whatever m_DataSize says. When
        // reading, the next call replaces this value with the stored size.
        uint32_t byteSize = m_ImageData != nullptr ? m_DataSize : 0;
        transfer.TransferTypelessData(byteSize, m_ImageData, "image data", 1);
        if constexpr (TransferFunction::IsReading())
        {
            // The old data and device texture go before the new size is judged, so neither
            // outlives a refused read.
            FreeImageData();
            DeleteDeviceTexture();
            // Only the size the sides, format and mips give is safe to read texels from.
            const bool valid = IsVolumeFormat(int(m_Format)) && m_Width >= 0 && m_Width <= kMaxVolumeSide && m_Height >= 0 &&
                               m_Height <= kMaxVolumeSide && m_Depth >= 0 && m_Depth <= kMaxVolumeSide;
            // Invalid sides or formats give -1, which no byte count equals, so any data that comes
            // with them is refused below.
            const int64_t expected = valid ? CalculateVolumeDataSize(m_Width, m_Height, m_Depth, int(m_Format), m_MipMap) : -1;
            if (byteSize != 0 && int64_t(byteSize) != expected)
            {
                ErrorStringObject(FormatString("Texture3D '%s' has image data of %u bytes, expected %lld", GetName(), byteSize,
                                               static_cast<long long>(expected)),
                                  GetInstanceID());
                // The contents call is still made with the stored size, keeping the transfer's
                // order of calls, but with no destination. The zeroed sides then leave an empty
                // texture.
                transfer.TransferTypelessDataContents(byteSize, nullptr);
                m_Width = m_Height = m_Depth = 0;
                m_DataSize = 0;
                return;
            }
            // With no bytes the pointer stays null from FreeImageData above, and the texture
            // counts as having no data.
            if (byteSize != 0)
                m_ImageData = static_cast<uint8_t*>(
                    NORVA_MALLOC_ALIGNED(kMemTexture, byteSize + size_t(GetBytesFromTextureFormat(int(m_Format))), 32));
            // The size of the data actually present replaces the separately stored m_DataSize.
            m_DataSize = byteSize;
            // A side of 0 gets a texel size of 1 to avoid dividing by zero.
            SetTexelSize(m_Width > 0 ? 1.0f / float(m_Width) : 1.0f, m_Height > 0 ? 1.0f / float(m_Height) : 1.0f);
        }
        // Runs after the allocation, because the size is transferred first and the buffer has to
        // exist before its contents are read.
        transfer.TransferTypelessDataContents(byteSize, m_ImageData);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)
IMPLEMENT_ENGINE_CLASS(Texture3D)
