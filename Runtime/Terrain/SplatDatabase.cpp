// The splat database: its stored form, the alphamap textures (made, resized,
// read and written), and the base map blended from the layers in 16.16 fixed
// point, each layer sampled from the mip level whose texels best match one
// base-map texel.
#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// A float as an int, held within +-2^30 (none for NaN), so that a loaded
// terrain or tile size of zero or infinity gives a usable step and the sums
// of steps stay in range.
int SaturatedInt(float value)
{
    // Both operands of a sum such as a start plus half a step are held to this limit, so the sum
    // reaches at most 2^30 + 2^29, still inside an int. Converting an unclamped float outside the
    // int range would be undefined.
    constexpr float kLimit = 1073741824.0f;
    // NaN is the one value that differs from itself; clamping would not remove it.
    if (!(value == value))
        return 0;
    return int(std::clamp(value, -kLimit, kLimit));
}

const int kHideAndDontSave = 13;

// Off the main thread references are looked up under the object lock.
Texture2D* ResolveTexture(const PPtr<Texture2D>& reference)
{
    return CheckedObjectCast<Texture2D>(InstanceIDToObjectThreadSafe(reference.GetInstanceID()));
}

// Four layers share one RGBA alphamap texture, rounded up: 0 layers need 0 textures, 4 need 1 and
// 5 need 2.
int LayerPasses(int layers) { return (layers + 3) / 4; }
}

template<class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    TransferFlowMapping(transfer, tileSize, "tileSize");
    TransferFlowMapping(transfer, tileOffset, "tileOffset");
}

SplatDatabase::SplatDatabase(TerrainData* owner)
    : m_Owner(owner)
{
}

SplatDatabase::~SplatDatabase()
{
    // The base map is made by this object and is not part of the stored form, so it goes with it.
    // The alphamap textures are stored references and are not destroyed here.
    if (m_BaseMap != nullptr)
        DestroyObject(m_BaseMap);
}

template<class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
}

// The template's body is in this source file, so other files can link only to the forms
// instantiated here; a further transfer type needs its own line.
template void SplatDatabase::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void SplatDatabase::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void SplatDatabase::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void SplatDatabase::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

// The object that log messages name, 0 without an owner.
int SplatDatabase::OwnerInstanceID() const { return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0; }

bool SplatDatabase::HasConsistentSizes() const
{
    // Checks counts and ranges only: 5 layers must come with exactly 2 textures. Whether a texture
    // resolves or has the right size is left to AwakeFromLoad and GatherAlphamaps.
    return m_AlphaTextures.size() == size_t(LayerPasses(int(m_Splats.size()))) && m_Splats.size() <= size_t(kMaxLayers) &&
           m_AlphamapResolution >= kMinResolution && m_AlphamapResolution <= kMaxResolution &&
           m_BaseMapResolution >= kMinResolution && m_BaseMapResolution <= kMaxResolution;
}

void SplatDatabase::MakeSizesConsistent()
{
    // The layers are cut first because the number of textures is worked out from them. After the
    // remaining steps HasConsistentSizes holds.
    if (m_Splats.size() > size_t(kMaxLayers))
        m_Splats.resize(size_t(kMaxLayers));
    // Entries added are empty: the awake step gives them new textures.
    m_AlphaTextures.resize(size_t(LayerPasses(int(m_Splats.size()))));
    m_AlphamapResolution = std::clamp(m_AlphamapResolution, kMinResolution, kMaxResolution);
    m_BaseMapResolution = std::clamp(m_BaseMapResolution, kMinResolution, kMaxResolution);
}

void SplatDatabase::AwakeFromLoad(int mode)
{
    // With this bit set nothing happens at all: no texture is made and the base map is not marked
    // for rebuilding.
    if ((mode & 2) != 0)
        return;
    // Takes the smaller count, so that neither entries beyond what the layers need nor missing
    // entries are touched.
    const size_t wanted = std::min(m_AlphaTextures.size(), size_t(LayerPasses(int(m_Splats.size()))));
    // Only references that resolve to nothing are replaced. The first texture starts with full
    // red, the weight of layer 0, and the others with zero, so a terrain without stored weights
    // shows its first layer everywhere.
    for (size_t i = 0; i < wanted; ++i)
        if (m_AlphaTextures[i].Resolve() == nullptr)
            m_AlphaTextures[i] =
                PPtr<Texture2D>(CreateAlphamapTexture(i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0), unsigned(i)));
    // Only marked here; RecalculateBasemapIfDirty does the costly blend later.
    m_BaseMapDirty = true;
}

