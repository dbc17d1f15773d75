// The forward loop's shadow bookkeeping, maps and receiver set-up.
#include "Runtime/Camera/ForwardShadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ForwardLights.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
// A null light counts as casting nothing, so AddObject can ask this about an object that has no
// main light.
bool CastsShadows(const ActiveLight* light) { return light != nullptr && light->light->GetShadows() != kShadowNone; }

void Grow(MinMaxAABB& bounds, const AABB& box)
{
    // Adding the lowest and the highest corner is enough to take in the whole box.
    bounds.Encapsulate(box.m_Center - box.m_Extent);
    bounds.Encapsulate(box.m_Center + box.m_Extent);
}

// A flat receiver keeps some thickness this way: a floor with y from 0 to 0 becomes -0.01 to 0.01.
MinMaxAABB Enlarged(const MinMaxAABB& bounds)
{
    const Vector3f margin(0.01f, 0.01f, 0.01f);
    return MinMaxAABB(bounds.m_Min - margin, bounds.m_Max + margin);
}
}

// The calls have an order: AddObject gathers receivers, RenderShadowMaps turns them into maps, the
// two Setup methods read those maps before passes, and Release ends their use. When m_Enabled is
// false, AddObject records nothing and the later steps find no work.
ForwardShadows::ForwardShadows(Camera& camera, const CullResults& cullResults, bool opaque)
    : m_Camera(camera)
    , m_CullResults(cullResults)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    m_Enabled = opaque && CheckPlatformSupportsShadows() && quality != nullptr && quality->GetCurrent().shadows != 0 &&
                quality->GetCurrentShadowDistance() > 0.0f;
    m_SoftAllowed = GetSoftShadowsEnabled();
}

ForwardShadows::~ForwardShadows() { Release(); }

// The pointer leads into m_Lights, so a later push_back may leave it dangling. The main light is
// kept apart in m_Main and is not searched here.
ForwardShadows::Entry* ForwardShadows::Find(const ActiveLight* light)
{
    for (Entry& entry : m_Lights)
        if (entry.light == light)
            return &entry;
    return nullptr;
}

void ForwardShadows::AddObject(const VisibleNode& node, const ForwardLightsBlock& block, bool additiveShadows)
{
    if (!m_Enabled || !IsObjectInShadowRange(m_CullResults.shadowCullData, node.worldAABB) || !node.renderer->GetReceiveShadows())
        return;
    if (CastsShadows(block.mainLight))
    {
        // The first shadow-casting main light met serves the whole list. An object with a
        // different main light adds nothing to the bounds, and SetupMainLight later returns false
        // for it.
        if (m_Main.light == nullptr)
            m_Main.light = block.mainLight;
        if (m_Main.light == block.mainLight)
            Grow(m_Main.receivers, node.worldAABB);
    }
    if (!additiveShadows)
        return;
    const Matrix4x4f& view = m_Camera.GetWorldToCameraMatrix();
    const float shadowDistance = m_CullResults.shadowCullData.shadowDistance;
    for (int i = 0; i < block.addLightCount; ++i)
    {
        const ActiveLight* light = block.GetLights()[i];
        if (!CastsShadows(light))
            continue;
        if (Entry* entry = Find(light))
        {
            Grow(entry->receivers, node.worldAABB);
            continue;
        }
        if (light->lightType != kLightTypeDirectional)
        {
            // The camera looks down negative z, so -viewZ is the light's depth. With a shadow
            // distance of 50, a light at depth 70 with range 15 starts at 55 and is skipped; with
            // range 25 it starts at 45 and is kept.
            const float viewZ = view.MultiplyPoint3(light->light->GetWorldPosition()).z;
            if (shadowDistance < -viewZ - light->light->GetRange())
                continue;
        }
        Entry entry;
        entry.light = light;
        Grow(entry.receivers, node.worldAABB);
        m_Lights.push_back(entry);
    }
}

void ForwardShadows::RenderShadowMaps()
{
    if (m_Main.light == nullptr && m_Lights.empty())
        return;
    const auto render = [this](Entry& entry) {
        const Light& light = *entry.light->light;
        SetShadowsKeywords(light.GetType(), light.GetShadows(), false, m_SoftAllowed);
        // Every light works on its own copy of the cull data. SetupMainLight reads the cascade
        // distances and spheres from the main light's copy, so the copy has to outlast the
        // rendering.
        entry.data = m_CullResults.shadowCullData;
        entry.map = ::RenderShadowMaps(entry.data, *entry.light, Enlarged(entry.receivers), entry.matrices);
        SetNoShadowsKeywords();
    };
    if (m_Main.light != nullptr)
        render(m_Main);
    for (Entry& entry : m_Lights)
        render(entry);
    m_Camera.SetupRender(kRenderFlagSetRenderTarget);
    SetNoShadowsKeywords();
}

bool ForwardShadows::ReceivesShadows(const VisibleNode& node) const
{
    return m_Enabled && (m_Main.light != nullptr || !m_Lights.empty()) && node.renderer->GetReceiveShadows() &&
           IsObjectInShadowRange(m_CullResults.shadowCullData, node.worldAABB);
}

bool ForwardShadows::SetupMainLight(const ForwardLightsBlock& block, const VisibleNode& node)
{
    // The map is null before RenderShadowMaps, after Release, or when no map came back.
    if (m_Main.map == nullptr || block.mainLight != m_Main.light || !ReceivesShadows(node))
        return false;
    const Light& light = *m_Main.light->light;
    SetLightShadowProps(m_Camera, light, m_Main.map, m_Main.matrices[0], false);
    SetCascadedShadowShaderParams(m_Main.matrices, m_Main.data.shadowCascadeDistances, m_Main.data.shadowCascadeSpheres);
    SetShadowsKeywords(light.GetType(), light.GetShadows(), true, m_SoftAllowed);
    return true;
}

bool ForwardShadows::SetupAddLight(const ActiveLight& active, const VisibleNode& node)
{
    if (!CastsShadows(&active) || !ReceivesShadows(node))
        return false;
    // A light can lack an entry because its reach begins past the shadow distance, or because its
    // objects were added without additive shadows.
    Entry* entry = Find(&active);
    if (entry == nullptr || entry->map == nullptr)
        return false;
    const Light& light = *active.light;
    SetLightShadowProps(m_Camera, light, entry->map, entry->matrices[0], false);
    SetShadowsKeywords(light.GetType(), light.GetShadows(), light.GetType() == kLightTypeDirectional, m_SoftAllowed);
    return true;
}

void ForwardShadows::Release()
{
    // The pool may destroy a map once it is back: the global sheet must not go on
    // naming it for later draws.
    if (m_Main.map != nullptr || !m_Lights.empty())
        UnbindShadowMapTexture();
    RenderBufferManager& pool = GetRenderBufferManager();
    if (m_Main.map != nullptr)
        pool.ReleaseTempBuffer(m_Main.map);
    // Clearing the pointer makes a second Release, such as the destructor's, give nothing back
    // twice. The entries themselves stay, and the Setup methods return false for them.
    m_Main.map = nullptr;
    for (Entry& entry : m_Lights)
    {
        if (entry.map != nullptr)
            pool.ReleaseTempBuffer(entry.map);
        entry.map = nullptr;
    }
}
