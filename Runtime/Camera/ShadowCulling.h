// The per-camera record of where shadows are drawn: the shadow range, the
// camera's frustum and the culling sphere, filled when a camera is culled and
// read by light culling and the shadow code.
#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
struct SceneCullingParameters;

struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f clipToWorld;
    Matrix4x4f worldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f eyePos{0.0f, 0.0f, 0.0f};
    Vector3f viewDir{0.0f, 0.0f, 1.0f};
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float viewOffset = 0.0f;
    Plane cameraCullPlanes[6];
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter{0.0f, 0.0f, 0.0f};
    float shadowCullRadius = 1e15f;
    float shadowCullSquareRadius = 1e30f;
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float farPlaneScale = 0.0f;
    const SceneCullingParameters* sceneCullParameters = nullptr;
};

// Fills the record for the camera (range: the camera's far plane or the quality
// level's shadow distance, whichever is nearer).
void SetupShadowCullData(Camera& camera, const SceneCullingParameters& parameters, ShadowCullData& data);

// The bounds reach into the shadow range (and the culling sphere when there is one).
bool IsObjectInShadowRange(const ShadowCullData& data, const AABB& bounds);
