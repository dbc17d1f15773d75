// Texture2D: texel data, creation, serialization and life cycle across loading
// and device resets.
#include "Runtime/Graphics/Texture/Texture2D.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Serialization/PersistentManager.h"

namespace
{
// Holds a 2D texture's texel data in one buffer, image after image with their mip levels, and
// manages the device copies made from it. InitTexture or a reading Transfer sets up the buffer and
// the sizes derived from it; UploadTexture then brings the data to the device. Textures loaded off
// the main thread queue in a list under a mutex, and UploadPendingTextures takes them in batches,
// unless AwakeFromLoad gets to one first. After a device reset, UploadToGfxDevice rebuilds from
// the buffer or reads the asset again from disk.
const int kMaxTextureSide = 10000;
// Batches above this keep the pending list locked while they upload, so that the
// loading thread waits instead of queueing more.
const int kPendingUploadUnlockBytes = 512 * 1024;

// Guards s_PendingTextures, whose pointers are not owned; the destructor takes its texture out.
// The mutex is not recursive, so code running under the lock must not call RemoveFromPending.
std::mutex s_PendingMutex;
std::vector<Texture2D*> s_PendingTextures;

// Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, while 12 & 11 is 8. Zero
// would pass that test, hence v > 0.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

void RemoveFromPending(Texture2D* texture)
{
    std::lock_guard<std::mutex> lock(s_PendingMutex);
    s_PendingTextures.erase(std::remove(s_PendingTextures.begin(), s_PendingTextures.end(), texture), s_PendingTextures.end());
}
}

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode)
{
    if (IsGfxDevice())
        m_SecondTexID = GetGfxDevice().CreateTextureID();
}

Texture2D::~Texture2D()
{
    // Leaves the queue before the data goes, so that a later batch can't pick up a pointer to a
    // destroyed texture.
    RemoveFromPending(this);
    FreeImageData();
    // Device textures are deleted while their IDs are still valid; the second ID is released next
    // and the base destructor frees the first.
    DestroyTextures();
    ReleaseSecondTextureID();
}

// The zero check lets ReleaseMainThreadResources and the destructor both call this.
void Texture2D::ReleaseSecondTextureID()
{
    if (m_SecondTexID == 0)
        return;
    UnregisterTextureID(m_SecondTexID);
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_SecondTexID);
    m_SecondTexID = 0;
}

int Texture2D::ReleaseMainThreadResources()
{
    DestroyTextures();
    ReleaseSecondTextureID();
    return Texture::ReleaseMainThreadResources();
}

void Texture2D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

void Texture2D::FreeImageData()
{
    if (m_ImageData != nullptr)
        NORVA_FREE(kMemTexture, m_ImageData);
    // Null means no texel data, which the upload, mipmap and image access paths test for.
    m_ImageData = nullptr;
}

// Counts levels of the device size, while CountDataMipmaps counts those stored in the buffer; the
// two can differ when GetGLTextureSize changes the size.
int Texture2D::CountMipmaps() const { return m_MipMap ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1; }

int Texture2D::CountDataMipmaps() const { return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1; }

// Judges by format and mipmaps, not by the actual size. npotSupport 0 refuses, 2 accepts with or
// without mipmaps, and 1 accepts textures without mipmaps unless they are compressed and the
// device needs powers of two for those.
bool Texture2D::IsSizeSupportedAsIs() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotSupport == 0)
        return false;
    if (caps.npotSupport == 1 && caps.compressedTexturesNeedPOT && IsCompressedTextureFormat(m_TextureFormat))
        return false;
    return m_MipMap ? caps.npotSupport == 2 : caps.npotSupport > 0;
}

void Texture2D::ApplySettings()
{
    ApplySettingsToID(m_TexID);
    if (m_SecondUploaded)
        ApplySettingsToID(m_SecondTexID);
    NotifyUsersOfMipBias();
}

// The checks come before any member changes, so a false return leaves the previous texture intact.
bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture)
{
    if (width < 0 || width > kMaxTextureSide || height < 0 || height > kMaxTextureSide)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipMaps = (flags & kTextureCreateMipMaps) != 0;
    const int64_t imageSize =
        mipMaps ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
    const int64_t total = imageSize * int64_t(std::max(imageCount, 0));
    const int64_t slack = IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
    // One image must fit the int m_CompleteImageSize, and all images together the 32-bit byte
    // count that Transfer writes. At 10000 x 10000 with 4 bytes a texel and no mipmaps, an image
    // takes 400,000,000 bytes: ten images fit below 4,294,967,295, eleven do not.
    if (imageSize >= INT32_MAX || total > int64_t(UINT32_MAX) || total + slack > int64_t(UINT32_MAX))
        return false;

    // Stays null for a native texture, which thus has no texel data here to read, rebuild or
    // serialize.
    uint8_t* data = nullptr;
    if (nativeTexture != 0)
    {
        if (IsGfxDevice())
        {
            GfxDevice& device = GetGfxDevice();
            device.UpdateExternalTexture(
                m_TexID, static_cast<NativeTextureHandle>(device.RegisterNativeTexture(TextureID(nativeTexture))));
        }
    }
    else
    {
        data = static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemTexture, size_t(total + slack), 32));
        // New texels are not zero; the caller has to write them before an upload shows anything
        // meaningful. The slack of one texel is not part of m_CompleteImageSize.
        std::memset(data, 0xCD, size_t(total + slack));
    }

    if ((flags & kTextureCreateKeepData) == 0)
    {
        FreeImageData();
        DestroyTextures();
    }
    m_TextureDimension = kTexDim2D;
    m_TextureFormat = format;
    m_CompleteImageSize = int(imageSize);
    m_ImageData = data;
    m_Width = width;
    m_Height = height;
    m_MipMap = mipMaps;
    m_InitFlags = flags;
    m_ImageCount = imageCount;
    m_PowerOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    // With limited support, a texture that is not a power of two has to clamp, so this overrides
    // the wrap mode set before.
    if (!m_PowerOfTwo && !m_MipMap && GetGraphicsCaps().npotSupport == 1)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    m_GLWidth = GetGLTextureSize(width, m_MipMap, format);
    m_GLHeight = GetGLTextureSize(height, m_MipMap, format);
    SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    return true;
}

