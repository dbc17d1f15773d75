// Light culling per camera and the per-object light lists.
#include "Runtime/Camera/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
// Sorts the registry's lights for one camera into a list grouped by kind, which per-object queries
// then walk by index. CullLights drops lights that cannot contribute, tests a bounding sphere per
// spot or point light against the frustum, and appends entries in a fixed order whose group sizes
// go into counts. FindLightsForObject relies on that order and on directional lights coming first,
// so it must run on a list CullLights has filled. This record carries a spot or point light
// between those stages, and the light pointer is borrowed from the registry.
struct LocalLight
{
    Light* light;
    Vector3f center;
    float radius;
    float fade;
};

// The light counts for lightmapped objects only when its contribution is baked too.
int LightmapModeOf(const Light& light)
{
    // Area lights report baked-only whatever their settings say; for other types the authored mode
    // counts once the light has really been baked, and until then the light is realtime-only.
    if (light.GetType() == kLightTypeArea)
        return kLightmappingBakedOnly;
    return light.GetActuallyLightmapped() ? light.GetLightmappingMode() : kLightmappingRealtimeOnly;
}

bool HasCookie(const Light& light) { return light.GetCookie() != nullptr; }

float Luminance(const ColorRGBAf& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Scores a directional light for the main light choice; 0 rules it out. The weights in Luminance
// sum to 1, so a white light scores its intensity, and shadows multiply that by 16: a white
// shadowed light of 0.5 scores 8, level with an unshadowed one of 8.
float MainLightImportance(const Light& light)
{
    if (light.GetRenderMode() == kLightRenderNotImportant || light.GetType() == kLightTypeArea ||
        (light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingBakedOnly))
        return 0.0f;
    float importance = light.GetIntensity() * Luminance(light.GetColor());
    if (light.GetShadows() != kShadowNone)
        importance *= 16.0f;
    return importance;
}

// Copies the settings that do not depend on the camera. The bounds, screen rectangle, fade and
// shadow range are left for the caller to fill in before the entry is pushed.
ActiveLight MakeEntry(Light& light)
{
    ActiveLight entry;
    entry.light = &light;
    entry.lightmappedMode = LightmapModeOf(light);
    entry.cullingMask = light.GetCullingMask();
    entry.hasCookie = HasCookie(light);
    entry.lightRenderMode = light.GetRenderMode();
    entry.lightType = light.GetType();
    return entry;
}

void AddDirectional(Light& light, ActiveLightList& output)
{
    ActiveLight entry = MakeEntry(light);
    entry.insideShadowRange = true;
    entry.isVisibleInPrepass = true;
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite extents let the entry stand for a light without position or range; the full-screen
    // rectangle and fade of 1 follow from the same idea.
    entry.boundingBox = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
    entry.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    entry.visibilityFade = 1.0f;
    entry.isOffscreenVertexLight = false;
    output.lights.push_back(entry);
}

// The spot light's apex and its four base corners.
void SpotPoints(const Light& light, Vector3f points[5])
{
    Matrix4x4f lightToWorld;
    // The light caches just its world-to-local matrix, so the inverse is taken here to place the
    // pyramid in the world. points[0] is the apex and points[1] to points[4] are the base corners.
    InvertMatrix4x4_Full(light.GetWorldToLocalMatrix(), lightToWorld);
    PyramidCornersFromMatrix(light.GetRange(), light.GetSpotCotangent(), lightToWorld, points);
}

// Builds and appends the entry of a spot or point light, on screen or off. An entry is pushed on
// every path, even when its rectangle is emptied below, so the group counts taken from the list
// size include it.
void SetupActiveLocalLight(const Plane& viewPlane, const LightCullContext& camera, const ShadowCullData& shadows, bool shadowFlag,
                           Light& light, const Vector3f& center, float radius, const Rectf& rect, bool onScreen, float fade,
                           ActiveLightList& output)
{
    ActiveLight entry = MakeEntry(light);
    entry.screenRect = rect;
    entry.isVisibleInPrepass = onScreen;
    const float dist = viewPlane.GetDistanceToPoint(center);
    float nearest;
    if (light.GetType() == kLightTypePoint)
    {
        const float range = light.GetRange();
        entry.boundingBox = AABB(center, Vector3f(range, range, range));
        // The 0.1% slack on the clip distances makes a light that just touches a plane count as
        // crossing it: with a near clip of 0.3 the limit is 0.3003. The widened radius serves
        // these two tests alone; the shadow distance below uses the plain one.
        entry.intersectsNear = dist - 1.27f * radius <= camera.nearClip * 1.001f;
        entry.intersectsFar = dist + 1.27f * radius >= camera.farClip * 0.999f;
        nearest = dist - radius;
    }
    else
    {
        Vector3f points[5];
        SpotPoints(light, points);
        // Depth range of the pyramid along the view direction, gathered together with its world
        // box. Both start from the apex, so the loop begins at the first base corner.
        float lo = viewPlane.GetDistanceToPoint(points[0]), hi = lo;
        Vector3f minimum = points[0], maximum = points[0];
        for (int i = 1; i < 5; ++i)
        {
            const float d = viewPlane.GetDistanceToPoint(points[i]);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
            minimum =
                Vector3f(std::min(minimum.x, points[i].x), std::min(minimum.y, points[i].y), std::min(minimum.z, points[i].z));
            maximum =
                Vector3f(std::max(maximum.x, points[i].x), std::max(maximum.y, points[i].y), std::max(maximum.z, points[i].z));
        }
        entry.intersectsNear = lo <= camera.nearClip * 1.001f;
        entry.intersectsFar = hi >= camera.farClip * 0.999f;
        // Takes the tighter of two estimates of the closest depth: with the apex at depth 10,
        // radius 5 and the nearest pyramid point at 8, the result is 8 and not 5. A spot aimed
        // away from the camera is thus not treated as nearer than it is.
        nearest = std::max(lo, dist - radius);
        if (nearest > camera.farClip)
        {
            entry.isVisibleInPrepass = false;
            entry.screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        }
        entry.boundingBox = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
    }
    bool inRange = nearest < shadows.shadowDistance && shadowFlag;
    // The sphere test is the cheap first step; the second test reads entry.boundingBox, so the box
    // has to be set before this point.
    if (inRange && shadows.useSphereCulling)
    {
        const float reach = radius + shadows.shadowCullRadius;
        inRange =
            SqrMagnitude(center - shadows.shadowCullCenter) <= reach * reach && IsObjectInShadowRange(shadows, entry.boundingBox);
    }
    entry.insideShadowRange = inRange;
    // A baked light in Auto mode outside the shadow range leaves the prepass and gets an empty
    // rectangle, but its entry stays in the list for FindLightsForObject.
    if (entry.lightmappedMode == kLightmappingAuto && !inRange)
    {
        entry.isVisibleInPrepass = false;
        entry.screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    entry.isOffscreenVertexLight = !onScreen;
    entry.visibilityFade = fade;
    output.lights.push_back(entry);
}
}

// Finds the light's viewport rectangle, in 0..1 units, by clipping the faces of its bounding shape
// to the near plane and projecting what remains. Returns false, with rect untouched, when the
// projected bounds have no extent on either axis. The 24 vertices are sized for the cube's six
// quads; the spot pyramid needs 16.
bool CalculateLightScreenRect(const Light& light, const LightCullContext& camera, Rectf& rect)
{
    Vector3f vertices[24];
    uint8_t counts[6];
    int polygons;
    if (light.GetType() == kLightTypePoint)
    {
        const Vector3f c = light.GetWorldPosition();
        const float r = light.GetRange();
        Vector3f v[8];
        // Bits 0, 1 and 2 of the index pick the sign of x, y and z, so corner 5 is (+r, -r, +r).
        // Neighbours in the face table differ by one bit, which keeps each quad's outline running
        // along cube edges.
        for (int i = 0; i < 8; ++i)
            v[i] = c + Vector3f(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r);
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                vertices[f * 4 + k] = v[faces[f][k]];
            counts[f] = 4;
        }
        polygons = 6;
    }
    else
    {
        Vector3f p[5];
        SpotPoints(light, p);
        int n = 0;
        for (int k = 1; k <= 4; ++k)
            vertices[n++] = p[k];
        counts[0] = 4;
        for (int i = 0; i < 4; ++i)
        {
            vertices[n++] = p[0];
            vertices[n++] = p[1 + i];
            vertices[n++] = p[1 + (i + 1) % 4];
            counts[1 + i] = 3;
        }
        polygons = 5;
    }
    const float nearDistance = camera.nearClip * 1.0001f;
    // Points nearer than the near distance give a negative value here. Clipping has to come before
    // the projection, because a perspective divide is meaningless for points at or behind the eye.
    const Plane nearPlane(camera.viewDirection, -Dot(camera.viewDirection, camera.position) - nearDistance);
    MinMaxAABB bounds;
    ProjectedBoundsOfClippedPolygons(vertices, counts, polygons, nearPlane, camera.worldToClip, bounds);
    const float minX = bounds.m_Min.x, minY = bounds.m_Min.y, maxX = bounds.m_Max.x, maxY = bounds.m_Max.y;
    // One axis with extent is enough to pass, so a rectangle of zero width or height can come back
    // with true; CullLights filters those by size.
    if (!(minX < maxX || minY < maxY))
        return false;
    // Maps clip range -1..1 to 0..1: minX -0.5 and maxX 0.5 give x 0.25 and width 0.5.
    rect = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
    return true;
}

