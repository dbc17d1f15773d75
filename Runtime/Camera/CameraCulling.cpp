// Culling one camera: the culling parameters from the camera, the walk over the
// renderer scene's node lists (with the terrains' patches and trees) with the
// frustum, layer and LOD tests, and the visibility and "OnWillRenderObject"
// callbacks.
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneNodeCulling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Shaders/ShaderTags.h"

// The regular path: lighting is requested in every case, occlusion follows the camera's setting,
// and CustomCull falls back on the camera's own replacement shader because none is passed. Without
// the force flag, an inactive object or a disabled camera returns before isValid is set, and
// Render then refuses the results.
void Camera::Cull(CullResults& results)
{
    const uint32_t flags = kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
    CustomCull(flags, nullptr, std::string(), results);
}

// The force flag lets a disabled camera be culled, which StandaloneRender relies on. A null
// replacement is allowed: CustomCull then takes the camera's own, if it has one.
void Camera::CullWithReplacement(Shader* replacement, const std::string& tag, CullResults& results)
{
    const uint32_t flags =
        kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
    CustomCull(flags, replacement, tag, results);
}

// Returns the base to which a distance from the camera is added to get the matching far plane
// distance. With the camera at z 10 looking along +z, the base is 10 and a far clip of 100 gives
// the far plane a distance of 110.
float Camera::CalculateFrustumPlanes(Plane planes[6]) const
{
    ExtractProjectionPlanes(GetWorldToClipMatrix(), planes);
    // With an explicitly set view matrix the extracted planes stay as they are. Taking the far
    // clip off the far plane's distance recovers the base, so the caller can use it the same way
    // in both cases.
    if (!m_ImplicitWorldToCameraMatrix)
        return planes[5].m_Distance - m_FarClip;
    // Near and far stand perpendicular to the view direction.
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    // The camera looks down its negative z axis.
    Vector3f view = -cameraToWorld.GetAxisZ();
    const float length = Magnitude(view);
    // A degenerate axis becomes a zero vector instead of being divided by a length near zero.
    view = length > 1e-5f ? view / length : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f position = cameraToWorld.GetPosition();
    // Points inside give a positive value: for the camera at z 10 with a near clip of 0.5 the
    // distance is -10.5, so a point at z 11 yields 0.5.
    planes[4] = Plane(view, -Dot(view, position) - m_NearClip);
    const float base = Dot(view, position);
    planes[5] = Plane(-view, base + m_FarClip);
    return base;
}

// The layer distances come in two forms, and layerCull tells the reader which one applies: plain
// distances for spherical culling, far plane distances for planar culling. The planar form needs
// the base from CalculateFrustumPlanes, so the planes are computed first.
void Camera::CalculateCullingParameters(CullingParameters& parameters) const
{
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.lodPosition = GetPosition();
    const float base = CalculateFrustumPlanes(parameters.planes);
    parameters.farPlaneNormal = parameters.planes[5].m_Normal;
    parameters.position = GetPosition();
    parameters.fieldOfView = m_FieldOfView;
    parameters.orthographicSize = m_OrthographicSize;
    parameters.pixelHeight = GetPixelRect().height;
    parameters.planeCount = 6;
    parameters.cullingMask = m_CullingMask;
    parameters.orthographic = m_Orthographic;
    if (m_LayerCullSpherical)
    {
        // Copied as set, zeros included, since no base belongs to a distance measured from the
        // camera's position.
        for (int i = 0; i < kNumLayers; ++i)
            parameters.layerFarDistances[i] = m_LayerCullDistances[i];
        parameters.layerCull = kLayerCullSpherical;
        return;
    }
    for (int i = 0; i < kNumLayers; ++i)
    {
        // Zero means that the layer has no distance of its own and uses the far clip. With a base
        // of 10 and a far clip of 100, a layer set to 40 gets 50 and a layer set to 0 gets 110.
        const float distance = m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip;
        parameters.layerFarDistances[i] = base + distance;
    }
    parameters.layerCull = kLayerCullPlanar;
}

