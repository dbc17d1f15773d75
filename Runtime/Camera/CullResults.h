// What culling one camera leaves for its render: the culling parameters, the
// visible node indices per node list, the visible-node records the render loops
// walk, and the replacement shader the render uses.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/OcclusionCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3.h"

class Shader;
class Camera;

enum LayerCullMode : int
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

struct CullingParameters
{
    static constexpr int kMaxPlanes = 10;
    Vector3f position;
    float fieldOfView = 0.0f;
    float orthographicSize = 0.0f;
    float pixelHeight = 0.0f;
    Plane planes[kMaxPlanes];
    int planeCount = 0;
    uint32_t cullingMask = 0;
    float layerFarDistances[32] = {};
    int layerCull = kLayerCullNone;
    // The camera's far plane normal: planar layer distances are measured along it.
    Vector3f farPlaneNormal;
    bool orthographic = false;
    Matrix4x4f worldToClipMatrix;
    Vector3f lodPosition;
};

// The node lists culling walks, in this order.
enum CullingList : int
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediate = 2,
    kCameraIntermediate = 3,
    kTreeRenderers = 4,
    kCullingListCount = 5,
};

struct SceneCullingParameters
{
    CullingParameters culling;
    // The first node of each list in the scene's node array and its length.
    int listStart[kCullingListCount] = {};
    int listCount[kCullingListCount] = {};
    std::vector<uint32_t> lodMasks;
    std::vector<float> lodFades;
    bool useOcclusionCulling = false;
    int renderPath = 1;
    bool renderersNeedForward = true;
    bool cullShadowCasters = false;
    // Shadow-caster culls of a directional light: the direction towards the light.
    Vector3f lightDirection{0.0f, 0.0f, 0.0f};
};

// One visible renderer: its transform information as culling left it.
struct VisibleNode : TransformInfo
{
    BaseRenderer* renderer = nullptr;
    uint32_t word = 0;
    // The scene node's layer, so that the loops need not ask the renderer's game object.
    int layer = 0;
};

struct CullResults
{
    std::vector<int> visible[kCullingListCount];
    std::vector<VisibleNode> nodes;
    SceneCullingParameters sceneCullParameters;
    // The camera's active lights; node i's lights are
    // lightIndices[lightOffsets[i] .. lightOffsets[i + 1]).
    ActiveLightList activeLights;
    std::vector<int> lightIndices;
    std::vector<uint32_t> lightOffsets;
    ShadowCullData shadowCullData;
    // The occlusion query's buffers and what it saw, with occlusion culling in use.
    OcclusionCullBuffers occlusion;
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
    bool isValid = false;

    // Fresh results for the next cull that keep the memory of the large arrays.
    void Reset()
    {
        std::vector<VisibleNode> keptNodes;
        keptNodes.swap(nodes);
        std::vector<int> keptVisible[kCullingListCount];
        for (int i = 0; i < kCullingListCount; ++i)
            keptVisible[i].swap(visible[i]);
        std::vector<int> keptLightIndices;
        keptLightIndices.swap(lightIndices);
        std::vector<uint32_t> keptLightOffsets;
        keptLightOffsets.swap(lightOffsets);
        *this = CullResults();
        nodes.swap(keptNodes);
        nodes.clear();
        for (int i = 0; i < kCullingListCount; ++i)
        {
            visible[i].swap(keptVisible[i]);
            visible[i].clear();
        }
        lightIndices.swap(keptLightIndices);
        lightIndices.clear();
        lightOffsets.swap(keptLightOffsets);
        lightOffsets.clear();
    }
};
