// The kit's queries: candidates from Bullet's broadphase, then each shape tested
// on its own (so every hit names its shape, triangle and barycentric place):
// ray casts, overlaps of spheres, boxes and capsules, and convex sweeps.
#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/internal/KitObjects.h"

namespace kit
{
namespace
{
// Reads the user pointer as an ObjectTag without checking its type, so whatever sits behind a
// non-null one must be an ObjectTag. Null means an object the queries skip.
const ObjectTag* TagOf(const btCollisionObject* object)
{
    return object != nullptr ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}

// The broadphase's candidates of one query: a query meets few objects, so they
// stay in place and only a crowd spills to the heap. Each query has its own
// list, so a report that queries again does not disturb the one it is in.
class CandidateList
{
public:
    // The first 16 objects go inline; the 17th (index 16) becomes m_Spill[0].
    void push_back(const btCollisionObject* object)
    {
        if (m_Count < kInline)
            m_Inline[m_Count] = object;
        else
            m_Spill.push_back(object);
        ++m_Count;
    }
    size_t size() const { return m_Count; }
    // There is no bounds check, so i must stay below size().
    const btCollisionObject* operator[](size_t i) const { return i < kInline ? m_Inline[i] : m_Spill[i - kInline]; }

private:
    static constexpr size_t kInline = 16;
    // Left uninitialised; only the first m_Count slots, up to kInline, hold pointers.
    const btCollisionObject* m_Inline[kInline];
    std::vector<const btCollisionObject*> m_Spill;
    // Counts inline and spilled entries together.
    size_t m_Count = 0;
};

struct AabbCandidates : public btBroadphaseAabbCallback
{
    // Held by reference, so the list must outlive the callback.
    CandidateList& out;
    explicit AabbCandidates(CandidateList& objects)
        : out(objects)
    {
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // True keeps the broadphase going, so the list gets every object whose box it reports.
        return true;
    }
};

struct RayCandidates : public btBroadphaseRayCallback
{
    CandidateList& out;
    // Fills the fields the broadphase reads for its ray-against-box tests. The two points must
    // differ, because a zero vector has no direction to normalize.
    RayCandidates(CandidateList& objects, const btVector3& from, const btVector3& to)
        : out(objects)
    {
        const btVector3 direction = (to - from).normalized();
        // A zero component gets a huge finite inverse instead of a division by zero, whose
        // infinity could turn into NaN in the box test. Direction (0, -1, 0) gives signs 0, 1, 0.
        m_rayDirectionInverse.setValue(direction[0] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[0],
                                       direction[1] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[1],
                                       direction[2] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[2]);
        for (int i = 0; i < 3; ++i)
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        // The direction is a unit vector, so this is the segment's length: for to - from = (3, 0,
        // 4) it is 5.
        m_lambda_max = direction.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// The closest hit on one shape, with the triangle it lies on.
struct ShapeRayResult : public btCollisionWorld::ClosestRayResultCallback
{
    int triangle = -1;
    ShapeRayResult(const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to)
    {
    }
    // Bullet only reports a hit nearer than the closest so far, so overwriting the index each time
    // leaves the triangle of the final closest hit. Shapes without triangles pass no shape info
    // and give -1.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

struct ShapeSweepResult : public btCollisionWorld::ClosestConvexResultCallback
{
    int triangle = -1;
    ShapeSweepResult(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to)
    {
    }
    // Works as in ShapeRayResult: each nearer hit replaces the triangle, and the base class keeps
    // the fraction, point and normal.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

struct OverlapResult : public btCollisionWorld::ContactResultCallback
{
    bool overlapping = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                             int, int) override
    {
        // Bullet can also report points of shapes that are near but still apart, with a positive
        // distance. Touching at exactly 0 counts as overlap; a gap of 0.01 does not. Once set, the
        // flag stays set.
        if (point.getDistance() <= 0.0f)
            overlapping = true;
        return 0.0f;
    }
};

// A capsule's Bullet shape (along Y) and the transform that lays it along p0..p1.
btTransform CapsuleTransform(const NxCapsule& capsule, float& height)
{
    const btVector3 p0 = ToBt(capsule.p0), p1 = ToBt(capsule.p1);
    const btVector3 axis = p1 - p0;
    // The height is the length between the end centres without the round caps, which is what
    // btCapsuleShape expects. From (0, 0, 0) to (2, 0, 0) it is 2, centred at (1, 0, 0), with Y
    // turned onto X.
    height = axis.length();
    btQuaternion rotation = btQuaternion::getIdentity();
    // When both ends coincide there is no axis to divide by; the capsule is then a sphere and any
    // rotation will do.
    if (height > SIMD_EPSILON)
        rotation = shortestArcQuat(btVector3(0, 1, 0), axis / height);
    return btTransform(rotation, (p0 + p1) * 0.5f);
}
}

// Tests one shape against the segment. Shapes that cast their own rays fill the hit themselves;
// the rest go through Bullet, and there the hit is written only on success.
bool Scene::RayCastShape(const ShapeState& shape, const btVector3& from, const btVector3& to, NxRaycastHit& hit) const
{
    if (shape.btShape == nullptr)
        return false;
    if (shape.CastsOwnRays())
    {
        if (!shape.CastOwnRay(from, to, hit))
            return false;
        hit.shape = shape.self;
        return true;
    }
    const btTransform world = shape.GetWorldTransform();
    ShapeRayResult result(from, to);
    // rayTestSingle needs a collision object, but geometry and placement come from the shape and
    // transform passed beside it. A body with several shapes is therefore still tested one shape
    // at a time.
    btCollisionObject* object = shape.triggerObject != nullptr ? shape.triggerObject.get() : &shape.actor->GetBody();
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                    object, shape.btShape.get(), world, result);
    if (!result.hasHit())
        return false;
    // Clears whatever an earlier query left in the caller's hit.
    hit = NxRaycastHit();
    hit.shape = shape.self;
    hit.worldImpact = FromBt(result.m_hitPointWorld);
    hit.worldNormal = FromBt(result.m_hitNormalWorld.normalized());
    // The fraction runs from 0 to 1 along the segment: 0.3 of a 50 unit ray is 15. CastRay
    // compares these distances between shapes.
    hit.distance = (to - from).length() * result.m_closestHitFraction;
    hit.materialIndex = shape.material;
    hit.flags = NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_DISTANCE | NX_RAYCAST_MATERIAL;
    btVector3 corners[3];
    // The corners must be in world space, since the world hit point is measured against them
    // below.
    if (result.triangle >= 0 && shape.GetTriangle(result.triangle, world, corners))
    {
        // Triangles report their own face: the normal by winding, barycentric coordinates.
        hit.faceID = hit.internalFaceID = uint32_t(result.triangle);
        // The corner order alone decides the sign, so the normal is the same whichever side the
        // ray comes from.
        const btVector3 n = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
        // A triangle with almost no area has no usable cross product and keeps Bullet's normal.
        if (n.length2() > SIMD_EPSILON)
            hit.worldNormal = FromBt(n.normalized());
        const btVector3 e1 = corners[1] - corners[0], e2 = corners[2] - corners[0], p = result.m_hitPointWorld - corners[0];
        // Solves p = u * e1 + v * e2 by dot products. With corners (0,0,0), (4,0,0), (0,0,2) and a
        // hit at (1,0,1): d11 = 16, d12 = 0, d22 = 4, p1 = 4, p2 = 2, so the denominator is 64, u
        // = 16/64 = 0.25 and v = 32/64 = 0.5.
        const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), p1 = p.dot(e1), p2 = p.dot(e2);
        const float denominator = d11 * d22 - d12 * d12;
        if (std::fabs(denominator) > SIMD_EPSILON)
        {
            hit.u = (d22 * p1 - d12 * p2) / denominator;
            hit.v = (d11 * p2 - d12 * p1) / denominator;
        }
        hit.flags |= NX_RAYCAST_FACE_INDEX | NX_RAYCAST_UV | NX_RAYCAST_FACE_NORMAL;
    }
    return true;
}

// Appends to out without clearing it. Only the object's broadphase box is compared with the given
// bounds, so a body brings in all its matching shapes, even distant ones; callers must still test
// each exactly. Callers also run Prepare first.
void Scene::CollectShapes(const btVector3& aabbMin, const btVector3& aabbMax, NxShapesType shapesType, uint32_t groups,
                          bool raycastOnly, std::vector<ShapeState*>& out) const
{
    CandidateList objects;
    AabbCandidates candidates(objects);
    m_Broadphase->aabbTest(aabbMin, aabbMax, candidates);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ObjectTag* tag = TagOf(objects[i]);
        if (tag == nullptr)
            continue;
        const Actor& actor = *tag->actor;
        if ((shapesType & (actor.IsStatic() ? NX_STATIC_SHAPES : NX_DYNAMIC_SHAPES)) == 0)
            continue;
        auto consider = [&](ShapeState* shape) {
            // Each group is one bit of the mask: group 3 passes when groups has bit 0x8 set. The
            // group must be below 32 for the shift to be valid.
            if (shape == nullptr || shape->btShape == nullptr || ((groups >> shape->group) & 1u) == 0)
                return;
            if (raycastOnly && !shape->IsRaycastable())
                return;
            out.push_back(shape);
        };
        // A trigger has its own collision object, whose tag names that one shape. Any other object
        // stands for its actor's solid shapes, so the two paths do not add the same trigger twice.
        if (tag->trigger != nullptr)
        {
            consider(tag->trigger);
            continue;
        }
        for (ShapeState* shape : actor.GetShapeStates())
            if (shape->IsSolid())
                consider(shape);
    }
}

// One loop serves three modes: any stops at the first hit, closest keeps the nearest in
// closestHit, and otherwise each hit goes to report. The pointer for the chosen mode must not be
// null. Returns the number of shapes hit, which in closest mode can exceed 1.
uint32_t Scene::CastRay(const NxRay& worldRay, NxShapesType shapesType, uint32_t groups, float maxDist, bool closest, bool any,
                        NxRaycastHit* closestHit, NxUserRaycastReport* report) const
{
    // Writing !(maxDist > 0) also rejects NaN, and a zero direction could not be normalized.
    if (!IsFinite(worldRay.orig) || !IsFinite(worldRay.dir) || !(maxDist > 0.0f) || SqrMagnitude(worldRay.dir) == 0.0f)
        return 0;
    Prepare();
    // Lengths square this value: 1e18 squared is 1e36, which still fits a float, while a limit
    // near the float maximum would overflow to infinity.
    const float distance = std::min(maxDist, 1e18f);
    const btVector3 from = ToBt(worldRay.orig);
    const btVector3 to = from + ToBt(Normalize(worldRay.dir)) * distance;

    CandidateList objects;
    RayCandidates candidates(objects, from, to);
    m_Broadphase->rayTest(from, to, candidates);

    uint32_t count = 0;
    float best = NX_MAX_REAL;
    // Objects come in broadphase order, not by distance, so closest mode has to test them all and
    // reports arrive unsorted.
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ObjectTag* tag = TagOf(objects[i]);
        if (tag == nullptr)
            continue;
        const Actor& actor = *tag->actor;
        if ((shapesType & (actor.IsStatic() ? NX_STATIC_SHAPES : NX_DYNAMIC_SHAPES)) == 0)
            continue;
        // Returns whether to go on, so a filtered or missed shape returns true.
        auto test = [&](ShapeState* shape) -> bool {
            if (shape == nullptr || !shape->IsRaycastable() || ((groups >> shape->group) & 1u) == 0)
                return true;
            NxRaycastHit hit;
            if (!RayCastShape(*shape, from, to, hit))
                return true;
            ++count;
            if (any)
                return false;
            if (closest)
            {
                // Strictly less, so on a tie the first shape found wins: distances 7, 3, 3 keep
                // the second hit and still count 3.
                if (hit.distance < best)
                {
                    best = hit.distance;
                    *closestHit = hit;
                }
                return true;
            }
            // The hit is already counted when the report returns false to end the query.
            return report->onHit(hit);
        };
        bool goOn = true;
        if (tag->trigger != nullptr)
            goOn = test(tag->trigger);
        else
            for (ShapeState* shape : actor.GetShapeStates())
                if (goOn && shape->IsSolid())
                    goOn = test(shape);
        if (!goOn)
            break;
    }
    return count;
}

