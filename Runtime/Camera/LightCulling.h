// Light culling: once per camera, the registry's lights that can affect the
// view become the camera's active light list, sorted into sections (main
// directional light, other directional lights, on-screen spot and point
// lights, off-screen spot and point lights); per visible object, the active
// lights that touch it.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"

class Camera;
class Light;
struct OcclusionCullBuffers;
struct SceneCullingParameters;
struct ShadowCullData;

struct ActiveLight
{
    Light* light = nullptr;
    bool insideShadowRange = false;
    bool isVisibleInPrepass = false;
    int lightmappedMode = 0;
    uint32_t cullingMask = 0;
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB boundingBox;
    Rectf screenRect;
    bool hasCookie = false;
    int lightRenderMode = 0;
    int lightType = 0;
    bool isOffscreenVertexLight = false;
    float visibilityFade = 1.0f;
};

struct ActiveLightList
{
    enum Section
    {
        kDirectional = 0,
        kOnScreenSpot,
        kOnScreenPoint,
        kOffScreenSpot,
        kOffScreenPoint,
        kSectionCount
    };

    std::vector<ActiveLight> lights;
    bool hasMainLight = false;
    int counts[kSectionCount] = {};

    void Clear()
    {
        lights.clear();
        hasMainLight = false;
        for (int& count : counts)
            count = 0;
    }
    // The main directional light, or null.
    const ActiveLight* GetMainLight() const { return hasMainLight ? &lights[0] : nullptr; }
};

// What light culling needs of the camera being culled.
struct LightCullContext
{
    Camera* camera = nullptr;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f viewDirection{0.0f, 0.0f, 1.0f};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Matrix4x4f worldToClip;
    // With occlusion culling in use: what the camera's occlusion query saw.
    const OcclusionCullBuffers* occlusion = nullptr;
};

void CullLights(const SceneCullingParameters& parameters, const LightCullContext& camera, const ShadowCullData& shadows,
                ActiveLightList& output);

// Appends, in list order, the indices of the active lights that touch the object.
void FindLightsForObject(const ActiveLightList& lights, const AABB& worldBounds, const AABB& localBounds,
                         const Matrix4x4f& localToWorld, uint32_t layerMask, bool usesBakedLighting, bool dualLightmaps,
                         std::vector<int>& output);

// The normalized viewport rectangle the light's volume covers; false when it cannot be computed.
bool CalculateLightScreenRect(const Light& light, const LightCullContext& camera, Rectf& rect);