void CullLights(const SceneCullingParameters& parameters, const LightCullContext& camera, const ShadowCullData& shadows,
                ActiveLightList& output)
{
    // Cleared before the manager check, so the caller gets an empty list rather than the previous
    // camera's lights when there is no registry.
    output.Clear();
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;
    const Plane viewPlane(camera.viewDirection, -Dot(camera.viewDirection, camera.position));
    const bool shadowFlag = shadows.shadowDistance > camera.nearClip;
    const uint32_t cameraMask = parameters.culling.cullingMask;

    std::vector<Light*> directional;
    std::vector<LocalLight> local;
    for (Light* light = manager->GetAllLights().GetHead(); light != nullptr; light = LightManager::List::GetNext(*light))
    {
        const int type = light->GetType();
        if (type == kLightTypeArea)
            continue;
        if (light->GetActuallyLightmapped() && light->GetLightmappingMode() == kLightmappingBakedOnly)
            continue;
        if ((light->GetCullingMask() & cameraMask) == 0 || light->GetIntensity() < 0.01f || !light->IsValidToRender())
            continue;
        if (type == kLightTypeDirectional)
            directional.push_back(light);
        else if (type == kLightTypeSpot || type == kLightTypePoint)
        {
            // The sphere is centred on the apex, so a spot needs its slant length and not its
            // range: a 60 degree cone of range 10 reaches 10 / cos 30, about 11.55, at its rim.
            const float radius = light->GetRange() * (type == kLightTypeSpot ? light->GetSpotInvCosine() : 1.0f);
            local.push_back({light, light->GetWorldPosition(), radius, 1.0f});
        }
        else
            ErrorStringObject("Unsupported light type", light->GetInstanceID());
    }

    std::vector<LocalLight> visible, offscreen;
    const int planeCount = std::min(parameters.culling.planeCount, 6);
    for (LocalLight& sphere : local)
    {
        float d = 0.0f;
        bool outside = false;
        for (int p = 0; p < planeCount; ++p)
        {
            const float distance = parameters.culling.planes[p].GetDistanceToPoint(sphere.center);
            if (distance < 0.0f)
            {
                // Keeps the smallest distance among the planes the centre lies behind, and 0 when
                // it is behind none. Being 3 behind one plane and 12 behind another gives 3, so a
                // radius of 5 still counts as visible.
                d = outside ? std::min(d, -distance) : -distance;
                outside = true;
            }
        }
        if (d < sphere.radius)
            visible.push_back(sphere);
        else if (d < 2.0f * sphere.radius)
        {
            // Falls from 1 at one radius outside to 0 at two: radius 10 and d 15 give 0.5. A
            // radius of 0 fails both comparisons, so this division is not reached with it.
            sphere.fade = 1.0f - (d - sphere.radius) / sphere.radius;
            offscreen.push_back(sphere);
        }
    }
    if (camera.occlusion != nullptr)
    {
        // Visible lights must also be seen past the level's walls.
        std::vector<Vector4f> spheres;
        std::vector<int> kept;
        for (const LocalLight& sphere : visible)
        {
            // Indices into visible, which spheres mirrors element for element; the two must stay
            // in step for the lookup after the occlusion call. Lights dropped here are gone for
            // this camera and do not move to the offscreen list.
            kept.push_back(int(spheres.size()));
            spheres.push_back(Vector4f(sphere.center.x, sphere.center.y, sphere.center.z, sphere.radius));
        }
        OcclusionCullSpheres(*camera.occlusion, spheres, kept);
        std::vector<LocalLight> seen;
        for (int index : kept)
            seen.push_back(visible[size_t(index)]);
        visible.swap(seen);
    }

    Light* mainLight = nullptr;
    float best = 0.0f;
    for (Light* light : directional)
    {
        const float importance = MainLightImportance(*light);
        // The strict comparison lets the earliest registered light win a tie and leaves mainLight
        // null when all scores are 0.
        if (importance > best)
        {
            best = importance;
            mainLight = light;
        }
    }
    if (mainLight != nullptr)
    {
        // The main light goes in first, so it is entry 0 whenever hasMainLight is set.
        AddDirectional(*mainLight, output);
        output.hasMainLight = true;
    }
    for (Light* light : directional)
        if (light != mainLight)
            AddDirectional(*light, output);
    output.counts[ActiveLightList::kDirectional] = int(output.lights.size());

    std::vector<LocalLight> lateOffscreen;
    // Spots are appended before points, and each count is the growth of the list during its pass.
    // The groups lie back to back, so their start indices follow from summing the counts.
    for (int pass = 0; pass < 2; ++pass)
    {
        const int type = pass == 0 ? kLightTypeSpot : kLightTypePoint;
        const size_t before = output.lights.size();
        for (const LocalLight& sphere : visible)
        {
            if (sphere.light->GetType() != type)
                continue;
            Rectf rect;
            if (!CalculateLightScreenRect(*sphere.light, camera, rect))
            {
                // The sphere touched the frustum but the actual shape projects to nothing, so the
                // light joins the offscreen ones, keeping its fade of 1. A light with a rectangle
                // that is merely too thin is instead dropped below.
                lateOffscreen.push_back(sphere);
                continue;
            }
            if (rect.width > 0.00001f && rect.height > 0.00001f)
                SetupActiveLocalLight(viewPlane, camera, shadows, shadowFlag, *sphere.light, sphere.center, sphere.radius, rect,
                                      true, 1.0f, output);
        }
        output.counts[pass == 0 ? ActiveLightList::kOnScreenSpot : ActiveLightList::kOnScreenPoint] =
            int(output.lights.size() - before);
    }

    offscreen.insert(offscreen.end(), lateOffscreen.begin(), lateOffscreen.end());
    for (int pass = 0; pass < 2; ++pass)
    {
        const int type = pass == 0 ? kLightTypeSpot : kLightTypePoint;
        const size_t before = output.lights.size();
        for (const LocalLight& sphere : offscreen)
            if (sphere.light->GetType() == type)
                SetupActiveLocalLight(viewPlane, camera, shadows, shadowFlag, *sphere.light, sphere.center, sphere.radius,
                                      Rectf(0.0f, 0.0f, 0.0f, 0.0f), false, sphere.fade, output);
        output.counts[pass == 0 ? ActiveLightList::kOffScreenSpot : ActiveLightList::kOffScreenPoint] =
            int(output.lights.size() - before);
    }
}

