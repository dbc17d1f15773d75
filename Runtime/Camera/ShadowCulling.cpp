// The camera's shadow range record and the receiver test.
#include "Runtime/Camera/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneNodeCulling.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

static_assert(kShadowCullingListCount == kCullingListCount, "shadow culling walks the camera's node lists");

// How far ahead of the eye the stable-fit sphere's centre sits, as a fraction of the range. A
// wider view gives a smaller fraction: 60 degrees gives (1 - 60/180) x 0.4, about 0.267, and 180
// degrees gives 0. The result stays within 0 to 0.4.
float CalculateShadowSphereOffsetFraction(const Camera& camera)
{
    const float x = 1.0f - camera.GetFov() / 180.0f;
    return x < 0.0f ? 0.0f : x > 1.0f ? 0.4f : 0.4f * x;
}

// Stable fit keeps a sphere around the visible range; close fit has none.
bool CalculateShadowCullSphere(const Camera& camera, Vector3f& center, float& radius)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    // On false the outputs are left untouched, so the caller has to set its own defaults first.
    if (quality == nullptr || quality->GetCurrent().shadowProjection == 0)
        return false;
    const float range = std::min(camera.GetFar(), quality->GetCurrentShadowDistance());
    const float offset = CalculateShadowSphereOffsetFraction(camera);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // The camera looks down its negative z axis. A degenerate matrix falls back to a fixed
    // direction instead of dividing by almost zero.
    Vector3f view = -cameraToWorld.GetAxisZ();
    const float length = Magnitude(view);
    view = length > 1e-5f ? view / length : Vector3f(0.0f, 0.0f, 1.0f);
    center = camera.GetPosition() + view * (range * offset);
    // Offset and radius add up to the range, so the sphere touches the end of the range on the
    // view axis. Range 100 with offset 0.267 puts the centre 26.7 ahead with radius 73.3.
    radius = (1.0f - offset) * range;
    return true;
}

// Fills the record that the tests and walks below read. It keeps pointers to the camera and the
// parameters, so both must outlive it. cullResults is not set here and stays whatever the caller
// put there.
void SetupShadowCullData(Camera& camera, const SceneCullingParameters& parameters, Shader* replacementShader,
                         int replacementTagID, bool replacementTagSet, ShadowCullData& data)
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
    // The share of the way from the eye to a far corner at which shadows end: shadow distance 150
    // with far plane 1000 gives 0.15. It shortens the far corners when edge planes are built.
    data.farPlaneScale = data.projectionFar > 0.0f ? data.shadowDistance / data.projectionFar : 0.0f;
    data.cameraWorldToClip = camera.GetWorldToClipMatrix();
    // cameraWorldToClip keeps the camera's real matrix, while worldToClip and its inverse may be
    // replaced below.
    data.worldToClip = data.cameraWorldToClip;
    InvertMatrix4x4_Full(data.worldToClip, data.clipToWorld);

    // An oblique or otherwise custom projection: each far corner must lie on the
    // ray from the eye through its near corner, else the camera's own perspective
    // stands in for the shadow code.
    Vector3f corners[kFrustumCornerCount];
    FrustumCornersFromMatrix(data.clipToWorld, corners);
    // For a plain perspective, stretching the eye-to-near-corner ray by far / near lands on the
    // far corner: near 0.3 and far 300 stretch it 1000 times.
    const float depthRatio = data.projectionNear != 0.0f ? data.projectionFar / data.projectionNear : 0.0f;
    bool plain = true;
    for (int i = 0; i < 4 && plain; ++i)
    {
        const Vector3f& nearCorner = corners[i];
        const Vector3f& farCorner = corners[i + 4];
        const Vector3f q = data.eyePos + (nearCorner - data.eyePos) * depthRatio;
        // Squares are compared, so 0.01 allows a miss of one tenth of the near-to-far edge: 30
        // units on an edge of 300.
        plain = SqrMagnitude(q - farCorner) <= 0.01f * SqrMagnitude(farCorner - nearCorner);
    }
    if (!plain)
    {
        Matrix4x4f projection;
        // Built from the camera's own near and far planes, so that corners lie on rays from the
        // eye, as the edge planes require.
        camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
        MultiplyMatrices4x4(projection, camera.GetWorldToCameraMatrix(), data.worldToClip);
        InvertMatrix4x4_Full(data.worldToClip, data.clipToWorld);
    }

    data.viewOffset = camera.CalculateFrustumPlanes(data.cameraCullPlanes);
    std::copy(data.cameraCullPlanes, data.cameraCullPlanes + 6, data.shadowCullPlanes);
    // Plane 5 is the far plane. With inward normals, lowering its distance pulls it toward the
    // eye: shadow distance 150 and far 1000 add -850. The other five planes stay the camera's.
    data.shadowCullPlanes[5].m_Distance += data.shadowDistance - camera.GetFar();
    data.shadowCullCenter = Vector3f(0.0f, 0.0f, 0.0f);
    // Stands when there is no sphere. The huge radius still has a square, 1e30, that fits a float.
    data.shadowCullRadius = 1e15f;
    data.useSphereCulling = CalculateShadowCullSphere(camera, data.shadowCullCenter, data.shadowCullRadius);
    data.shadowCullSquareRadius = data.shadowCullRadius * data.shadowCullRadius;
    data.sceneCullParameters = &parameters;
    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, data.layerCullDistances);
    data.layerCullSpherical = camera.GetLayerCullSpherical();
    // The forward path draws lightmapped objects without real-time shadows unless dual lightmaps are used there.
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    data.excludeLightmappedShadowCasters =
        parameters.renderPath == 1 && !(lightmaps != nullptr && lightmaps->UseDualLightmapsInForward());
    data.replacementShader = replacementShader;
    data.replacementTagID = replacementTagID;
    data.replacementTagSet = replacementTagSet;
}

