// The lightmap settings (class 157, level manager slot 20): the baked lightmaps of
// a level, their mode and the light-probe set, with the device texture IDs of the
// lightmaps cached for the render code.
#pragma once

#include <vector>
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Graphics/StoredReference.h"
#include "Runtime/ShaderProperties/TexEnv.h"

extern const char kTexture2DReferenceType[];
extern const char kLightProbesReferenceType[];
typedef StoredReference<kTexture2DReferenceType> Texture2DReference;
typedef StoredReference<kLightProbesReferenceType> LightProbesReference;

// Three textures; the third is never stored.
struct LightmapData
{
    Texture2DReference m_Lightmap;
    Texture2DReference m_IndirectLightmap;
    Texture2DReference m_Third;
};

template<>
struct SerializeTraits<LightmapData>
{
    static const char* GetTypeString() { return "LightmapData"; }
    static constexpr uint32_t kMinimumBinarySize = 16;
    template<class TransferFunction>
    static void Transfer(LightmapData& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Lightmap, "m_Lightmap");
        transfer.Transfer(data.m_IndirectLightmap, "m_IndirectLightmap");
    }
};

enum LightmapsMode
{
    kSingleLightmapsMode = 0,
    kDualLightmapsMode = 1,
    kDirectionalLightmapsMode = 2,
    kRNMMode = 3,
};

class LightmapSettings : public LevelGameManager
{
    DECLARE_ENGINE_CLASS(LightmapSettings, LevelGameManager)

public:
    // At most this many lightmaps: renderer indices 254 and 255 mean "none".
    static const int kMaxLightmaps = 254;

    LightmapSettings(MemLabelId label, ObjectCreationMode mode)
        : LevelGameManager(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    // Rebuilds the texture-ID cache.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the list with a copy and rebuilds the cache.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // Appends as many as the limit leaves room for, logging when that is fewer than given.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);
    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    bool UseDualLightmapsInForward() const { return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward; }

    // Three texture IDs per lightmap (0 for a missing texture), in list order.
    void RebuildTextureIDCache();
    const std::vector<TextureID>& GetTextureIDCache() const { return m_TextureIDs; }
    TextureID GetLightmapTextureID(int lightmap, int which) const { return m_TextureIDs[size_t(lightmap) * 3 + size_t(which)]; }

    // The light-probe set (class LightProbes), loaded on demand; null for none.
    Object* GetLightProbes() const;
    void SetLightProbes(Object* probes);

private:
    LightProbesReference m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    std::vector<TextureID> m_TextureIDs;
    int m_LightmapsMode = kDualLightmapsMode;
    int m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
};

// "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"; "" for other values.
const char* GetLightmapsModeName(int mode);
// The current level's settings, or null.
LightmapSettings* GetLightmapSettingsPtr();
