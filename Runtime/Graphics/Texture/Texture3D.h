// Texture3D (class 117): a block of width x height x depth texels of one
// uncompressed format, with an optional mip chain, uploaded as one device volume
// texture. The texels stay in memory: level after level, slice after slice, row
// after row.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Serialization/TransferBase.h"

class Texture3D : public Texture
{
    DECLARE_ENGINE_CLASS(Texture3D, Texture)
    DECLARE_OBJECT_SERIALIZE()

public:
    Texture3D(MemLabelId label, ObjectCreationMode mode);
    ~Texture3D() override;

    int ReleaseMainThreadResources() override;
    // Uploads, unless made from code (modes 0 and 4) without texels.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetMemorySize() const override { return int(m_DataSize); }

    int GetDimension() const override { return kTexDim3D; }
    // The first slice of the base level, scaled into the image.
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Power-of-two sides up to 1024 (0 passes), formats 1-9; new texels are 0xCD.
    // A refusal is reported and keeps the previous texels.
    bool InitTexture(int width, int height, int depth, int format, bool mipMaps);
    // False on a device without volume textures.
    bool UploadTexture(bool reload);
    void Apply(bool updateMipMaps);
    void RebuildMipMap();
    // One level as max(1, w >> l) x max(1, h >> l) x max(1, d >> l) colours, slices stacked.
    bool GetPixels(ColorRGBAf* colors, int mipLevel) const;
    void SetPixels(int colorCount, const ColorRGBAf* colors, int mipLevel);

    int GetDepth() const { return m_Depth; }
    int GetTextureFormat() const { return int(m_Format); }
    uint32_t GetDataSize() const { return m_DataSize; }
    const uint8_t* GetRawImageData() const { return m_ImageData; }
    uint8_t* GetRawImageData() { return m_ImageData; }
    bool IsUploaded() const { return m_Uploaded; }

private:
    void FreeImageData();
    void DeleteDeviceTexture();
    // The offset of a level's texels, after every smaller-numbered level.
    size_t LevelOffset(int mipLevel) const;
    bool CheckLevel(int mipLevel) const;

    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    uint32_t m_Format = 5;
    uint8_t* m_ImageData = nullptr;
    uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_Uploaded = false;
};

// Bytes of a volume's levels (all of them with mip maps, else the first).
int64_t CalculateVolumeDataSize(int width, int height, int depth, int format, bool mipMaps);
