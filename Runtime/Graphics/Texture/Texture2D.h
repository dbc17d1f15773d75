// Texture2D (class 28): texel data kept in memory in one texture format, one or
// more images of one size each with an optional mip chain, and the device
// copies made from it: the main texture (scaled to a size the device takes) and,
// when the device refuses the data size, a second one padded to it.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Serialization/TransferBase.h"

struct ImageReference;

// Flags of Texture2D::InitTexture.
enum TextureCreationFlags
{
    kTextureCreateMipMaps = 1 << 0,
    kTextureCreateKeepData = 1 << 2,   // keep the old data and device textures
    kTextureCreateDeviceFlag = 1 << 3, // forwarded to the device upload
};

class Texture2D : public Texture
{
    DECLARE_ENGINE_CLASS(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE()

public:
    Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    int ReleaseMainThreadResources() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadOffMainThread() override;
    void Reset() override;
    int GetMemorySize() const override { return static_cast<int>(sizeof(Texture2D)); }

    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    TextureID GetTextureID() const override { return m_SecondUploaded ? m_SecondTexID : m_TexID; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool IsSizeSupportedAsIs() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    virtual void UploadTexture(bool reload);
    // False (reported) for sizes over 10000 or negative, or an invalid format;
    // false silently when the byte count overflows.
    virtual bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 1, intptr_t nativeTexture = 0);
    // Rebuilds the mip maps, then uploads.
    virtual void Apply();
    virtual void UploadOnly();
    virtual void RebuildMipMap();

    int CountDataMipmaps() const;
    bool Resize(int width, int height, int format, bool mipMaps);
    void Compress(bool highQuality);
    void ApplyScript(bool updateMipMaps, bool makeNoLongerReadable);
    // The level's plain image; false without data or for a compressed format.
    bool GetImageReference(ImageReference* image, int imageIndex = 0, int mipLevel = 0);
    void DestroyTextures();

    // Image extraction for the upload and for other engine parts.
    bool ExtractImageInternal(ImageReference* image, bool scale, int imageIndex) const;
    void CopyCompressedLevelPadded(uint8_t* destination, int destinationWidth, int destinationHeight, int imageIndex) const;

    // Textures read by the loading thread, uploaded on the main thread.
    static void UploadPendingTextures();

    // Pixel access (readable textures only).
    bool CheckReadable() const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    ColorRGBAf GetPixel(int image, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    void SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mipLevel, int image);
    // Whether GetPixels would read the block: readable, a valid image and level,
    // and a block of positive size inside the level; the refusal is logged.
    bool CheckPixelBlock(int x, int y, int width, int height, int mipLevel, int image) const;
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int image) const;
    bool GetPixels32(int mipLevel, ColorRGBA32* colors) const;
    void SetPixels32(int mipLevel, const ColorRGBA32* colors, int colorCount);
    void ReadPixels(int image, int left, int bottom, int width, int height, int destX, int destY, bool flip, bool rebuildMipMaps);
    // Kind 0 PNG, 1 JPG.
    bool EncodeImage(std::vector<uint8_t>& output, int kind, int quality = 75);

    uint8_t* GetRawImageData() { return m_ImageData; }
    const uint8_t* GetRawImageData() const { return m_ImageData; }
    int GetTextureFormat() const { return m_TextureFormat; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // The device copy is the one kept current (a dynamic font's glyphs): device
    // reloads neither drop it nor upload the CPU image over it.
    void KeepDeviceCopyOnly() { m_NoLongerReadable = true; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsSecondUploaded() const { return m_SecondUploaded; }
    TextureID GetMainTextureID() const { return m_TexID; }
    TextureID GetSecondTextureID() const { return m_SecondTexID; }

protected:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void FreeImageData();
    void ReleaseSecondTextureID();
    // A level's pixels: data + mip offset + image x complete image size.
    const uint8_t* LevelData(int imageIndex, int mipLevel) const;
    int ImageIndexValid(int image, const char* operation) const;

    // Laid out as the upload image record: data, width, height, format, size.
    uint8_t* m_ImageData = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    int m_TextureFormat = 5;
    int m_CompleteImageSize = 0;

    TextureID m_SecondTexID = 0;
    int m_ImageCount = 0;
    int m_TextureDimension = kTexDim2D;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    int m_InitFlags = 0;
    bool m_MipMap = false;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_SecondUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_NoLongerReadable = false;
};
