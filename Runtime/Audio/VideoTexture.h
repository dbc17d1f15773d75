// Video textures: textures whose pixels come from a moving source. Every one is
// in one list that the audio module drives once per frame; a subclass decodes
// frames into the CPU buffer of the upload path, or (the camera texture) binds
// the native texture of each frame to its own texture ID.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Graphics/Texture/Texture.h"

class BaseVideoTexture : public Texture
{
public:
    BaseVideoTexture(MemLabelId label, ObjectCreationMode mode);
    // Releases the buffer, leaves the list and deletes the device texture.
    ~BaseVideoTexture() override;

    // The upload path: video size, texture size (the next powers of two without
    // non-power-of-two support), a buffer one texel larger than the video (within
    // the texture) when readable, then the device texture.
    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual int GetBufferTextureFormat() const { return 5; }
    virtual bool CanSetReadable(bool readable) const { return readable; }

    void SetReadable(bool readable);
    bool IsReadable() const { return m_IsReadable; }
    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    void ClearDidUpdateThisFrame() { m_DidUpdateThisFrame = false; }

    int GetMemorySize() const override { return m_TextureWidth * m_TextureHeight * 4; }
    int GetDimension() const override { return 2; }
    // The buffer's video-sized part, converted into the caller's image; false without a buffer.
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    void AwakeFromLoad(AwakeFromLoadMode) override {}

    // Every video texture, in creation order.
    static const std::vector<BaseVideoTexture*>& GetVideoTextures();

protected:
    // The buffer as the whole texture (or a black texture-sized image and, with
    // upload, the buffer into it), the sampler, and the coordinate scale.
    void CreateGfxTexture(bool upload);
    void UploadGfxTexture(const uint8_t* data, int dataSize);
    // Repeats the last video column and row into the buffer's spare ones, then uploads the buffer.
    void UploadTextureData();
    // A camera buffer: exactly width x height texels, no guard row.
    void AllocateFrameBuffer(int width, int height);

    std::vector<uint32_t, LabelAllocator<uint32_t, kMemTexture>> m_Allocation;
    uint32_t* m_ImageBuffer = nullptr;
    int m_VideoWidth = 16;
    int m_VideoHeight = 16;
    int m_TextureWidth = 16;
    int m_TextureHeight = 16;
    int m_BufferWidth = 0;
    int m_BufferHeight = 0;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_IsReadable = true;
};

// The camera-specific requests.
class BaseWebCamTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;
    virtual bool IsCreated() const = 0;

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    const std::string& GetDevice() const { return m_DeviceName; }

protected:
    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    std::string m_DeviceName;
};

// The audio module's per-frame and player-state passes over every video texture.
void UpdateAllVideoTextures();
void StopAllVideoTextures();
void PauseAllVideoTextures();
