// The terrain's surface layers (splats): a tiling texture each, weighted over
// the terrain by alphamap textures holding four layers apiece (channels red,
// green, blue, alpha), and the base map that blends them into one texture for
// distant patches.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class TerrainData;
class Texture2D;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);

    static const char* GetTypeString() { return "SplatPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class SplatDatabase
{
public:
    // Alphamap and base-map resolutions set through the API stay in 16..2048.
    static constexpr int kMinResolution = 16;
    static constexpr int kMaxResolution = 2048;
    // The layers the materials draw (32 passes of four), and the most a loaded
    // asset keeps: each four make an alphamap texture.
    static constexpr int kMaxLayers = 128;

    explicit SplatDatabase(TerrainData* owner);
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    static const char* GetTypeString() { return "SplatDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Creates the alphamap textures that do not resolve (unless mode has the
    // threaded-load bit) and marks the base map dirty.
    void AwakeFromLoad(int mode);
    // Whether the alphamap list holds one texture per four layers, the layers
    // number at most kMaxLayers and the resolutions lie in range; false
    // leaves everything as it is.
    bool HasConsistentSizes() const;
    // The list lengthened or shortened to one entry per four layers, the
    // resolutions clamped into range.
    void MakeSizesConsistent();

    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    void SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes);
    int GetLayerCount() const { return int(m_Splats.size()); }

    // Float weights of a rectangle of alphamap texels: element (row x width +
    // column) x layers + layer.
    void GetAlphamaps(int x, int y, int width, int height, float* out) const;
    void SetAlphamaps(int x, int y, int width, int height, const float* in);

    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetAlphamapResolution(int resolution);
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetBaseMapResolution(int resolution);
    int GetAlphaTextureCount() const { return int(m_AlphaTextures.size()); }
    Texture2D* GetAlphaTexture(int index) const;
    Texture2D* GetBasemap() const { return m_BaseMap; }

    // Recomputes and uploads the base map when it is dirty; whether it did.
    bool RecalculateBasemapIfDirty();
    void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    bool IsBasemapDirty() const { return m_BaseMapDirty; }
    // The blend of every layer's texture by its weights, mip maps included;
    // uploaded when asked (off the main thread it is not).
    void RecalculateBasemap(bool upload);
    // Sends the base map to the device (computing it first when there is none).
    void UploadBasemap();

    // The alphamap bytes of every layer, texel by texel: element texel x layers + layer.
    void GatherAlphamaps(std::vector<uint8_t>& out);

private:
    // Named "SplatAlpha <number>".
    Texture2D* CreateAlphamapTexture(const ColorRGBAf& weights, unsigned number);
    void FillAlphamapTexture(Texture2D& texture, const ColorRGBAf& weights);
    int OwnerInstanceID() const;

    TerrainData* m_Owner;
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    Texture2D* m_BaseMap = nullptr;
    bool m_BaseMapWrapSet = false;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    bool m_BaseMapDirty = true;
};