bool IsObjectInShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    // With close fit only the shortened far plane limits receivers; the side planes are not tested
    // here.
    if (!data.useSphereCulling)
        return IntersectAABBPlaneMask(bounds, &data.shadowCullPlanes[5], 1u);
    // A centre inside the sphere settles the matter cheaply; the box test is needed just for boxes
    // whose centre lies outside.
    if (SqrMagnitude(bounds.m_Center - data.shadowCullCenter) < data.shadowCullSquareRadius)
        return true;
    return IntersectAABBSphere(bounds, data.shadowCullCenter, data.shadowCullRadius);
}

namespace
{
// Clip-space normals of the frustum planes: left, right, bottom, top, near, far.
const Vector3f kClipNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
// The side planes around the frustum: left, bottom, right, top.
const int kRing[4] = {0, 2, 1, 3};

struct PlaneOutput
{
    Plane* planes;
    int count = 0;
    // Ten is the size of the callers' arrays. A plane that no longer fits is dropped, which lets
    // more casters through but does not lose one.
    bool Add(const Plane& plane)
    {
        if (count >= 10)
            return false;
        planes[count++] = plane;
        return true;
    }
};

// Takes a corner of the clip cube back to world space through the inverse matrix. The division by
// w undoes the perspective; a w near zero has no finite point and gives the origin.
Vector3f ClipCornerToWorld(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    const Matrix4x4f& m = clipToWorld;
    const float x = m.Get(0, 0) * clip.x + m.Get(0, 1) * clip.y + m.Get(0, 2) * clip.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * clip.x + m.Get(1, 1) * clip.y + m.Get(1, 2) * clip.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * clip.x + m.Get(2, 1) * clip.y + m.Get(2, 2) * clip.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * clip.x + m.Get(3, 1) * clip.y + m.Get(3, 2) * clip.z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(x / w, y / w, z / w);
}

// Adds the plane through the edge where frustum planes p and q meet and along the light's rays.
// The edge runs between the corners on the positive and negative side of r. lightVector is a
// direction for directional lights and a position for the others.
void AddShadowCullEdgePlane(int p, int q, int r, const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& eye,
                            float nearFraction, float farFraction, int lightType, const Vector3f& lightVector,
                            PlaneOutput& output)
{
    Vector3f points[2];
    for (int k = 0; k < 2; ++k)
    {
        // Three axis normals add up to a corner of the clip cube: left, bottom and far give
        // (-1,-1,1), and with far negated (-1,-1,-1), the two ends of the left-bottom edge.
        const Vector3f clip = kClipNormals[p] + kClipNormals[q] + kClipNormals[r] * (k == 0 ? 1.0f : -1.0f);
        const Vector3f corner = ClipCornerToWorld(clipToWorld, clip);
        // Slides the corner along its ray from the eye, so a shortened range needs no new matrix:
        // a far fraction of 0.15 moves a far corner from depth 1000 to depth 150.
        points[k] = eye + (corner - eye) * (clip.z < 0.0f ? nearFraction : farFraction);
    }
    Vector3f normal;
    if (lightType == kLightTypeDirectional)
    {
        Vector3f edge = points[1] - points[0];
        const float length = Magnitude(edge);
        edge = length > 0.0f ? edge / length : Vector3f(0.0f, 0.0f, 0.0f);
        normal = Cross(edge, lightVector);
        const float n = Magnitude(normal);
        // The length is the sine of the angle between edge and light when both are unit vectors.
        // An edge nearly parallel to the light defines no plane; leaving it out makes the volume
        // larger, not smaller.
        if (n < 0.001f)
            return;
        normal = normal / n;
    }
    else
    {
        // The plane holds both ends of the edge and the light's position. When the light lies on
        // the edge's line the cross product is zero and no plane is added.
        normal = Cross(points[1] - points[0], lightVector - points[0]);
        const float n = Magnitude(normal);
        if (n <= 0.0f)
            return;
        normal = normal / n;
    }
    // The frustum normals point inward, so their sum points into the frustum from the edge; the
    // new plane is turned to agree with it.
    if (Dot(normal, planes[p].m_Normal + planes[q].m_Normal) < 0.0f)
        normal = -normal;
    output.Add(Plane(normal, -Dot(normal, points[0])));
}
}

