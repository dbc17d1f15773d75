// The camera's shadow range record and the receiver test.
#include "Runtime/Camera/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
float CalculateShadowSphereOffsetFraction(const Camera& camera)
{
    const float x = 1.0f - camera.GetFov() / 180.0f;
    return x < 0.0f ? 0.0f : x > 1.0f ? 0.4f : 0.4f * x;
}

// Stable fit keeps a sphere around the visible range; close fit has none.
bool CalculateShadowCullSphere(const Camera& camera, const Vector3f& viewDir, Vector3f& center, float& radius)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadowProjection == 0)
        return false;
    const float range = std::min(camera.GetFar(), quality->GetCurrentShadowDistance());
    const float offset = CalculateShadowSphereOffsetFraction(camera);
    center = camera.GetPosition() + viewDir * (range * offset);
    radius = (1.0f - offset) * range;
    return true;
}
}

void SetupShadowCullData(Camera& camera, const SceneCullingParameters& parameters, ShadowCullData& data)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const float shadowDistance = quality != nullptr ? quality->GetCurrentShadowDistance() : 0.0f;
    data.camera = &camera;
    data.shadowDistance = std::min(camera.GetFar(), shadowDistance);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    Vector3f view = -cameraToWorld.GetAxisZ();
    const float length = Magnitude(view);
    data.viewDir = length > 1e-5f ? view / length : Vector3f(0.0f, 0.0f, 1.0f);
    data.eyePos = camera.GetPosition();
    const Rectf pixels = camera.GetPixelRect();
    data.viewWidth = pixels.width;
    data.viewHeight = pixels.height;
    data.projectionNear = camera.GetProjectionNear();
    data.projectionFar = camera.GetProjectionFar();
    data.farPlaneScale = data.projectionFar > 0.0f ? data.shadowDistance / data.projectionFar : 0.0f;
    data.cameraWorldToClip = camera.GetWorldToClipMatrix();
    data.worldToClip = data.cameraWorldToClip;
    InvertMatrix4x4_Full(data.worldToClip, data.clipToWorld);
    data.viewOffset = camera.CalculateFrustumPlanes(data.cameraCullPlanes);
    std::copy(data.cameraCullPlanes, data.cameraCullPlanes + 6, data.shadowCullPlanes);
    data.shadowCullPlanes[5].m_Distance += data.shadowDistance - camera.GetFar();
    data.shadowCullCenter = Vector3f(0.0f, 0.0f, 0.0f);
    data.shadowCullRadius = 1e15f;
    data.useSphereCulling = CalculateShadowCullSphere(camera, data.viewDir, data.shadowCullCenter, data.shadowCullRadius);
    data.shadowCullSquareRadius = data.shadowCullRadius * data.shadowCullRadius;
    data.sceneCullParameters = &parameters;
}

bool IsObjectInShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    if (!data.useSphereCulling)
        return IntersectAABBPlaneMask(bounds, &data.shadowCullPlanes[5], 1u);
    if (SqrMagnitude(bounds.m_Center - data.shadowCullCenter) < data.shadowCullSquareRadius)
        return true;
    return IntersectAABBSphere(bounds, data.shadowCullCenter, data.shadowCullRadius);
}