// Appends to output the indices of the entries that affect one object; output is not cleared here.
// The indices hold for this list alone and come out in list order, directional lights first.
void FindLightsForObject(const ActiveLightList& lights, const AABB& worldBounds, const AABB& localBounds,
                         const Matrix4x4f& localToWorld, uint32_t layerMask, bool usesBakedLighting, bool dualLightmaps,
                         std::vector<int>& output)
{
    const int directionalCount = lights.counts[ActiveLightList::kDirectional];
    for (int i = 0; i < int(lights.lights.size()); ++i)
    {
        const ActiveLight& entry = lights.lights[i];
        if ((entry.cullingMask & layerMask) == 0)
            continue;
        // An object with baked lighting already holds the contribution of baked Auto lights, so
        // adding them again would light it twice; with dual lightmaps they are kept.
        if (usesBakedLighting && entry.lightmappedMode == kLightmappingAuto && !dualLightmaps)
            continue;
        if (i < directionalCount)
        {
            output.push_back(i);
            continue;
        }
        // A cheap rejection by world boxes before the exact cone or sphere test.
        if (!IntersectAABBAABB(entry.boundingBox, worldBounds))
            continue;
        const Light& light = *entry.light;
        if (entry.lightType == kLightTypeSpot)
        {
            // The cone as a frustum looking along the light's forward axis, in the object's space.
            const float range = light.GetRange();
            Matrix4x4f projection;
            // The near distance must stay above zero for a perspective matrix: range 100 gives
            // 0.001, while ranges under 10 use the floor of 0.0001.
            projection.SetPerspective(light.GetSpotAngle(), 1.0f, std::max(range * 0.00001f, 0.0001f), range);
            Matrix4x4f flip;
            // The light's forward axis is +Z in its own space, so Z is mirrored to suit a
            // projection that looks along -Z.
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            Matrix4x4f view, clip, objectClip;
            MultiplyMatrices4x4(flip, light.GetWorldToLocalMatrix(), view);
            MultiplyMatrices4x4(projection, view, clip);
            // The chain runs object, world, light, clip, so the extracted planes are in object
            // space and can be tested against localBounds, which fits a rotated object more
            // closely than its world box.
            MultiplyMatrices4x4(clip, localToWorld, objectClip);
            Plane planes[6];
            ExtractProjectionPlanes(objectClip, planes);
            if (!IntersectAABBPlanes(localBounds, planes, 6))
                continue;
        }
        else if (!IntersectAABBSphere(worldBounds, light.GetWorldPosition(), light.GetRange()))
            continue;
        output.push_back(i);
    }
}
