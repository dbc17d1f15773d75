// The lightmap settings' stored form, the appending of a loaded level's lightmaps
// and the cache of their texture IDs.
#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Keeps a level's lightmap list and, beside it, a flat array of the device texture IDs behind it.
// Loading, replacing and appending each end by rebuilding that array, since GetLightmapTextureID
// indexes it without a bounds check. Textures and probes are held as instance IDs and looked up
// when needed.
const char kTexture2DReferenceType[] = "PPtr<Texture2D>";
const char kLightProbesReferenceType[] = "PPtr<LightProbes>";

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    // Reading replaces the list with exactly the stored count; third textures stay empty.
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    // Pads after the one-byte bool so that whatever is stored next starts aligned.
    transfer.Align();
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int current = static_cast<int>(m_Lightmaps.size());
    const int added = static_cast<int>(lightmaps.size());
    int count = added;
    // With 250 lightmaps present and 10 given, 260 exceeds 254, so only the first 4 are appended.
    if (current + added > kMaxLightmaps)
    {
        // Loading and SetLightmaps do not apply the limit, so the list may already be longer than
        // it; the room left is then negative and becomes 0.
        count = kMaxLightmaps - current > 0 ? kMaxLightmaps - current : 0;
        ErrorString(
            FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i "
                         "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
                         added, kMaxLightmaps, count));
    }
    if (count > 0)
        m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + count);
    RebuildTextureIDCache();
}

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RebuildTextureIDCache();
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildTextureIDCache();
}

namespace
{
// The texture object behind a lightmap reference (every texture is one); 0 when
// it is missing or not a texture.
TextureID TextureIDOf(InstanceID id)
{
    Object* object = id != 0 ? DereferencePPtr(id) : nullptr;
    if (object == nullptr || !IsDerivedFromClassID(object->GetClassID(), kClassTexture))
        return 0;
    // The cast is checked, so a texture object without this interface gives 0 instead of a bad
    // pointer.
    const Tintscript::BindableTexture* texture = dynamic_cast<const Tintscript::BindableTexture*>(object);
    return texture != nullptr ? texture->GetTextureID() : 0;
}
}

void LightmapSettings::RebuildTextureIDCache()
{
    // Built aside and swapped in at the end, so the old cache stays whole while references are
    // being looked up. A missing texture still pushes a 0, which keeps the stride at three:
    // texture 2 of lightmap 1 is at 1 * 3 + 2 = 5.
    std::vector<TextureID> ids;
    ids.reserve(m_Lightmaps.size() * 3);
    for (const LightmapData& lightmap : m_Lightmaps)
    {
        ids.push_back(TextureIDOf(lightmap.m_Lightmap.instanceID));
        ids.push_back(TextureIDOf(lightmap.m_IndirectLightmap.instanceID));
        ids.push_back(TextureIDOf(lightmap.m_Third.instanceID));
    }
    m_TextureIDs.swap(ids);
}

Object* LightmapSettings::GetLightProbes() const
{
    Object* object = m_LightProbes.instanceID != 0 ? DereferencePPtr(m_LightProbes.instanceID) : nullptr;
    // The class must match exactly; an object of any other class counts as no probes.
    return object != nullptr && object->GetClassID() == kClassLightProbes ? object : nullptr;
}

void LightmapSettings::SetLightProbes(Object* probes)
{
    // Only the ID is kept, so the settings do not own the probes.
    m_LightProbes.instanceID = probes != nullptr ? probes->GetInstanceID() : 0;
}

const char* GetLightmapsModeName(int mode)
{
    static const char* const kNames[] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};
    return mode >= 0 && mode < 4 ? kNames[mode] : "";
}

LightmapSettings* GetLightmapSettingsPtr() { return static_cast<LightmapSettings*>(GetManagerFromContext(kLightmapSettings)); }

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
IMPLEMENT_ENGINE_CLASS(LightmapSettings)