// ---- Alphamap textures ----

void SplatDatabase::FillAlphamapTexture(Texture2D& texture, const ColorRGBAf& weights)
{
    ImageReference image;
    if (!texture.GetImageReference(&image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    const ColorRGBA32 packed = ColorRGBA32::FromColorRGBAf(weights);
    for (int y = 0; y < image.height; ++y)
    {
        // Rows are stepped by rowBytes, which need not equal width * 4.
        uint8_t* row = image.pixels + size_t(y) * size_t(image.rowBytes);
        for (int x = 0; x < image.width; ++x)
        {
            // The bytes follow ARGB32 order, alpha first, so the texture must already have that
            // format; both callers resize it to ARGB32 beforehand. Layer 0's weight, held in red,
            // is therefore the second byte.
            row[x * 4 + 0] = packed.a;
            row[x * 4 + 1] = packed.r;
            row[x * 4 + 2] = packed.g;
            row[x * 4 + 3] = packed.b;
        }
    }
    texture.Apply();
}

Texture2D* SplatDatabase::CreateAlphamapTexture(const ColorRGBAf& weights, unsigned number)
{
    Texture2D* texture = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The size and format have to be set before the fill, which writes straight into the pixels.
    texture->Resize(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
    texture->SetWrapMode(1);
    FillAlphamapTexture(*texture, weights);
    texture->SetName(FormatString("SplatAlpha %u", number).c_str());
    return texture;
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    // A negative index or one past the end gives null, as does a reference that does not resolve.
    return index >= 0 && size_t(index) < m_AlphaTextures.size() ? m_AlphaTextures[size_t(index)].Resolve() : nullptr;
}

void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes)
{
    const size_t wanted = size_t(LayerPasses(int(prototypes.size())));
    // Textures are added or removed only at the end, so weights already painted in the remaining
    // ones survive. Going from 4 to 5 layers adds one texture of zeros, and the new layer stays
    // invisible until it is painted; only a list that was empty gets a first texture with full
    // weight for layer 0.
    while (m_AlphaTextures.size() < wanted)
        m_AlphaTextures.push_back(PPtr<Texture2D>(CreateAlphamapTexture(
            m_AlphaTextures.empty() ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0), unsigned(m_AlphaTextures.size()))));
    while (m_AlphaTextures.size() > wanted)
    {
        // The object is destroyed before its reference is dropped, since nothing here could reach
        // it afterwards.
        if (Texture2D* surplus = m_AlphaTextures.back().Resolve())
            DestroyObject(surplus);
        m_AlphaTextures.pop_back();
    }
    // The list is replaced only once the textures fit it, and the base map, which reads both,
    // comes last.
    m_Splats = prototypes;
    RecalculateBasemap(true);
}

void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = std::clamp(resolution, kMinResolution, kMaxResolution);
    // Painted weights are not resampled: each texture is resized and refilled, which gives layer 0
    // the whole terrain again. Null references are passed over.
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = m_AlphaTextures[i].Resolve();
        if (texture == nullptr)
            continue;
        texture->Resize(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
        FillAlphamapTexture(*texture, i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
    }
    RecalculateBasemap(true);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
    m_BaseMapResolution = std::clamp(resolution, kMinResolution, kMaxResolution);
    // The recalculation sees that the base map's size differs from the setting and resizes it
    // before blending.
    RecalculateBasemap(true);
}

void SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* out) const
{
    const int layers = GetLayerCount();
    // One scratch buffer serves every texture. The caller's array must hold width * height *
    // layers floats, with the weights of one texel side by side.
    std::vector<ColorRGBAf> texels(size_t(width) * size_t(height));
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = m_AlphaTextures[i].Resolve();
        if (texture == nullptr || !texture->GetPixels(x, y, width, height, 0, texels.data(), 0))
        {
            if (texture == nullptr)
                ErrorStringObject(FormatString("splatdatabase alphamap %d is null", int(i)), OwnerInstanceID());
            // The buffer still holds the previous texture's texels, so a texture that is missing
            // or cannot be read must be cleared to give zero weights.
            std::fill(texels.begin(), texels.end(), ColorRGBAf(0, 0, 0, 0));
        }
        // The last texture may be partly used: with 5 layers the first gives 4 channels and the
        // second 1. Layer i * 4 + k is channel k of texture i, an order SetAlphamaps and
        // GatherAlphamaps share.
        const int channels = std::min(4, layers - int(i) * 4);
        for (size_t t = 0; t < texels.size(); ++t)
        {
            const float values[4] = {texels[t].r, texels[t].g, texels[t].b, texels[t].a};
            for (int k = 0; k < channels; ++k)
                out[t * size_t(layers) + i * 4 + size_t(k)] = values[k];
        }
    }
}

void SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* in)
{
    const int layers = GetLayerCount();
    std::vector<ColorRGBAf> texels(size_t(width) * size_t(height));
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        const int channels = std::min(4, layers - int(i) * 4);
        for (size_t t = 0; t < texels.size(); ++t)
        {
            // Channels without a layer are written as zero. The weights go in as given; nothing
            // here makes them sum to one.
            float values[4] = {0, 0, 0, 0};
            for (int k = 0; k < channels; ++k)
                values[k] = in[t * size_t(layers) + i * 4 + size_t(k)];
            texels[t] = ColorRGBAf(values[0], values[1], values[2], values[3]);
        }
        Texture2D* texture = m_AlphaTextures[i].Resolve();
        if (texture == nullptr)
        {
            ErrorStringObject(FormatString("splatdatabase alphamap %d is null", int(i)), OwnerInstanceID());
            // A missing texture loses its layers' weights, but the remaining textures are still
            // written.
            continue;
        }
        texture->SetPixels(x, y, width, height, int(texels.size()), texels.data(), 0, 0);
        texture->Apply();
    }
    // Unlike the setters above, this does not blend at once, so a run of edits costs one rebuild
    // when RecalculateBasemapIfDirty is next called.
    m_BaseMapDirty = true;
}

// ---- Base map ----

void SplatDatabase::GatherAlphamaps(std::vector<uint8_t>& out)
{
    const int layers = GetLayerCount();
    // This first pass settles the resolution before anything is read. Texture 0 decides: if its
    // width differs from the setting, the setting is changed to match it. A later texture that
    // differs is only logged here, and the second pass leaves it out.
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = ResolveTexture(m_AlphaTextures[i]);
        if (texture == nullptr)
        {
            ErrorStringObject(FormatString("splatdatabase alphamap %d is null", int(i)), OwnerInstanceID());
            continue;
        }
        if (texture->GetDataWidth() == m_AlphamapResolution)
            continue;
        if (i == 0)
        {
            WarningStringObject(FormatString("splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: "
                                             "please resave the terrain asset.",
                                             int(i)),
                                OwnerInstanceID());
            m_AlphamapResolution = texture->GetDataWidth();
        }
        else
        {
            ErrorStringObject(
                FormatString("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", int(i)),
                OwnerInstanceID());
        }
    }
    // Taken after the first pass, which may have changed it.
    const int resolution = m_AlphamapResolution;
    const size_t texels = size_t(resolution) * size_t(resolution);
    // Everything starts at zero, so a texture skipped below gives its layers no weight. With no
    // layers the result is empty.
    out.assign(size_t(layers) * texels, 0);
    std::vector<ColorRGBA32> colors(texels);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = ResolveTexture(m_AlphaTextures[i]);
        // Both dimensions must match, because colors has room for exactly resolution * resolution
        // texels.
        if (texture == nullptr || texture->GetDataWidth() != resolution || texture->GetDataHeight() != resolution ||
            !texture->GetPixels32(0, colors.data()))
        {
            ErrorStringObject(FormatString("splatdatabase alphamap %d is invalid", int(i)), OwnerInstanceID());
            continue;
        }
        const int channels = std::min(4, layers - int(i) * 4);
        for (size_t t = 0; t < texels; ++t)
        {
            const uint8_t bytes[4] = {colors[t].r, colors[t].g, colors[t].b, colors[t].a};
            for (int k = 0; k < channels; ++k)
                out[t * size_t(layers) + i * 4 + size_t(k)] = bytes[k];
        }
    }
}

namespace
{
// One layer's texture walked in 16.16 fixed point across the base map.
struct LayerSampler
{
    // The defaults suit a layer without a texture: given a single texel, zero masks and zero steps
    // keep every lookup on index 0.
    std::vector<ColorRGBA32> texels;
    // Width and height times 65536, less one. For a power-of-two size the AND wraps the position
    // round the tile, negative ones included: 32 texels give 0x1FFFFF, and position 32.0 becomes
    // 0. For other sizes the AND still keeps the result within the mask, and so the texel index
    // below the size.
    int xMask = 0, yMask = 0;
    int xStep = 0, yStep = 0;
    // xStart stays fixed, as each row begins from it again, while y moves on from row to row.
    int xStart = 0, y = 0;
    int stride = 1;
    // The running state of the current row: the column position and the index of the row's first
    // texel.
    int x = 0, rowOffset = 0;
};
}

