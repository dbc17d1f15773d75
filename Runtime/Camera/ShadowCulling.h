// The per-camera record of where shadows are drawn: the shadow range, the
// camera's frustum and the culling sphere, filled when a camera is culled and
// read by light culling and the shadow code.
#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include <cstdint>
#include <vector>

class BaseRenderer;
class Camera;
class Light;
class Material;
class Shader;
struct CullResults;
struct SceneCullingParameters;

// The node lists culling walks (see CullResults.h).
constexpr int kShadowCullingListCount = 5;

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
    // The camera's results while its occlusion query's visibility can be used, else null.
    const CullResults* cullResults = nullptr;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    bool excludeLightmappedShadowCasters = false;
    // The camera's replacement shader for this render, if any.
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;

    // Filled for one shadow map by the render loop's copy.
    int shadowCascadeCount = 1;
    float shadowCascadeDistances[5] = {};
    float shadowCascadeFractions[5] = {};
    Vector4f shadowCascadeSpheres[4];
    int resolutionShift = 0;
};

// One drawable of a shadow caster: the sub-mesh of a material slot and the
// shader whose caster pass draws it.
struct ShadowCasterPart
{
    int subMeshIndex = 0;
    Shader* shader = nullptr;
    int subShaderIndex = 0;
    Material* material = nullptr;
};

// A scene node that casts into the map being drawn; bit i of the mask draws it
// into cascade i (for point lights: into the current cube face).
struct ShadowCaster
{
    BaseRenderer* renderer = nullptr;
    AABB bounds;
    uint32_t partsStart = 0;
    uint32_t partsEnd = 0;
    uint32_t cascadeMask = 1;
};

// Working record of one cascade of a directional light's map.
struct ShadowCascadeInfo
{
    bool valid = false;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f shadowMatrix;
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = -1e9f;
    float splitNear = 0.0f, splitFar = 0.0f;
    float projectionNear = 0.0f, projectionFar = 0.0f;
};

// Fills the record for the camera (range: the camera's far plane or the quality
// level's shadow distance, whichever is nearer) and its replacement settings.
void SetupShadowCullData(Camera& camera, const SceneCullingParameters& parameters, Shader* replacementShader,
                         int replacementTagID, bool replacementTagSet, ShadowCullData& data);

// The bounds reach into the shadow range (and the culling sphere when there is one).
bool IsObjectInShadowRange(const ShadowCullData& data, const AABB& bounds);

// 0 under close fit, else 0.4 x (1 - fov / 180) kept in 0..0.4.
float CalculateShadowSphereOffsetFraction(const Camera& camera);
// The stable-fit sphere around the visible shadow range; false under close fit.
bool CalculateShadowCullSphere(const Camera& camera, Vector3f& center, float& radius);

// The planes (at most 10) bounding where casters of the light can throw shadows
// into the frustum slice; returns their count. lightVector: the direction of a
// directional light, else the light's position.
int CalculateShadowCullPlanes(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearFraction,
                              float farFraction, int lightType, const Vector3f& lightVector, Plane out[10], const bool skip[6]);
int CalculateLightShadowCullPlanes(const ShadowCullData& data, const Light& light, Plane out[10]);

// Per node list, the indices of the nodes that may cast the light's shadows into
// view; a directional light goes through the camera's occlusion query when it
// has one, and by the frustum when that query fails.
void CullShadowCasters(const Light& light, const ShadowCullData& data, std::vector<int> visible[kShadowCullingListCount]);
// The casters' drawable parts (with the camera's replacement shader when it has
// one); directional lights also grow the caster bounds by the casters inside the
// camera's frustum.
void CollectShadowCasters(const Light& light, const ShadowCullData& data, const std::vector<int> visible[kShadowCullingListCount],
                          MinMaxAABB& casterBounds, std::vector<ShadowCaster>& casters, std::vector<ShadowCasterPart>& parts);
// Each caster's mask: one bit per cascade it can throw a shadow into.
void CullShadowCastersForCascades(std::vector<ShadowCaster>& casters, const ShadowCascadeInfo cascades[4], int cascadeCount,
                                  const Matrix4x4f& worldToLight, const Vector3f& lightDirection, const ShadowCullData& data);
