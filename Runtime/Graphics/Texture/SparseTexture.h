// SparseTexture (class 171): a large 2D texture whose device storage is
// committed tile by tile. The device chooses the tile size; scripts upload or
// drop single tiles of single levels; no texels are kept in memory.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Serialization/TransferBase.h"

class SparseTexture : public Texture
{
    DECLARE_ENGINE_CLASS(SparseTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()

public:
    SparseTexture(MemLabelId label, ObjectCreationMode mode);
    ~SparseTexture() override;

    int ReleaseMainThreadResources() override;
    void Reset() override;

    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipCount > 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool) override { DeleteDeviceTexture(); }
    void UploadToGfxDevice() override {}

    // Refusals are reported: an invalid format, no device support, sides outside
    // 1..16384, a format the device cannot tile. A mip count of -1 means the full
    // chain; others are clamped into 1..full.
    bool Create(int width, int height, int format, int mipCount, bool linear);
    // Colours of a level's tile (null drops the tile), converted to the texture's format.
    void UpdateTile(int tileX, int tileY, int mipLevel, const ColorRGBA32* colors, int colorCount);
    // Bytes in the texture's format (null drops the tile).
    void UpdateTileRaw(int tileX, int tileY, int mipLevel, const uint8_t* bytes, int byteCount);

    int GetTileWidth() const { return m_TileWidth; }
    int GetTileHeight() const { return m_TileHeight; }
    bool IsCreated() const { return m_IsCreated; }
    int GetTextureFormat() const { return int(m_Format); }

private:
    void DeleteDeviceTexture();
    // Whether an upload of the tile may go on (reports why not).
    bool CheckTile(int tileX, int tileY, int mipLevel) const;
    // A tile's texel size at a level: the tile clipped to the level.
    void TileSize(int mipLevel, int& width, int& height) const;

    int m_Width = 0;
    int m_Height = 0;
    int m_MipCount = 1;
    int m_TileWidth = 1;
    int m_TileHeight = 1;
    uint32_t m_Format = 5;
    bool m_IsCreated = false;
};