// Bounds the space from which a caster can throw a shadow into the frustum: the frustum planes
// that still hold when it is stretched toward the light, plus planes through its outline as seen
// from the light. Writes at most 10 planes and returns their number. With skip set, a plane is
// neither written nor used as the first plane of an edge.
int CalculateShadowCullPlanes(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearFraction,
                              float farFraction, int lightType, const Vector3f& lightVector, Plane out[10], const bool skip[6])
{
    PlaneOutput output{out};
    bool side[6], usable[6];
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = planes[i];
        bool keep;
        if (lightType == kLightTypeDirectional)
        {
            // A caster's shadow moves along the light direction. If that leads away from the
            // plane's inner side, a caster outside can't shadow the inside and the plane stays;
            // otherwise the plane has to go, as shadows may enter through it.
            const float d = Dot(plane.m_Normal, lightVector);
            side[i] = d < 0.0f;
            usable[i] = true;
            keep = d < 0.0f;
        }
        else
        {
            // For a light with a position, the plane stays when the light is on its inner side: a
            // caster beyond the plane then throws its shadow farther out.
            const float t = plane.GetDistanceToPoint(lightVector);
            side[i] = t > -0.01f;
            // A light almost in the plane gives badly conditioned edge planes, so such a plane
            // takes no part in them.
            usable[i] = !(t > -0.01f && t < 0.01f);
            keep = t > -0.01f;
            // A light slightly outside counts as inside, and the plane is moved out to pass
            // through it: t = -0.005 adds 0.005 to the distance.
            if (keep && t < 0.0f)
                plane.m_Distance -= t;
        }
        if (keep && !skip[i] && !output.Add(plane))
            return output.count;
    }
    for (int j = 0; j < 4; ++j)
    {
        const int p = kRing[j], q = kRing[(j + 1) % 4];
        // An edge belongs to the outline when one of its planes is kept and the other is not.
        // Neighbours in the ring share an edge; the far plane as third axis gives its far and near
        // ends.
        if (!skip[p] && side[p] != side[q] && usable[p] && usable[q])
            AddShadowCullEdgePlane(p, q, 5, planes, clipToWorld, eye, nearFraction, farFraction, lightType, lightVector, output);
    }
    // The same for the four edges around the near plane and around the far plane. The next plane
    // in the ring gives the ends: for the left edge these are its bottom and top corners.
    for (int p : {4, 5})
    {
        if (skip[p])
            continue;
        for (int j = 0; j < 4; ++j)
        {
            const int q = kRing[j], r = kRing[(j + 1) % 4];
            if (side[p] != side[q] && usable[p] && usable[q])
                AddShadowCullEdgePlane(p, q, r, planes, clipToWorld, eye, nearFraction, farFraction, lightType, lightVector,
                                       output);
        }
    }
    return output.count;
}