// Needs the complete results.nodes, because the light lists are stored by node order. The shadow
// data comes first: the light context takes its view direction from it, and CullLights must have
// filled activeLights before lights are looked up for each node.
void Camera::CullLightsForNodes(CullResults& results)
{
    SetupShadowCullData(*this, results.sceneCullParameters, results.replacementShader, results.replacementTagID,
                        results.replacementTagSet, results.shadowCullData);
    LightCullContext context;
    context.camera = this;
    context.position = GetPosition();
    context.viewDirection = results.shadowCullData.viewDir;
    context.nearClip = m_NearClip;
    context.farClip = m_FarClip;
    context.worldToClip = GetWorldToClipMatrix();
    // A callback that unloaded the occlusion data took the query with it.
    if (results.sceneCullParameters.useOcclusionCulling && results.occlusion.query == GetRendererScene().GetOcclusionQuery())
        context.occlusion = &results.occlusion;
    // Shadow casters go through the same query while its visibility holds.
    if (context.occlusion != nullptr && results.occlusion.IsValid())
        results.shadowCullData.cullResults = &results;
    CullLights(results.sceneCullParameters, context, results.shadowCullData, results.activeLights);
    results.lightIndices.clear();
    // The leading zero gives node i the range from lightOffsets[i] up to lightOffsets[i + 1].
    // Three nodes with 2, 0 and 3 lights produce the offsets 0, 2, 2, 5.
    results.lightOffsets.assign(1, 0u);
    const bool dualLightmaps = false;
    for (const VisibleNode& node : results.nodes)
    {
        const bool baked = node.renderer->IsLightmappedForRendering();
        FindLightsForObject(results.activeLights, node.worldAABB, node.localAABB, node.worldMatrix, 1u << (node.layer & 31),
                            baked, dualLightmaps, results.lightIndices);
        results.lightOffsets.push_back(uint32_t(results.lightIndices.size()));
    }
}