bool Scene::raycastAnyShape(const NxRay& worldRay, NxShapesType shapesType, uint32_t groups, float maxDist) const
{
    return CastRay(worldRay, shapesType, groups, maxDist, false, true, nullptr, nullptr) != 0;
}

NxShape* Scene::raycastClosestShape(const NxRay& worldRay, NxShapesType shapesType, NxRaycastHit& hit, uint32_t groups,
                                    float maxDist, uint32_t) const
{
    // A local result leaves the caller's hit untouched when nothing is struck.
    NxRaycastHit best;
    if (CastRay(worldRay, shapesType, groups, maxDist, true, false, &best, nullptr) == 0)
        return nullptr;
    hit = best;
    return best.shape;
}

uint32_t Scene::raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapesType, uint32_t groups,
                                 float maxDist, uint32_t) const
{
    return CastRay(worldRay, shapesType, groups, maxDist, false, false, nullptr, &report);
}

// Shared by the sphere, box and capsule overlaps. The bounds must enclose the query shape, because
// anything outside them is never tested.
uint32_t Scene::OverlapShapes(btCollisionObject& query, const btVector3& aabbMin, const btVector3& aabbMax,
                              NxShapesType shapesType, uint32_t maxShapes, NxShape** shapes,
                              NxUserEntityReport<NxShape*>* callback, uint32_t activeGroups, bool stopAtFirst) const
{
    Prepare();
    std::vector<ShapeState*> candidates;
    CollectShapes(aabbMin, aabbMax, shapesType, activeGroups, false, candidates);
    std::vector<NxShape*> found;
    for (ShapeState* shape : candidates)
    {
        // A temporary object carrying just this shape keeps the contacts apart from those of the
        // actor's other shapes.
        btCollisionObject probe;
        probe.setCollisionShape(shape->btShape.get());
        probe.setWorldTransform(shape->GetWorldTransform());
        OverlapResult result;
        m_World->contactPairTest(&query, &probe, result);
        if (!result.overlapping)
            continue;
        found.push_back(shape->self);
        if (stopAtFirst)
            break;
    }
    // The callback takes precedence over the array: it gets all hits in one call, whatever
    // maxShapes says, and is not called when there are none. Its array dies when this function
    // returns.
    if (callback != nullptr)
    {
        if (!found.empty())
            callback->onEvent(uint32_t(found.size()), found.data());
        return uint32_t(found.size());
    }
    // Must come before the clamp: the yes/no callers pass maxShapes 0, and min(0, 1) would turn a
    // found overlap into none.
    if (stopAtFirst)
        return uint32_t(found.size());
    // Extra hits are dropped silently: with 10 found and room for 4, it writes and returns 4.
    const uint32_t count = std::min<uint32_t>(maxShapes, uint32_t(found.size()));
    for (uint32_t i = 0; i < count; ++i)
        shapes[i] = found[i];
    return count;
}