// Deletes the device textures but keeps both IDs, so the same IDs can be uploaded to again.
void Texture2D::DestroyTextures()
{
    if (m_Uploaded)
    {
        if (IsGfxDevice())
            GetGfxDevice().DeleteTexture(m_TexID);
        m_Uploaded = false;
    }
    if (m_SecondUploaded)
    {
        if (IsGfxDevice())
            GetGfxDevice().DeleteTexture(m_SecondTexID);
        m_SecondUploaded = false;
    }
}

void Texture2D::RebuildMipMap()
{
    if (m_ImageData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // Images lie m_CompleteImageSize bytes apart. The offset is computed in size_t because it can
    // pass the int range: image 2 of 1,500,000,000-byte images starts at 3,000,000,000.
    for (int i = 0; i < m_ImageCount; ++i)
        CreateMipMap(m_ImageData + size_t(i) * size_t(m_CompleteImageSize), m_Width, m_Height, 1, m_TextureFormat);
}

void Texture2D::Apply()
{
    // The mipmaps come first, since the upload takes the levels as they are in the buffer.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UploadOnly() { UploadTexture(false); }

bool Texture2D::Resize(int width, int height, int format, bool mipMaps)
{
    if (!m_IsReadable)
    {
        ErrorString("Texture is not readable.");
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // The old texels are not carried over and nothing is uploaded yet; the caller fills the new
    // single image and then applies it.
    return InitTexture(width, height, format, mipMaps ? kTextureCreateMipMaps : 0, 1);
}

void Texture2D::Compress(bool)
{
    if (!m_IsReadable)
        ErrorString(
            FormatString("Texture '%s' is not readable, Compress will not work. You can make the texture readable in the Texture "
                         "Import Settings.",
                         GetName()));
    // No compressor on this platform: the texture stays as it is.
}

void Texture2D::ApplyScript(bool updateMipMaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Set before the upload, which therefore already runs with them. m_NoLongerReadable later
        // makes UploadToGfxDevice and an unforced UnloadFromGfxDevice return early, which keeps
        // the device copy.
        m_IsReadable = false;
        m_NoLongerReadable = true;
    }
    // Compressed formats skip the rebuild, which RebuildMipMap would refuse with an error, but are
    // still uploaded.
    if (updateMipMaps && !IsCompressedTextureFormat(m_TextureFormat))
        Apply();
    else
        UploadOnly();
}

// Needs a non-null buffer and indices in range; neither is checked. For 4 x 4 at 4 bytes a texel
// with mipmaps, the levels take 64, 16 and 4 bytes, so level 1 of image 1 starts at 84 + 64 = 148.
const uint8_t* Texture2D::LevelData(int imageIndex, int mipLevel) const
{
    return m_ImageData + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel) +
           size_t(imageIndex) * size_t(m_CompleteImageSize);
}

bool Texture2D::GetImageReference(ImageReference* image, int imageIndex, int mipLevel)
{
    if (m_ImageData == nullptr || IsCompressedTextureFormat(m_TextureFormat))
        return false;
    // Sides stop at 1: level 2 of an 8 x 2 texture is 2 x 1, not 2 x 0.
    const int w = std::max(1, m_Width >> mipLevel), h = std::max(1, m_Height >> mipLevel);
    // The pointer handed out leads into m_ImageData and is good until that buffer is freed, for
    // example by Resize.
    InitImageReference(*image, w, h, GetRowBytesFromWidthAndFormat(w, m_TextureFormat), m_TextureFormat,
                       const_cast<uint8_t*>(LevelData(imageIndex, mipLevel)));
    return image->pixels != nullptr;
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrStateChangeAwake) && m_ImageData == nullptr)
        return;
    // The pending batch may have uploaded this texture already; a second upload would be wasted.
    if ((mode & 2) != 0 && m_Uploaded)
        return;
    UploadTexture(false);
    // Integrated before the pending batch ran: the batch has nothing left to do for it.
    if ((mode & 2) != 0)
        RemoveFromPending(this);
}