void SplatDatabase::RecalculateBasemap(bool upload)
{
    const int size = m_BaseMapResolution;
    if (m_BaseMap == nullptr)
    {
        m_BaseMap = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        m_BaseMap->Reset();
        m_BaseMap->SetHideFlags(kHideAndDontSave);
        m_BaseMap->InitTexture(size, size, kTexFormatRGBA32, 5, 1);
        // A new texture has no wrap mode yet; UploadBasemap sets it on the main thread.
        m_BaseMapWrapSet = false;
    }
    else if (m_BaseMap->GetDataWidth() != size || m_BaseMap->GetDataHeight() != size ||
             m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 || !m_BaseMap->HasMipMap())
    {
        m_BaseMap->Resize(size, size, kTexFormatRGBA32, true);
    }
    // Without an owner a unit size keeps the divisions below usable.
    const Vector3f terrain = m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(1.0f, 1.0f, 1.0f);
    const int layers = GetLayerCount();
    std::vector<LayerSampler> samplers(static_cast<size_t>(layers));
    int colorSpace = 0;
    for (int j = 0; j < layers; ++j)
    {
        const SplatPrototype& splat = m_Splats[size_t(j)];
        LayerSampler& sampler = samplers[size_t(j)];
        Texture2D* texture = ResolveTexture(splat.texture);
        if (texture == nullptr)
        {
            ErrorStringObject(FormatString("Terrain splat %d is null.", j), OwnerInstanceID());
            // One white texel stands in for a missing texture, so the layer still adds its weight,
            // as white.
            sampler.texels.assign(1, ColorRGBA32(255, 255, 255, 255));
            continue;
        }
        // A colour space bit set on one layer's texture is set on the base map too.
        colorSpace |= texture->GetStoredColorSpace();
        const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
        // How many times the tile repeats over the terrain: 500 units with a tile of 10 give 50.
        const float across = terrain.x / splat.tileSize.x, along = terrain.z / splat.tileSize.y;
        // Base-map texels covered by one repeat, at least 1 so that the division below is defined.
        // With a 1024 base map and 50 repeats, 20.48 becomes 20.
        const int coverX = std::max(1, SaturatedInt(float(size) / across));
        const int coverY = std::max(1, SaturatedInt(float(size) / along));
        // Layer texels per base-map texel, by area. Two saturated covers multiply to 2^60, hence
        // 64 bits. A 512 x 512 texture over 20 x 20 texels gives 262144 / 400 = 655.
        const int64_t ratio = int64_t(width) * int64_t(height) / (int64_t(coverX) * int64_t(coverY));
        // Each level quarters the area, so half the base-2 logarithm is the level: 655 gives 4.68,
        // cut to level 4, which is 32 x 32. A ratio of 0 means the layer is magnified and takes
        // level 0, which also avoids the logarithm of zero.
        int mip = ratio >= 1 ? int(0.5f * std::log2(float(ratio))) : 0;
        mip = std::clamp(mip, 0, std::max(0, texture->CountDataMipmaps() - 1));
        const int smallest = GetMinimumDecompressedSize(texture->GetTextureFormat());
        // The smallest levels are held at the format's minimum decompressed size, so that the
        // buffer has room for what GetPixels32 writes.
        const int w = std::max(width >> mip, smallest), h = std::max(height >> mip, smallest);
        sampler.texels.assign(size_t(w) * size_t(h), ColorRGBA32(0, 0, 0, 0));
        if (!texture->GetPixels32(mip, sampler.texels.data()))
        {
            std::fill(sampler.texels.begin(), sampler.texels.end(), ColorRGBA32(0, 0, 0, 0));
            ErrorStringObject("Failed to get pixels of splat texture", OwnerInstanceID());
        }
        sampler.xMask = w * 65536 - 1;
        sampler.yMask = h * 65536 - 1;
        // Layer texels moved per base-map texel, in 16.16: 50 * 32 / 1024 = 1.5625, stored as
        // 102400.
        sampler.xStep = SaturatedInt(across * float(w) / float(size) * 65536.0f);
        sampler.yStep = SaturatedInt(along * float(h) / float(size) * 65536.0f);
        // The terrain size cancels out, leaving the offset as a share of one tile: 5 units of a
        // tile of 10 on a 32-texel level start at texel 16, stored as 1048576.
        sampler.xStart = SaturatedInt(float(w) * (across * (splat.tileOffset.x / terrain.x)) * 65536.0f);
        // Half a step more samples at the middle of the base-map texel. The column position gets
        // the same half step at the start of each row.
        sampler.y =
            sampler.yMask & (SaturatedInt(float(h) * (along * (splat.tileOffset.y / terrain.z)) * 65536.0f) + sampler.yStep / 2);
        sampler.stride = w;
    }
    m_BaseMap->SetStoredColorSpaceNoApply(colorSpace);

    std::vector<uint8_t> weights;
    GatherAlphamaps(weights);
    // Must be read after GatherAlphamaps, which may take over the resolution of the first texture.
    const int resolution = m_AlphamapResolution;
    ImageReference image;
    if (m_BaseMap->GetImageReference(&image, 0, 0))
    {
        // Alphamap texels per base-map texel, without filtering: 512 over 1024 gives 32768, so
        // each weight serves two texels. The division rounds down, so the last column and row stay
        // inside the map.
        const int alphaStep = (resolution * 65536) / size;
        int alphaY = 0;
        for (int r = 0; r < size; ++r)
        {
            uint8_t* row = image.pixels + size_t(r) * size_t(image.rowBytes);
            if (layers == 0)
            {
                // A terrain without layers gets a white base map, and there are no samplers to
                // advance.
                std::fill(row, row + size_t(size) * 4, uint8_t(255));
                continue;
            }
            for (LayerSampler& sampler : samplers)
            {
                sampler.x = sampler.xMask & (sampler.xStart + sampler.xStep / 2);
                sampler.rowOffset = sampler.stride * (sampler.y >> 16);
            }
            const size_t alphaRow = size_t(resolution) * size_t(alphaY >> 16);
            int alphaX = 0;
            for (int c = 0; c < size; ++c)
            {
                // Each channel's sum stops at 255 rather than carrying into the next.
                int red = 0, green = 0, blue = 0;
                // The weights of one texel lie together, so layer j is simply j further on.
                const size_t texel = (alphaRow + size_t(alphaX >> 16)) * size_t(layers);
                for (int j = 0; j < layers; ++j)
                {
                    LayerSampler& sampler = samplers[size_t(j)];
                    const int weight = weights.empty() ? 0 : weights[texel + size_t(j)];
                    const ColorRGBA32 color = sampler.texels[size_t(sampler.rowOffset + (sampler.x >> 16))];
                    sampler.x = (sampler.x + sampler.xStep) & sampler.xMask;
                    // The shift divides by 256, not 255: full weight on a full channel gives 65025
                    // >> 8 = 254. Two such layers add up to 508, which the minimum below holds at
                    // 255.
                    red += (weight * color.r) >> 8;
                    green += (weight * color.g) >> 8;
                    blue += (weight * color.b) >> 8;
                }
                row[c * 4 + 0] = uint8_t(std::min(red, 255));
                row[c * 4 + 1] = uint8_t(std::min(green, 255));
                row[c * 4 + 2] = uint8_t(std::min(blue, 255));
                row[c * 4 + 3] = 0;
                alphaX += alphaStep;
            }
            // Rows advance once per base-map row and wrap like the columns.
            for (LayerSampler& sampler : samplers)
                sampler.y = (sampler.y + sampler.yStep) & sampler.yMask;
            alphaY += alphaStep;
        }
    }
    // The loop wrote only the top level, so the smaller ones have to be made again from it.
    m_BaseMap->RebuildMipMap();
    // Passing false leaves the device alone, for work off the main thread. The dirty flag is
    // cleared either way, so such a caller has to call UploadBasemap itself;
    // RecalculateBasemapIfDirty will not do it.
    if (upload)
        UploadBasemap();
    m_BaseMapDirty = false;
}

void SplatDatabase::UploadBasemap()
{
    // Passing true here would call back into this method and upload twice.
    if (m_BaseMap == nullptr)
        RecalculateBasemap(false);
    // The sampler settings reach the device: on the main thread only.
    if (!m_BaseMapWrapSet)
    {
        m_BaseMap->SetWrapMode(1);
        m_BaseMapWrapSet = true;
    }
    m_BaseMap->AwakeFromLoad(kDefaultAwakeFromLoad);
}

bool SplatDatabase::RecalculateBasemapIfDirty()
{
    // The result tells the caller whether a blend took place. The flag is cleared by
    // RecalculateBasemap, so a second call without a change in between does nothing.
    if (!m_BaseMapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}