uint32_t Scene::overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapesType, uint32_t maxShapes, NxShape** shapes,
                                    NxUserEntityReport<NxShape*>* callback, uint32_t activeGroups) const
{
    if (!IsFinite(worldSphere.center) || !IsFinite(worldSphere.radius) || worldSphere.radius < 0.0f)
        return 0;
    // A radius of 0 is accepted and acts as a tiny sphere. The shape and query object live on the
    // stack, which suffices because OverlapShapes finishes with them before returning.
    btSphereShape sphere(std::max(worldSphere.radius, 1e-6f));
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(worldSphere.center)));
    const btVector3 extent(worldSphere.radius, worldSphere.radius, worldSphere.radius);
    return OverlapShapes(query, ToBt(worldSphere.center) - extent, ToBt(worldSphere.center) + extent, shapesType, maxShapes,
                         shapes, callback, activeGroups, false);
}

uint32_t Scene::overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType shapesType, uint32_t maxShapes, NxShape** shapes,
                                  NxUserEntityReport<NxShape*>* callback, uint32_t activeGroups) const
{
    if (worldBounds.isEmpty() || !IsFinite(worldBounds.min) || !IsFinite(worldBounds.max))
        return 0;
    // btBoxShape takes half extents: bounds (0,0,0) to (4,2,6) give (2,1,3), and the centre is
    // also (2,1,3).
    const btVector3 half = ToBt(worldBounds.max - worldBounds.min) * 0.5f;
    btBoxShape box(half);
    // Bullet's setMargin refits the inner core, so the outer size stays the same with a zero
    // margin.
    box.setMargin(0.0f);
    btCollisionObject query;
    query.setCollisionShape(&box);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(worldBounds.min + worldBounds.max) * 0.5f));
    return OverlapShapes(query, ToBt(worldBounds.min), ToBt(worldBounds.max), shapesType, maxShapes, shapes, callback,
                         activeGroups, false);
}