int CalculateLightShadowCullPlanes(const ShadowCullData& data, const Light& light, Plane out[10])
{
    const bool skip[6] = {};
    const Vector3f lightVector = light.GetType() == kLightTypeDirectional ? light.GetWorldForward() : light.GetWorldPosition();
    // Near corners stay where they are, while far corners shrink by farPlaneScale to match the far
    // plane already moved to the shadow distance. The eye must be the one clipToWorld belongs to.
    return CalculateShadowCullPlanes(data.shadowCullPlanes, data.clipToWorld, data.eyePos, 1.0f, data.farPlaneScale,
                                     light.GetType(), lightVector, out, skip);
}

namespace
{
// The per-caster test once the planes have been walked. The light's own mask comes into
// cullingMask here.
bool IsShadowCasterNodeVisible(const ShadowCullData& data, uint32_t cullingMask, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || node.pendingRemoval || !renderer->GetCastShadows())
        return false;
    // Lightmapped objects are dropped as casters only when the record asks for it.
    if (data.excludeLightmappedShadowCasters && renderer->IsLightmapped())
        return false;
    const int layer = node.layer & 31;
    if ((cullingMask & (1u << layer)) == 0)
        return false;
    // The layer's cull distance is measured from the camera, not from the light; zero means no
    // limit.
    const float a = data.layerCullDistances[layer];
    if (a == 0.0f)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.m_Center - data.eyePos) <= a * a;
    // The camera's far normal with the layer's distance, shifted by viewOffset, which turns a
    // distance from the eye into the plane's distance term.
    const Plane far(data.shadowCullPlanes[5].m_Normal, a + data.viewOffset);
    return IntersectAABBPlaneMask(bounds, &far, 1u);
}

// The spot cone as a frustum: cotangent scale, near 0.0001, far = range, looking along the light's z.
Matrix4x4f SpotVolumeMatrix(const Light& light)
{
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetSpotCotangent(), 0.0001f, light.GetRange());
    // The projection looks down negative z, but the light shines along its positive z, so z is
    // mirrored after the step into the light's space.
    Matrix4x4f flip, result;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f view;
    MultiplyMatrices4x4(flip, light.GetWorldToLocalMatrix(), view);
    MultiplyMatrices4x4(projection, view, result);
    return result;
}
}