// Runs the whole cull in a fixed order: messages, parameters, visibility, callbacks, node copies,
// lights. The results are usable only when isValid is set at the very end; the early returns leave
// it untouched.
void Camera::CustomCull(uint32_t cullFlags, Shader* replacement, const std::string& tag, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorString("Recursive culling with the same camera is not possible.");
        return;
    }
    if (!IsValidToRender())
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        MessageArgs args;
        gameObject->SendMessageAny(kOnPreCull, args);
    }
    // Tested after the pre-cull message, so a handler that disables the camera or deactivates its
    // object still stops this cull.
    if ((gameObject == nullptr || !gameObject->IsActive() || !GetEnabled()) &&
        (cullFlags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;
    m_IsCulling = true;
    RendererScene& scene = GetRendererScene();
    scene.RecalculateDirtyBounds();

    SceneCullingParameters& parameters = results.sceneCullParameters;
    // Scene nodes are numbered with the static ones first and the dynamic ones right behind. With
    // 100 static nodes, entry 5 of the dynamic list is scene node 105.
    parameters.listStart[kStaticRenderers] = 0;
    parameters.listCount[kStaticRenderers] = scene.GetStaticObjectCount();
    parameters.listStart[kDynamicRenderers] = scene.GetStaticObjectCount();
    parameters.listCount[kDynamicRenderers] = scene.GetDynamicObjectCount();
    CalculateCullingParameters(parameters.culling);
    parameters.renderPath = CalculateRenderingPath();
    parameters.cullShadowCasters = (cullFlags & kCullFlagNeedsLighting) != 0;
    parameters.renderersNeedForward = true;
    if ((cullFlags & kCullFlagOcclusionCull) != 0)
        PrepareOcclusionCullBuffers(scene, results.occlusion);
    // Follows the query, not the flag: when occlusion was asked for but there is no query, the
    // frustum alone decides.
    parameters.useOcclusionCulling = results.occlusion.query != nullptr;
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        LODCameraParameters camera;
        camera.isOrthographic = m_Orthographic;
        camera.orthographicSize = m_OrthographicSize;
        camera.fieldOfView = m_FieldOfView;
        camera.worldPosition = parameters.culling.lodPosition;
        lod->CalculateLODMasks(camera, parameters.lodMasks, parameters.lodFades);
    }

    // A shader passed in takes precedence over the camera's own. The tag's ID is looked up even
    // for an empty tag, so replacementTagSet records whether one was given.
    if (replacement != nullptr)
    {
        results.replacementShader = replacement;
        results.replacementTagID = Tintscript::GetShaderTagID(tag.c_str());
        results.replacementTagSet = !tag.empty();
    }
    else if (Shader* own = GetReplacementShader())
    {
        results.replacementShader = own;
        results.replacementTagID = Tintscript::GetShaderTagID(m_ReplacementTag.c_str());
        results.replacementTagSet = !m_ReplacementTag.empty();
    }

    // Terrains add this camera's patches to its intermediate renderers first,
    // and their full-detail trees form a list of their own.
    std::vector<SceneNode> treeNodes;
    std::vector<AABB> treeBounds;
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && m_CullingMask != 0)
    {
        terrains->CullAllTerrains(m_CullingMask);
        terrains->CollectTreeRenderers(treeNodes, treeBounds);
    }

    CullingNodeList lists[kCullingListCount];
    GetSceneCullingNodeLists(scene, parameters, lists);
    // The intermediate lists are node lists of their own, indexed from 0.
    IntermediateRenderers& sceneIntermediate = scene.GetIntermediateRenderers();
    // Counts and pointers are read only after the terrains have added their patches; taken
    // earlier, they would miss them.
    IntermediateRenderers& cameraIntermediate = GetIntermediateRenderers();
    parameters.listCount[kSceneIntermediate] = int(sceneIntermediate.GetRendererCount());
    parameters.listCount[kCameraIntermediate] = int(cameraIntermediate.GetRendererCount());
    lists[kSceneIntermediate] = {sceneIntermediate.GetSceneNodes(), sceneIntermediate.GetBoundingBoxes(),
                                 parameters.listCount[kSceneIntermediate]};
    lists[kCameraIntermediate] = {cameraIntermediate.GetSceneNodes(), cameraIntermediate.GetBoundingBoxes(),
                                  parameters.listCount[kCameraIntermediate]};
    parameters.listCount[kTreeRenderers] = int(std::min(treeNodes.size(), treeBounds.size()));
    // Points into the local vectors, which must stay alive and unchanged until the visible nodes
    // have been copied into the results.
    lists[kTreeRenderers] = {treeNodes.data(), treeBounds.data(), parameters.listCount[kTreeRenderers]};
    // A failing occlusion query leaves the frustum to cull.
    if (!parameters.useOcclusionCulling || !OcclusionCullNodeLists(scene, parameters, results))
        FrustumCullNodeLists(parameters, lists, results.visible);
    else
    {
        // The query knows the scene's nodes only: the intermediate lists go by the frustum.
        CullingNodeList intermediate[kCullingListCount];
        intermediate[kSceneIntermediate] = lists[kSceneIntermediate];
        intermediate[kCameraIntermediate] = lists[kCameraIntermediate];
        intermediate[kTreeRenderers] = lists[kTreeRenderers];
        // Culled into a separate array, from which only these three lists are swapped over, so the
        // static and dynamic lists found by the query are kept.
        std::vector<int> visible[kCullingListCount];
        FrustumCullNodeLists(parameters, intermediate, visible);
        results.visible[kSceneIntermediate].swap(visible[kSceneIntermediate]);
        results.visible[kCameraIntermediate].swap(visible[kCameraIntermediate]);
        results.visible[kTreeRenderers].swap(visible[kTreeRenderers]);
    }

    // Scene indices: a renderer that a callback destroys or disables stays in
    // the scene, flagged, until the camera's render ends, and is passed over.
    std::vector<int> needCallback;
    std::vector<int> visibleIndices;
    for (int list = kStaticRenderers; list <= kDynamicRenderers; ++list)
    {
        for (int index : results.visible[list])
        {
            const int sceneIndex = parameters.listStart[list] + index;
            if (scene.GetNode(sceneIndex).needsWillRenderObject)
                needCallback.push_back(sceneIndex);
            visibleIndices.push_back(sceneIndex);
        }
    }
    scene.SetVisibleNodes(results.visible[kStaticRenderers], results.visible[kDynamicRenderers]);

    scene.BeginCallbacks();
    for (int sceneIndex : needCallback)
    {
        // Looked up and tested anew for each entry, since an earlier callback may have removed
        // this renderer.
        const SceneNode& node = scene.GetNode(sceneIndex);
        if (!node.pendingRemoval && node.renderer != nullptr)
            node.renderer->SendWillRenderObject();
    }
    scene.EndCallbacks();

    // Node pointers are gathered only after the callbacks have ended, so renderers removed by them
    // do not reach the results.
    std::vector<const SceneNode*> visibleNodes;
    visibleNodes.reserve(visibleIndices.size() + results.visible[kSceneIntermediate].size() +
                         results.visible[kCameraIntermediate].size());
    for (int sceneIndex : visibleIndices)
    {
        const SceneNode& node = scene.GetNode(sceneIndex);
        if (!node.pendingRemoval && node.renderer != nullptr)
            visibleNodes.push_back(&node);
    }
    for (int list = kSceneIntermediate; list <= kTreeRenderers; ++list)
        for (int index : results.visible[list])
            visibleNodes.push_back(&lists[list].nodes[index]);
    results.nodes.reserve(visibleNodes.size());
    for (const SceneNode* node : visibleNodes)
    {
        VisibleNode visible;
        AABB unused;
        node->renderer->GetWorldAABB(unused);
        // Assigns only the TransformInfo part of the node; renderer and layer are filled in
        // separately.
        static_cast<TransformInfo&>(visible) = node->renderer->GetTransformInfo();
        visible.renderer = node->renderer;
        visible.layer = node->layer;
        results.nodes.push_back(visible);
    }
    if ((cullFlags & kCullFlagNeedsLighting) != 0)
        CullLightsForNodes(results);
    results.isValid = true;
    m_IsCulling = false;
}