// Builds the same query as overlapSphereShapes, but stops at the first overlap and needs no output
// array.
bool Scene::checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapesType, uint32_t activeGroups) const
{
    if (!IsFinite(worldSphere.center) || !IsFinite(worldSphere.radius) || worldSphere.radius < 0.0f)
        return false;
    btSphereShape sphere(std::max(worldSphere.radius, 1e-6f));
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(worldSphere.center)));
    const btVector3 extent(worldSphere.radius, worldSphere.radius, worldSphere.radius);
    return OverlapShapes(query, ToBt(worldSphere.center) - extent, ToBt(worldSphere.center) + extent, shapesType, 0, nullptr,
                         nullptr, activeGroups, true) != 0;
}

bool Scene::checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapesType, uint32_t activeGroups) const
{
    if (!IsFinite(worldCapsule.p0) || !IsFinite(worldCapsule.p1) || !IsFinite(worldCapsule.radius) || worldCapsule.radius < 0.0f)
        return false;
    float height = 0.0f;
    const btTransform transform = CapsuleTransform(worldCapsule, height);
    btCapsuleShape capsule(std::max(worldCapsule.radius, 1e-6f), height);
    btCollisionObject query;
    query.setCollisionShape(&capsule);
    query.setWorldTransform(transform);
    btVector3 aabbMin, aabbMax;
    // Bullet computes the box from the placed capsule, so it covers the tilt and the round caps.
    capsule.getAabb(transform, aabbMin, aabbMax);
    return OverlapShapes(query, aabbMin, aabbMax, shapesType, 0, nullptr, nullptr, activeGroups, true) != 0;
}