// Two stages: a walk over the scene's lists with the light's planes, then a filter for the caster
// rules and the light's own volume. The results are indices into the lists the camera's parameters
// describe and are cleared even when there is nothing to cull.
void CullShadowCasters(const Light& light, const ShadowCullData& data, std::vector<int> visible[kShadowCullingListCount])
{
    for (int list = 0; list < kCullingListCount; ++list)
        visible[list].clear();
    if (data.sceneCullParameters == nullptr)
        return;
    // The camera's walk with the planes that bound where the light's casters can
    // throw shadows into view; the far normal stays the camera's.
    SceneCullingParameters parameters = *data.sceneCullParameters;
    // Overwrites the planes in the local copy of the parameters, so the camera's own stay intact
    // for the next light.
    parameters.culling.planeCount = CalculateLightShadowCullPlanes(data, light, parameters.culling.planes);
    const int type = light.GetType();
    // Points toward the light, against the direction in which it shines.
    if (type == kLightTypeDirectional)
        parameters.lightDirection = -light.GetWorldForward();
    RendererScene& scene = GetRendererScene();
    CullingNodeList lists[kCullingListCount];
    GetSceneCullingNodeLists(scene, parameters, lists);
    // The camera's query is used only while the scene still has it (a callback may have unloaded the data).
    const OcclusionCullBuffers* occlusion = data.cullResults != nullptr ? &data.cullResults->occlusion : nullptr;
    const bool occlusionCull = type == kLightTypeDirectional && parameters.useOcclusionCulling && occlusion != nullptr &&
                               occlusion->IsValid() && occlusion->query == scene.GetOcclusionQuery();
    // When the occlusion walk is not possible or reports false, the frustum walk fills the lists
    // anew, replacing whatever is there.
    if (!occlusionCull || !OcclusionCullShadowCasters(parameters, *occlusion, lists, visible))
        FrustumCullNodeLists(parameters, lists, visible);

    // A caster's layer has to be in both the light's and the camera's mask.
    const uint32_t mask = light.GetCullingMask() & parameters.culling.cullingMask;
    Plane spotPlanes[6];
    Matrix4x4f spotVolume;
    if (type == kLightTypeSpot)
    {
        spotVolume = SpotVolumeMatrix(light);
        ExtractProjectionPlanes(spotVolume, spotPlanes);
    }
    for (int list = 0; list < kCullingListCount; ++list)
    {
        const CullingNodeList& nodes = lists[list];
        // Compacts each list in place and in order, as the write position can't pass the read
        // position.
        size_t kept = 0;
        for (int index : visible[list])
        {
            const SceneNode& node = nodes.nodes[index];
            const AABB& bounds = nodes.bounds[index];
            if (!IsShadowCasterNodeVisible(data, mask, node, bounds))
                continue;
            if (type == kLightTypeSpot)
            {
                // The world box is a cheap first test. A rotated object has a world box larger
                // than itself, so the ones that pass are tested again with their local box.
                if (!IntersectAABBPlanes(bounds, spotPlanes, 6))
                    continue;
                BaseRenderer& renderer = *node.renderer;
                AABB unused;
                renderer.GetWorldAABB(unused);
                const TransformInfo& info = renderer.GetTransformInfo();
                Matrix4x4f objectVolume;
                // Putting the object's world matrix into the product makes the extracted planes
                // come out in the object's own space, where its local box fits tightly.
                MultiplyMatrices4x4(spotVolume, info.worldMatrix, objectVolume);
                Plane local[6];
                ExtractProjectionPlanes(objectVolume, local);
                if (!IntersectAABBPlanes(info.localAABB, local, 6))
                    continue;
            }
            else if (type == kLightTypePoint && !IntersectAABBSphere(bounds, light.GetWorldPosition(), light.GetRange()))
                continue;
            visible[list][kept++] = index;
        }
        visible[list].resize(kept);
    }
}

