// Sparse textures: creation on the device and the checked tile uploads.
#include "Runtime/Graphics/Texture/SparseTexture.h"

#include <algorithm>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Creates a texture whose storage the device hands out in tiles, and checks each tile upload
// before passing it on. Create must succeed first: it records the size, format and mip count and
// takes the tile size from the device, and the tile methods compute from those values. UpdateTile
// turns colours into the texture's format and ends in UpdateTileRaw, which makes the device call.
// m_IsCreated tells whether there is a device texture to fill or delete.
const int kMaxSparseSide = 16384;

// Rounds up so that a partly covered tile counts: a side of 1000 with tiles of 256 gives 4. The
// max keeps a tile size of 0 from dividing by zero.
int TileCount(int side, int tile) { return (side + tile - 1) / std::max(tile, 1); }
}

SparseTexture::SparseTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode)
{
}

// Harmless after ReleaseMainThreadResources, since DeleteDeviceTexture does nothing once
// m_IsCreated is false.
SparseTexture::~SparseTexture() { DeleteDeviceTexture(); }

int SparseTexture::ReleaseMainThreadResources()
{
    DeleteDeviceTexture();
    return Texture::ReleaseMainThreadResources();
}

// This class adds only the sampler defaults; size, format and device texture are not touched here.
void SparseTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

void SparseTexture::DeleteDeviceTexture()
{
    if (!m_IsCreated)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    // Cleared even without a device, so the deletion is not tried again and CheckTile refuses
    // further uploads.
    m_IsCreated = false;
}

// Each check returns before any member is written, so a refused call leaves the object as it was.
bool SparseTexture::Create(int width, int height, int format, int mipCount, bool linear)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!IsValidTextureFormat(format))
    {
        ErrorString("Invalid texture format for SparseTexture");
        return false;
    }
    if (!caps.hasSparseTextures)
    {
        ErrorString("Sparse textures are not supported");
        return false;
    }
    if (width < 1 || width > kMaxSparseSide || height < 1 || height > kMaxSparseSide)
    {
        ErrorString("SparseTexture has out of range width / height");
        return false;
    }
    // The format indexes this table, which is why its validity is tested first.
    if (!caps.sparseTextureFormatSupported[format])
    {
        ErrorString("SparseTexture format is not supported on this platform");
        return false;
    }
    const int full = CalculateMipMapCount3D(width, height, 1);
    // Only -1 asks for the full chain. With 11 possible levels, 20 becomes 11, while 0 and -2
    // become 1.
    m_MipCount = mipCount == -1 ? full : std::clamp(mipCount, 1, full);
    m_ColorSpace = linear ? 0 : 1;
    m_Format = uint32_t(format);
    m_Width = width;
    m_Height = height;
    m_IsCreated = true;
    const SparseTileSize tile =
        GetGfxDevice().CreateSparseTexture(m_TexID, width, height, format, m_MipCount, GetDeviceColorSpace());
    // From here on the device's tile size governs the index limits in CheckTile and the byte
    // counts of uploads.
    m_TileWidth = tile.width;
    m_TileHeight = tile.height;
    RegisterTextureID(m_TexID, this);
    ApplySettings();
    return true;
}

// Without device support the answer is a silent false; the other refusals are reported. The
// created test precedes the index tests because the tile size is only known after Create.
bool SparseTexture::CheckTile(int tileX, int tileY, int mipLevel) const
{
    if (!GetGraphicsCaps().hasSparseTextures)
        return false;
    if (!m_IsCreated)
    {
        ErrorString("Uploading sparse texture tile before the texture is initialized!");
        return false;
    }
    if (mipLevel < 0 || mipLevel >= m_MipCount)
    {
        ErrorStringObject("Invalid mip level for sparse texture tile upload", GetInstanceID());
        return false;
    }
    // Level 0's tile counts hold at every level.
    if (tileX < 0 || tileX >= TileCount(m_Width, m_TileWidth))
    {
        ErrorStringObject("Invalid tile X index for sparse texture tile upload", GetInstanceID());
        return false;
    }
    if (tileY < 0 || tileY >= TileCount(m_Height, m_TileHeight))
    {
        ErrorStringObject("Invalid tile Y index for sparse texture tile upload", GetInstanceID());
        return false;
    }
    return true;
}

