// The lightmap settings (class 157, level manager slot 20): the baked lightmaps of
// a level, their mode and the light-probe set. Textures are kept as stored IDs
// until the texture classes exist.
#pragma once

#include <vector>
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Graphics/StoredReference.h"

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

    LightmapSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

    DECLARE_OBJECT_SERIALIZE()

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const std::vector<LightmapData>& lightmaps) { m_Lightmaps = lightmaps; }
    // Appends as many as the limit leaves room for, logging when that is fewer than given.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);
    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }

private:
    LightProbesReference m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode = kDualLightmapsMode;
    int m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
};

// "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"; "" for other values.
const char* GetLightmapsModeName(int mode);
// The current level's settings, or null.
LightmapSettings* GetLightmapSettingsPtr();
