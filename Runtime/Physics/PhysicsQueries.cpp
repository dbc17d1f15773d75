// Scene queries over the kit's main scene.
#include "Runtime/Physics/PhysicsQueries.h"

#include <cmath>
#include "Platform/PhysicsKit/NxActor.h"
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
// Answers ray, capsule and sphere queries by turning the engine's values into kit shapes, asking
// the dynamics scene, and turning the kit's hits back into engine ones. The single-hit queries
// write their result only when something was hit. The all-hits queries clear a static list, fill
// it and return a reference to it. For rays and overlaps the filling is done by small collector
// objects that the kit calls while the query runs, so the list must be cleared before the call and
// read after it.
constexpr float kEndlessSweep = 1000000.0f;
constexpr uint32_t kMaxCapsuleHits = 128;

// Emptied with clear, which keeps the capacity, so repeated queries stop allocating once a list
// has grown to its usual size.
std::vector<RaycastHit> s_RaycastHits;
std::vector<RaycastHit> s_CapsuleHits;
std::vector<Collider*> s_OverlapColliders;

// The kit's rays stop at the largest finite distance.
float RayLength(float distance) { return std::isinf(distance) && distance > 0.0f ? NX_MAX_REAL : distance; }

// A sweep is given to the kit as direction times length, so infinity cannot be passed on: for
// direction (0, 0, 1) the zero parts times infinity would be NaN. With the cap the motion is (0,
// 0, 1000000). Other distances pass unchanged.
float SweepLength(float distance) { return std::isinf(distance) && distance > 0.0f ? kEndlessSweep : distance; }

NxRay KitRay(const Ray& ray)
{
    NxRay kitRay;
    kitRay.orig = ray.m_Origin;
    kitRay.dir = ray.m_Direction;
    return kitRay;
}

NxCapsule KitCapsule(const Vector3f& point1, const Vector3f& point2, float radius)
{
    NxCapsule capsule;
    capsule.p0 = point1;
    capsule.p1 = point2;
    capsule.radius = radius;
    return capsule;
}

class RaycastCollector : public NxUserRaycastReport
{
public:
    bool onHit(const NxRaycastHit& kitHit) override
    {
        RaycastHit hit;
        KitHitToRaycastHit(kitHit, hit);
        s_RaycastHits.push_back(hit);
        // True asks the kit to go on to the next hit; false would end the query here.
        return true;
    }
};

class OverlapCollector : public NxUserEntityReport<NxShape*>
{
public:
    bool onEvent(uint32_t count, NxShape** shapes) override
    {
        // Shapes may come in several batches, so room is added to what is already listed. Shapes
        // without a collider are dropped, and a collider reported through two shapes is listed
        // twice.
        s_OverlapColliders.reserve(s_OverlapColliders.size() + count);
        for (uint32_t i = 0; i < count; ++i)
            if (Collider* collider = ColliderOfShape(shapes[i]))
                s_OverlapColliders.push_back(collider);
        return true;
    }
};
}

bool RaycastTest(const Ray& ray, float distance, uint32_t layerMask)
{
    NxScene* scene = GetDynamicsScene();
    // Asks for any shape instead of the closest, so the kit may stop at the first one it finds and
    // no hit data is filled in.
    return scene != nullptr && scene->raycastAnyShape(KitRay(ray), NX_ALL_SHAPES, layerMask, RayLength(distance));
}

bool Raycast(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask)
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    // The kit's hit goes into a local first, so the caller's hit stays untouched when the ray
    // meets nothing.
    NxRaycastHit kitHit;
    if (scene->raycastClosestShape(KitRay(ray), NX_ALL_SHAPES, kitHit, layerMask, RayLength(distance)) == nullptr)
        return false;
    KitHitToRaycastHit(kitHit, hit);
    return true;
}

const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float distance, uint32_t layerMask)
{
    s_RaycastHits.clear();
    if (NxScene* scene = GetDynamicsScene())
    {
        RaycastCollector collector;
        scene->raycastAllShapes(KitRay(ray), collector, NX_ALL_SHAPES, layerMask, RayLength(distance));
    }
    return s_RaycastHits;
}

bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction, RaycastHit& hit,
                 float distance, uint32_t layerMask)
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    // The same length scales the motion and converts the hit. The kit gives a sweep hit as a
    // fraction of the motion: 0.25 of a sweep of 20 is a distance of 5.
    const float length = SweepLength(distance);
    NxSweepQueryHit kitHit;
    // Without NX_SF_ALL_HITS the kit reports just the first hit, so one slot is enough; a count of
    // 0 means a free path.
    if (scene->linearCapsuleSweep(KitCapsule(point1, point2, radius), direction * length, NX_SF_STATICS | NX_SF_DYNAMICS, nullptr,
                                  1, &kitHit, nullptr, layerMask) == 0)
        return false;
    SweepHitToRaycastHit(kitHit, length, hit);
    return true;
}

const std::vector<RaycastHit>& CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                              const Vector3f& direction, float distance, uint32_t layerMask)
{
    s_CapsuleHits.clear();
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return s_CapsuleHits;
    const float length = SweepLength(distance);
    NxSweepQueryHit kitHits[kMaxCapsuleHits];
    const uint32_t count = scene->linearCapsuleSweep(KitCapsule(point1, point2, radius), direction * length,
                                                     NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, nullptr, kMaxCapsuleHits,
                                                     kitHits, nullptr, layerMask);
    // The second bound keeps the reading inside the array whatever count the kit returns.
    for (uint32_t i = 0; i < count && i < kMaxCapsuleHits; ++i)
    {
        RaycastHit hit;
        SweepHitToRaycastHit(kitHits[i], length, hit);
        s_CapsuleHits.push_back(hit);
    }
    return s_CapsuleHits;
}

const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask)
{
    s_OverlapColliders.clear();
    if (NxScene* scene = GetDynamicsScene())
    {
        NxSphere sphere;
        sphere.center = center;
        sphere.radius = radius;
        OverlapCollector collector;
        // The zero size and null buffer make the kit hand the shapes to the collector, so the
        // number of results has no fixed limit here.
        scene->overlapSphereShapes(sphere, NX_ALL_SHAPES, 0, nullptr, &collector, layerMask);
    }
    return s_OverlapColliders;
}

bool CheckSphere(const Vector3f& center, float radius, uint32_t layerMask)
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    NxSphere sphere;
    sphere.center = center;
    sphere.radius = radius;
    return scene->checkOverlapSphere(sphere, NX_ALL_SHAPES, layerMask);
}

bool CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, uint32_t layerMask)
{
    NxScene* scene = GetDynamicsScene();
    return scene != nullptr && scene->checkOverlapCapsule(KitCapsule(start, end, radius), NX_ALL_SHAPES, layerMask);
}