// Expects a level CheckTile has accepted, as the shift relies on it. For a 1024 x 512 texture with
// 256 x 128 tiles, level 1 (512 x 256) gives a whole tile, and level 3 (128 x 64) gives 128 x 64.
void SparseTexture::TileSize(int mipLevel, int& width, int& height) const
{
    width = std::min(std::max(1, m_Width >> mipLevel), m_TileWidth);
    height = std::min(std::max(1, m_Height >> mipLevel), m_TileHeight);
}

void SparseTexture::UpdateTileRaw(int tileX, int tileY, int mipLevel, const uint8_t* bytes, int byteCount)
{
    if (!CheckTile(tileX, tileY, mipLevel))
        return;
    int tw = 0, th = 0;
    TileSize(mipLevel, tw, th);
    const int size = CalculateImageSize(tw, th, int(m_Format));
    // A null pointer means dropping the tile and needs no byte count. Surplus bytes are accepted.
    if (bytes != nullptr && byteCount < size)
    {
        ErrorStringObject("Not enough data passed for sparse texture tile upload", GetInstanceID());
        return;
    }
    // The last argument is the bytes per texel row: a 256 x 128 RGBA32 tile takes 131072 bytes,
    // hence 1024.
    GetGfxDevice().UploadSparseTextureTile(m_TexID, tileX, tileY, mipLevel, bytes, byteCount, size / th);
}

void SparseTexture::UpdateTile(int tileX, int tileY, int mipLevel, const ColorRGBA32* colors, int colorCount)
{
    if (!CheckTile(tileX, tileY, mipLevel))
        return;
    const int format = int(m_Format);
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't upload color data into a compressed sparse texture", GetInstanceID());
        return;
    }
    if (colors == nullptr)
    {
        UpdateTileRaw(tileX, tileY, mipLevel, nullptr, 0);
        return;
    }
    int tw = 0, th = 0;
    TileSize(mipLevel, tw, th);
    // Counted in colours, not bytes, and against the clipped tile, so small levels need fewer than
    // a whole tile's worth.
    if (colorCount < tw * th)
    {
        ErrorStringObject("Not enough data passed for sparse texture tile upload", GetInstanceID());
        return;
    }
    // The colours already have the texture's layout and go out without a copy.
    if (format == kTexFormatRGBA32)
    {
        UpdateTileRaw(tileX, tileY, mipLevel, reinterpret_cast<const uint8_t*>(colors), colorCount * 4);
        return;
    }
    ImageReference source;
    // The cast only satisfies the image reference's pointer type; the colours serve as the source
    // of the blit.
    InitImageReference(source, tw, th, tw * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    const int rowBytes = GetRowBytesFromWidthAndFormat(tw, format);
    std::vector<uint8_t> converted(size_t(rowBytes) * size_t(th));
    ImageReference destination;
    InitImageReference(destination, tw, th, rowBytes, format, converted.data());
    BlitImage(destination, source, kImageBlitCopy);
    // Goes through UpdateTileRaw so that converted texels meet the same size check as raw ones.
    UpdateTileRaw(tileX, tileY, mipLevel, converted.data(), int(converted.size()));
}

template<class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reference remapping has no use for the fields below, which are plain numbers and sampler
    // settings.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    else
    {
        // Neither the tile size nor m_IsCreated is transferred, so loading these fields does not
        // make a device texture; tile uploads are refused until Create has run.
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_MipCount, "m_MipCount");
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)
IMPLEMENT_ENGINE_CLASS(SparseTexture)