void Texture2D::AwakeFromLoadOffMainThread()
{
    {
        std::lock_guard<std::mutex> lock(s_PendingMutex);
        s_PendingTextures.push_back(this);
    }
    // Sleeps after the lock's scope has ended, so the thread that uploads can take the mutex
    // meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Texture2D::UploadPendingTextures()
{
    std::unique_lock<std::mutex> lock(s_PendingMutex);
    std::vector<Texture2D*> batch;
    // Swapping empties the shared list at once, so textures queued from now on belong to the next
    // batch.
    batch.swap(s_PendingTextures);
    int64_t bytes = 0;
    for (Texture2D* texture : batch)
        bytes += texture->m_CompleteImageSize;
    // A batch of one 256 x 256 texture at 4 bytes a texel, 262,144 bytes without mipmaps, releases
    // the lock; one of 1024 x 1024, 4,194,304 bytes, holds it to the end of the function. The sum
    // counts one image per texture.
    if (bytes <= kPendingUploadUnlockBytes)
        lock.unlock();
    for (Texture2D* texture : batch)
        if (texture->m_ImageData != nullptr)
            texture->UploadTexture(false);
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // Such a texture can't be rebuilt by UploadToGfxDevice, so its device copy goes only when
    // forced.
    if (m_NoLongerReadable && !forceUnloadAll)
        return;
    DestroyTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_NoLongerReadable)
        return;
    if (m_ImageData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The data of an unreadable texture was released after its upload: read it again.
    const GLTextureSettings settings = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
    // Reading the asset again overwrites the sampler settings with the stored ones; this brings
    // back changes made at run time, and ApplySettings hands them to the device.
    m_TextureSettings = settings;
    ApplySettings();
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Texture assets reference no objects: the remap visits nothing.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        TransferFields(transfer);
}

// Reading and writing share this sequence, so moving, adding or removing a field changes the
// serialized layout.
template<class TransferFunction>
void Texture2D::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", 1);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 0);
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings", 0);
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat", 0);
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", 0);

    uint32_t byteSize = 0;
    if constexpr (TransferFunction::IsWriting())
        byteSize = m_ImageData != nullptr ? uint32_t(int64_t(m_CompleteImageSize) * m_ImageCount) : 0;
    // Transfers the byte count alone; the contents follow in a separate call, which leaves room to
    // check the count and allocate the buffer in between.
    transfer.TransferTypelessData(byteSize, m_ImageData, "image data", 1);
    if constexpr (TransferFunction::IsReading())
    {
        // Only the complete image size of every image is a consistent byte count;
        // anything else would leave reads past the end of the buffer.
        const int64_t expected = int64_t(m_CompleteImageSize) * int64_t(m_ImageCount);
        // The order matters: the size functions run last, when sides and format are known to be in
        // range.
        const bool consistent = m_Width >= 0 && m_Height >= 0 && m_Width <= kMaxTextureSide && m_Height <= kMaxTextureSide &&
                                IsValidTextureFormat(m_TextureFormat) && m_ImageCount >= 0 && m_CompleteImageSize >= 0 &&
                                m_CompleteImageSize == (m_MipMap ? CalculateImageMipMapSize(m_Width, m_Height, m_TextureFormat)
                                                                 : CalculateImageSize(m_Width, m_Height, m_TextureFormat));
        FreeImageData();
        DestroyTextures();
        if (byteSize != 0 && (!consistent || int64_t(byteSize) != expected))
        {
            ErrorStringObject(FormatString("Texture2D '%s' has image data of %u bytes, expected %lld", GetName(), byteSize,
                                           static_cast<long long>(expected)),
                              GetInstanceID());
            // The contents call is still made, without a destination, to complete the transfer
            // begun with the byte count.
            transfer.TransferTypelessDataContents(byteSize, nullptr);
            // Leaves an empty texture whose sizes and image count agree with its missing buffer.
            m_Width = m_Height = 0;
            m_CompleteImageSize = 0;
            m_ImageCount = 0;
            m_GLWidth = m_GLHeight = 0;
            return;
        }
        const size_t slack = IsCompressedTextureFormat(m_TextureFormat) ? 0 : size_t(GetBytesFromTextureFormat(m_TextureFormat));
        // Allocates the same slack as InitTexture, though the stream holds just byteSize bytes.
        if (byteSize != 0)
            m_ImageData = static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemTexture, byteSize + slack, 32));
        // Device sizes, texel size and the power-of-two flag are not serialized and must be
        // derived again after each read.
        m_GLWidth = GetGLTextureSize(m_Width, m_MipMap, m_TextureFormat);
        m_GLHeight = GetGLTextureSize(m_Height, m_MipMap, m_TextureFormat);
        // A texture of size zero gets a texel size of 1 instead of a division by zero.
        SetTexelSize(m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f, m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f);
        transfer.TransferTypelessDataContents(byteSize, m_ImageData);
        m_PowerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    }
    else
        transfer.TransferTypelessDataContents(byteSize, m_ImageData);
}

INSTANTIATE_OBJECT_TRANSFER(Texture2D)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
IMPLEMENT_ENGINE_CLASS(Texture2D)