// Moves the shape along motion without turning it and appends at most one hit, the earliest, per
// candidate. It does not call Prepare, so the caller must.
void Scene::SweepConvex(const btConvexShape& shape, const btTransform& from, const btVector3& motion, const SweepFilter& filter,
                        bool allHits, std::vector<NxSweepQueryHit>& hits) const
{
    const btTransform to(from.getBasis(), from.getOrigin() + motion);
    btVector3 min0, max0, min1, max1;
    shape.getAabb(from, min0, max0);
    shape.getAabb(to, min1, max1);
    // The motion is straight and without rotation, so the union of start and end boxes covers the
    // whole path: x from 0 to 1 moved by 5 gives 0 to 6.
    min0.setMin(min1);
    max0.setMax(max1);
    std::vector<ShapeState*> candidates;
    // The true argument limits sweeps to raycastable shapes.
    CollectShapes(min0, max0, filter.shapesType, filter.groups, true, candidates);
    const float length = motion.length();
    for (ShapeState* candidate : candidates)
    {
        if (candidate->actor == filter.ignoreActor || candidate->IsTrigger() || (candidate->flags & NX_SF_DISABLE_COLLISION) != 0)
            continue;
        ShapeSweepResult result(from.getOrigin(), to.getOrigin());
        btCollisionWorld::objectQuerySingle(&shape, from, to, &candidate->actor->GetBody(), candidate->btShape.get(),
                                            candidate->GetWorldTransform(), result, 0.0f);
        if (!result.hasHit())
            continue;
        NxSweepQueryHit hit;
        // A fraction of the motion, not a distance: 0.25 of an 8 unit motion is 2 units.
        hit.t = result.m_closestHitFraction;
        hit.hitShape = candidate->self;
        hit.point = FromBt(result.m_hitPointWorld);
        hit.normal = FromBt(result.m_hitNormalWorld.normalized());
        hit.faceID = hit.internalFaceID = result.triangle >= 0 ? uint32_t(result.triangle) : 0;
        hits.push_back(hit);
    }
    // Sorting has to precede the cut below, so that the one hit kept is the earliest. Equal times
    // keep their candidate order.
    std::stable_sort(hits.begin(), hits.end(), [](const NxSweepQueryHit& a, const NxSweepQueryHit& b) { return a.t < b.t; });
    if (!allHits && hits.size() > 1)
        hits.resize(1);
    (void)length;
}

