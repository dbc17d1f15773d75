// The video textures' shared part: the list, the CPU buffer and its upload.
#include "Runtime/Audio/VideoTexture.h"

#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Image.h"

namespace
{
// Keeps the list of live video textures, their CPU pixel buffers and the copying of those buffers
// to the graphics device. Construction and destruction add and remove a texture, and the functions
// at the end walk the list to update, stop or pause its members. On the upload path,
// InitVideoMemory fixes the sizes, allocates the buffer and creates the device texture; frames
// written to the buffer later reach the device through UploadTextureData. Video, buffer and
// texture can differ in size, so their dimensions must not be mixed up.
std::vector<BaseVideoTexture*>& VideoTextureList()
{
    static std::vector<BaseVideoTexture*> s_List;
    return s_List;
}

// Doubles from 1 until the value fits: 640 gives 1024, 512 stays 512, and 0 or less gives 1. The
// cap at 1 << 30 keeps the shift within an int.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

const uint32_t kBlackTexel = 0x000000FFu;
}

BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode)
{
    VideoTextureList().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    BaseVideoTexture::ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& list = VideoTextureList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (IsGfxDevice() && m_TexID != 0)
        GetGfxDevice().DeleteTexture(m_TexID);
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextures() { return VideoTextureList(); }

void BaseVideoTexture::SetReadable(bool readable)
{
    if (CanSetReadable(readable))
        m_IsReadable = readable;
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    m_Allocation.clear();
    m_Allocation.shrink_to_fit();
    // This points into m_Allocation, so it must not outlive the vector's storage.
    m_ImageBuffer = nullptr;
}

// The image starts at the allocation's first texel here, while InitVideoMemory places it one row
// in. A zero dimension leaves the pointer null.
void BaseVideoTexture::AllocateFrameBuffer(int width, int height)
{
    ReleaseVideoMemory();
    m_Allocation.assign(size_t(width) * size_t(height), 0u);
    m_ImageBuffer = m_Allocation.empty() ? nullptr : m_Allocation.data();
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    if (GetGraphicsCaps().npotSupport > 0)
    {
        m_TextureWidth = width;
        m_TextureHeight = height;
    }
    else
    {
        m_TextureWidth = NextPowerOfTwo(width);
        m_TextureHeight = NextPowerOfTwo(height);
    }
    // Without non-power-of-two support, a 640 x 480 video gets a 1024 x 512 texture and a 641 x
    // 481 buffer. With it, the minimum removes the spare column and row, leaving 640 x 480.
    m_BufferWidth = std::min(width + 1, m_TextureWidth);
    m_BufferHeight = std::min(height + 1, m_TextureHeight);
    ReleaseVideoMemory();
    if (m_IsReadable)
    {
        // One guard row before the buffer.
        const int64_t texels = int64_t(m_BufferWidth) * (int64_t(m_BufferHeight) + 1);
        // The byte count must fit an int, because the uploads pass it as one. On failure the
        // buffer pointer stays null.
        if (m_BufferHeight == INT32_MAX)
            ErrorString("integer overflow in addition");
        else if (m_BufferWidth <= 0 || m_BufferHeight <= 0 || texels > INT32_MAX / 4)
            ErrorString("integer overflow in multiplication");
        else
        {
            m_Allocation.assign(size_t(texels), kBlackTexel);
            m_ImageBuffer = m_Allocation.data() + m_BufferWidth;
        }
    }
    CreateGfxTexture(false);
}

void BaseVideoTexture::UploadGfxTexture(const uint8_t* data, int dataSize)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.DeleteTexture(m_TexID);
    device.UploadTexture2D(m_TexID, kTexDim2D, data, dataSize, m_TextureWidth, m_TextureHeight, GetBufferTextureFormat(), 1, 0, 0,
                           0, 0);
    Texture::RegisterTextureID(m_TexID, this);
}

void BaseVideoTexture::CreateGfxTexture(bool upload)
{
    if (m_IsReadable)
    {
        // Only a buffer that covers the whole texture can be its initial image. Otherwise the
        // texture starts black, and the area beyond the buffer stays black.
        if (m_TextureWidth == m_BufferWidth && m_TextureHeight == m_BufferHeight && m_ImageBuffer != nullptr)
            UploadGfxTexture(reinterpret_cast<const uint8_t*>(m_ImageBuffer), m_TextureWidth * m_TextureHeight * 4);
        else
        {
            std::vector<uint32_t> black(size_t(m_TextureWidth) * size_t(m_TextureHeight), kBlackTexel);
            UploadGfxTexture(reinterpret_cast<const uint8_t*>(black.data()), int(black.size() * 4));
            if (upload)
                UploadTextureData();
        }
        m_DidUpdateThisFrame = true;
    }
    if (IsGfxDevice())
        GetGfxDevice().SetTextureParams(m_TexID, kTexDim2D, kTexFilterBilinear, 1, 1, false,
                                        GetActiveColorSpace() == 1 ? GetStoredColorSpace() : 0);
    // Scales coordinates to the part the video fills: 640 / 1024 = 0.625 and 480 / 512 = 0.9375.
    SetUVScale(float(m_VideoWidth) / float(m_TextureWidth), float(m_VideoHeight) / float(m_TextureHeight));
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer == nullptr)
    {
        m_DidUpdateThisFrame = !m_IsReadable;
        return;
    }
    // Without these copies, bilinear filtering at the video's edge would blend in unused texels.
    // Columns go first so that the row copy also fills the corner: column 639 is repeated in 640,
    // then row 479, all 641 texels of it, in row 480.
    if (m_VideoWidth < m_BufferWidth)
        for (int y = 0; y < m_VideoHeight; ++y)
            m_ImageBuffer[size_t(y) * size_t(m_BufferWidth) + size_t(m_VideoWidth)] =
                m_ImageBuffer[size_t(y) * size_t(m_BufferWidth) + size_t(m_VideoWidth) - 1];
    if (m_VideoHeight < m_BufferHeight)
        std::copy_n(m_ImageBuffer + size_t(m_VideoHeight - 1) * size_t(m_BufferWidth), m_BufferWidth,
                    m_ImageBuffer + size_t(m_VideoHeight) * size_t(m_BufferWidth));
    if (IsGfxDevice())
        GetGfxDevice().UploadTextureSubData2D(m_TexID, reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                              m_BufferWidth * m_BufferHeight * 4, 0, 0, 0, m_BufferWidth, m_BufferHeight,
                                              GetBufferTextureFormat(), 0);
    m_DidUpdateThisFrame = true;
}

bool BaseVideoTexture::ExtractImage(ImageReference* image, int) const
{
    if (m_ImageBuffer == nullptr || image == nullptr)
        return false;
    ImageReference source;
    // The stride is the buffer's width, not the video's, so the spare column is skipped.
    InitImageReference(source, m_VideoWidth, m_VideoHeight, m_BufferWidth * 4, GetBufferTextureFormat(), m_ImageBuffer);
    return BlitImage(*image, source);
}

void UpdateAllVideoTextures()
{
    // A texture's update may not add or remove textures, but take no chances.
    const std::vector<BaseVideoTexture*> textures = BaseVideoTexture::GetVideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        // Cleared for paused textures too, so the flag can't carry over from an earlier frame.
        texture->ClearDidUpdateThisFrame();
        if (texture->IsPlaying())
            texture->Update();
    }
}

void StopAllVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = BaseVideoTexture::GetVideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

void PauseAllVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = BaseVideoTexture::GetVideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->Pause();
}