namespace
{
// The sub-shader whose caster pass draws the material: the material's own
// active one, or the replacement shader's (by tag, or its first); -1 for none.
int CasterSubShader(const ShadowCullData& data, Material& material, Shader*& shader)
{
    Shader* own = material.GetShader();
    Tintscript::RuntimeShader* runtime = own != nullptr ? own->GetRuntimeShader() : nullptr;
    if (data.replacementShader == nullptr)
    {
        // Without a replacement the material draws with its own active sub-shader.
        shader = own;
        return runtime != nullptr ? runtime->GetActiveSubShaderIndex() : -1;
    }
    shader = data.replacementShader;
    // Without a tag each material takes the first sub-shader of the replacement.
    if (!data.replacementTagSet)
        return 0;
    // The tag's value comes from the material's own shader and then selects the replacement
    // sub-shader with the same value. A material without the tag casts no shadow in such a render.
    const int value = runtime != nullptr ? runtime->GetTag(data.replacementTagID, true) : -1;
    return value < 0 ? -1 : data.replacementShader->FindSubShaderWithTag(data.replacementTagID, value);
}
}

// Turns the visible indices into casters and their drawable parts, one part per material slot with
// a caster pass. Results are appended to the vectors and not cleared first. A caster names its
// parts by a half-open index range, which stays valid when the vector grows.
void CollectShadowCasters(const Light& light, const ShadowCullData& data, const std::vector<int> visible[kShadowCullingListCount],
                          MinMaxAABB& casterBounds, std::vector<ShadowCaster>& casters, std::vector<ShadowCasterPart>& parts)
{
    if (data.sceneCullParameters == nullptr)
        return;
    CullingNodeList lists[kCullingListCount];
    // Rebuilds the same lists the indices were made from, so the scene's nodes must not have
    // changed since CullShadowCasters.
    GetSceneCullingNodeLists(GetRendererScene(), *data.sceneCullParameters, lists);
    const bool directional = light.GetType() == kLightTypeDirectional;
    for (int list = 0; list < kCullingListCount; ++list)
    {
        for (int index : visible[list])
        {
            BaseRenderer* renderer = lists[list].nodes[index].renderer;
            const AABB& bounds = lists[list].bounds[index];
            // Tested against the camera's full frustum, not the shortened shadow range, and only
            // for directional lights; for other types casterBounds stays as passed in.
            const bool inView = directional && IntersectAABBPlanes(bounds, data.cameraCullPlanes, 6);
            const uint32_t first = uint32_t(parts.size());
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                Material* material = PPtr<Material>(renderer->GetMaterial(slot)).Resolve();
                if (material == nullptr)
                    continue;
                Shader* shader = nullptr;
                const int subShader = CasterSubShader(data, *material, shader);
                if (subShader < 0 || shader == nullptr || shader->GetShadowCasterPass(subShader) == nullptr)
                    continue;
                parts.push_back({renderer->GetSubsetIndex(slot), shader, subShader, material});
            }
            // An object without any part adds no caster and does not widen the bounds.
            if (parts.size() == first)
                continue;
            // The mask starts with just cascade 0, which is what a single cascade needs when the
            // cascade culling returns early.
            casters.push_back({renderer, bounds, first, uint32_t(parts.size()), 1u});
            if (inView)
            {
                casterBounds.Encapsulate(bounds.m_Center - bounds.m_Extent);
                casterBounds.Encapsulate(bounds.m_Center + bounds.m_Extent);
            }
        }
    }
}