uint32_t Scene::linearCapsuleSweep(const NxCapsule& worldCapsule, const Vector3f& motion, uint32_t flags, void* sweepUserData,
                                   uint32_t maxHits, NxSweepQueryHit* hits, NxUserEntityReport<NxSweepQueryHit>* callback,
                                   uint32_t activeGroups)
{
    // Unlike checkOverlapCapsule, a radius of 0 is refused here.
    if (!IsFinite(worldCapsule.p0) || !IsFinite(worldCapsule.p1) || !IsFinite(motion) || !(worldCapsule.radius > 0.0f))
        return 0;
    Prepare();
    float height = 0.0f;
    const btTransform from = CapsuleTransform(worldCapsule, height);
    btCapsuleShape capsule(worldCapsule.radius, height);
    SweepFilter filter;
    // With neither flag set the mask is 0, which matches no actor, so the sweep finds nothing.
    filter.shapesType = NxShapesType(((flags & NX_SF_STATICS) != 0 ? NX_STATIC_SHAPES : 0) |
                                     ((flags & NX_SF_DYNAMICS) != 0 ? NX_DYNAMIC_SHAPES : 0));
    filter.groups = activeGroups;
    std::vector<NxSweepQueryHit> found;
    SweepConvex(capsule, from, ToBt(motion), filter, (flags & NX_SF_ALL_HITS) != 0, found);
    // Stamped before delivery, so callback and array users both receive it.
    for (NxSweepQueryHit& hit : found)
        hit.userData = sweepUserData;
    // As with overlaps, the callback gets every hit at once and maxHits limits only the array. The
    // hits are ordered by t, so a short array keeps the earliest.
    if (callback != nullptr)
    {
        if (!found.empty())
            callback->onEvent(uint32_t(found.size()), found.data());
        return uint32_t(found.size());
    }
    const uint32_t count = std::min<uint32_t>(maxHits, uint32_t(found.size()));
    for (uint32_t i = 0; i < count; ++i)
        hits[i] = found[i];
    return count;
}
}