// Clears, per caster, the bits of cascades it can't throw a shadow into. Casters stay in the list
// even when no bit is left, and an invalid cascade keeps its bit.
void CullShadowCastersForCascades(std::vector<ShadowCaster>& casters, const ShadowCascadeInfo cascades[4], int cascadeCount,
                                  const Matrix4x4f& worldToLight, const Vector3f& lightDirection, const ShadowCullData& data)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    // Missing quality settings count as stable fit here.
    const bool stableFit = quality == nullptr || quality->GetCurrent().shadowProjection == 1;
    // One close-fit cascade covers the range the casters were already culled for, so their masks
    // stay as collected.
    if (!stableFit && cascadeCount == 1)
        return;
    struct CascadeCull
    {
        Plane planes[10];
        int planeCount = 0;
        float x = 0.0f, y = 0.0f, radius = 0.0f;
    } cull[4];
    for (int i = 0; i < cascadeCount; ++i)
    {
        const ShadowCascadeInfo& cascade = cascades[i];
        if (!cascade.valid)
            continue;
        if (stableFit)
        {
            const Vector3f c = cascade.sphereCenter;
            // Only the rotation is applied. The casters are treated the same way, so the missing
            // translation cancels in the difference. Light depth is left out because a caster at
            // any depth along the light can reach the sphere.
            cull[i].x = worldToLight.Get(0, 0) * c.x + worldToLight.Get(0, 1) * c.y + worldToLight.Get(0, 2) * c.z;
            cull[i].y = worldToLight.Get(1, 0) * c.x + worldToLight.Get(1, 1) * c.y + worldToLight.Get(1, 2) * c.z;
            cull[i].radius = cascade.sphereRadius;
        }
        if (cascadeCount == 1)
            continue;
        Plane planes[6];
        std::copy(data.shadowCullPlanes, data.shadowCullPlanes + 6, planes);
        // Moves near and far to the cascade's split. With near 0.3 and split 30 to 75 in a shadow
        // distance of 150, the near plane's distance drops by 29.7 and the far plane's by 75; the
        // far plane already stood at the shadow distance.
        planes[4].m_Distance -= cascade.splitNear - data.camera->GetNear();
        planes[5].m_Distance += cascade.splitFar - data.shadowDistance;
        // The side planes, the first cascade's near plane and the last one's far plane bound the
        // whole range and were tested in CullShadowCasters, so only the planes between cascades
        // are added.
        const bool skip[6] = {true, true, true, true, i == 0, i == cascadeCount - 1};
        // Relative to the projection's planes, because the corners come from clipToWorld: split 30
        // with near 0.3 gives 100, which carries a near corner out to depth 30.
        const float nearFraction = data.projectionNear != 0.0f ? cascade.splitNear / data.projectionNear : 1.0f;
        const float farFraction = data.projectionFar != 0.0f ? cascade.splitFar / data.projectionFar : 1.0f;
        cull[i].planeCount = CalculateShadowCullPlanes(planes, data.clipToWorld, data.eyePos, nearFraction, farFraction,
                                                       kLightTypeDirectional, lightDirection, cull[i].planes, skip);
    }
    // Four cascades give 15, one bit for each.
    const uint32_t all = (1u << cascadeCount) - 1u;
    for (ShadowCaster& caster : casters)
    {
        caster.cascadeMask = all;
        const Vector3f& c = caster.bounds.m_Center;
        const float x = worldToLight.Get(0, 0) * c.x + worldToLight.Get(0, 1) * c.y + worldToLight.Get(0, 2) * c.z;
        const float y = worldToLight.Get(1, 0) * c.x + worldToLight.Get(1, 1) * c.y + worldToLight.Get(1, 2) * c.z;
        // Half the box's diagonal, the radius of a sphere around the box, so the test does not
        // depend on how the box is turned toward the light.
        const float reach = Magnitude(caster.bounds.m_Extent);
        for (int i = 0; i < cascadeCount; ++i)
        {
            if (!cascades[i].valid)
                continue;
            const uint32_t bit = 1u << i;
            if (stableFit)
            {
                // Two circles seen along the light: centres 9 apart with radii 3 and 5 give 81 >
                // 64, so they don't meet and the cascade's bit is cleared.
                const float dx = x - cull[i].x, dy = y - cull[i].y, r = reach + cull[i].radius;
                if (dx * dx + dy * dy > r * r)
                    caster.cascadeMask &= ~bit;
            }
            // The plane test runs just for bits that survived the circles and when there are
            // several cascades, since a single one has no split planes.
            if (cascadeCount > 1 && (caster.cascadeMask & bit) != 0 &&
                !IntersectAABBPlanes(caster.bounds, cull[i].planes, cull[i].planeCount))
                caster.cascadeMask &= ~bit;
        }
    }
}
