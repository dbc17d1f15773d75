// CollisionModule: defaults and clamps, the frame's planes, plane and world
// detection (rays through the raycast service, answered from the voxel cache
// at the budgeted qualities), the bounce response and the collision events.
#include "Runtime/Particles/Modules/CollisionModule.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include "Runtime/Core/Files/MurmurHash.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scene/Transform.h"

// Bounces particles off surfaces they reached during a step and reports the contacts.
// AllocateCache first turns the plane transforms into plane equations in simulation space. Update
// then has plane or world detection fill one hit record per particle, and ApplyCollisions turns
// those records into new positions, velocities, lifetimes, kills and events. At quality above 0,
// world detection casts rays only for a window of particles and answers the rest from cached
// planes; the window's start and the ray budget left are kept in the system's state between calls.
// SendCollisionMessages walks the sorted events and notifies both game objects.
struct CollisionModule::Parameters
{
    // 1 - bounce: 1 removes the whole rebound along the normal, 0 keeps it, and -1 (bounce 2)
    // doubles it.
    float bounceFactor;
    // The fraction of a particle's start lifetime that one collision takes away.
    float energyLoss;
    float minKillSpeedSqr;
    float radius;
    // 1 - dampen: the share of the mirrored motion that survives, along the surface as well as
    // along the normal.
    float dampFactor;
    // Null at quality 0; world detection then casts an exact ray for each particle.
    PlaneColliderCache* cache;
    IRaycast* raycaster;
    // Rays still allowed; it limits the casts only when the cache is in use.
    int32_t budget;
    size_t startIndex;
    float voxelSize;
};

CollisionModule::CollisionModule()
    : ParticleSystemModule(false)
    , type(kCollisionPlanes)
    , dampen(0.0f)
    , bounce(1.0f)
    , energyLossOnCollision(0.0f)
    , minKillSpeed(0.0f)
    , particleRadius(0.01f)
    , quality(0)
    , voxelSize(0.5f)
    , collisionMessages(false)
{
}

void CollisionModule::CheckConsistency()
{
    // The comparisons are ordered so that a NaN fails both and ends at the upper limit.
    dampen = dampen < 0.0f ? 0.0f : (dampen < 1.0f ? dampen : 1.0f);
    bounce = bounce < 0.0f ? 0.0f : (bounce < 2.0f ? bounce : 2.0f);
    energyLossOnCollision = energyLossOnCollision < 0.0f ? 0.0f : (energyLossOnCollision < 1.0f ? energyLossOnCollision : 1.0f);
    particleRadius = particleRadius > 0.01f ? particleRadius : 0.01f;
}

// ---- The plane cache ----

uint64_t PlaneColliderCache::Key(const Vector3f& point, const Vector3f& direction, float voxelSize)
{
    // Cells are four times taller in y: with voxelSize 0.5 the point (1.2, 3, -0.1) lies in cell
    // (2, 1, -1). Truncation instead of floor would merge the cells on both sides of zero.
    const int32_t cell[3] = {int32_t(std::floor(point.x / voxelSize)), int32_t(std::floor(point.y / (4.0f * voxelSize))),
                             int32_t(std::floor(point.z / voxelSize))};
    const uint64_t h = ComputeMurmurHash64(cell, int(sizeof(cell)), 0xDEADBEEF186726FEull);
    const float ax = std::fabs(direction.x), ay = std::fabs(direction.y), az = std::fabs(direction.z);
    uint32_t axis;
    // Ties go to x before y before z, and a zero direction ends up as axis 1.
    if (ax >= ay && ax >= az)
        axis = direction.x > 0.0f ? 0 : 1;
    else if (ay >= az)
        axis = direction.y > 0.0f ? 2 : 3;
    else
        axis = direction.z > 0.0f ? 4 : 5;
    // The axis is 0 to 5, so only the low three bits change and the six travel directions of one
    // cell get different keys. A surface seen while moving one way is thus not returned for a
    // particle moving the other way.
    return h ^ axis;
}

void PlaneColliderCache::Insert(uint64_t key, const Entry& entry)
{
    // Overwriting a key that is already present does not grow the map, so it must not empty a full
    // cache.
    if (m_Map.size() >= kMaxEntries && m_Map.find(key) == m_Map.end())
        m_Map.clear();
    m_Map[key] = Stored{entry, GetInstanceIDMapRemovals()};
}

bool PlaneColliderCache::Find(uint64_t key, Entry& entry)
{
    auto found = m_Map.find(key);
    if (found == m_Map.end())
        return false;
    // Objects left the map since the collider was seen: look it up again
    // (under the map's lock, this runs in a job).
    const uint64_t removals = GetInstanceIDMapRemovals();
    if (found->second.checkedRemovals != removals)
    {
        if (FindObjectByInstanceIDLocked(found->second.entry.colliderInstanceID) == nullptr)
        {
            m_Map.erase(found);
            return false;
        }
        // The count was read before the lookup, so an object removed in between leaves the two
        // unequal and the next Find checks again.
        found->second.checkedRemovals = removals;
    }
    entry = found->second.entry;
    return true;
}

// ---- The frame ----

void CollisionModule::AllocateCache(const ParticleSystemSettings& settings, ParticleSystemState& state) const
{
    // Particles simulate in local space when moveWithTransform is set, so the planes must be
    // brought there too.
    const Matrix4x4f m = settings.moveWithTransform ? state.worldToLocal : Matrix4x4f();
    Transform* live[kMaxPlanes];
    size_t count = 0;
    // Slots without a transform are skipped and the live ones packed, so an index into
    // state.planes need not be the slot number.
    for (int k = 0; k < kMaxPlanes; ++k)
        if (Transform* transform = planes[k])
            live[count++] = transform;
    state.planes.resize_uninitialized(count);
    for (size_t k = 0; k < count; ++k)
    {
        const Vector3f p = m.MultiplyPoint3(live[k]->GetPosition());
        const Vector3f n = m.MultiplyVector3(live[k]->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
        // The matrix may scale the normal, so it is normalized again. A zero length gives an
        // all-zero plane instead of a division by zero, and ApplyCollisions passes over it because
        // Dot(n, V) is 0.
        const float length = Magnitude(n);
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        // Dot(n, x) + w is the signed distance: an upward plane at height 2 has w = -2, and a
        // point at height 3 gives 1.
        state.planes[k] = Vector4f(n.x * scale, n.y * scale, n.z * scale, -Dot(n, p) * scale);
    }
}

void CollisionModule::FreeCache(ParticleSystemState& state) { state.planes.Release(); }

void CollisionModule::Update(const ParticleSystemSettings& settings, ParticleSystemState& state, ParticleSystemParticles& ps,
                             size_t from, float dt, ParticleSystem& system)
{
    const size_t count = ps.GetParticleCount();
    if (from >= count)
        return;
    ps.SetUsesCollisionEvents(collisionMessages);
    Parameters p;
    p.bounceFactor = 1.0f - bounce;
    p.energyLoss = energyLossOnCollision;
    p.minKillSpeedSqr = minKillSpeed * minKillSpeed;
    p.radius = particleRadius;
    p.dampFactor = 1.0f - dampen;
    p.cache = quality > 0 ? &m_Cache : nullptr;
    p.raycaster = GetRaycastInterface();
    p.budget = state.raycastBudget;
    p.startIndex = from;
    // The ray window resumes where the last call stopped; a negative index or one past the
    // particles restarts it at from.
    if (state.nextRaycastIndex >= 0 && size_t(state.nextRaycastIndex) < count)
        p.startIndex = std::max(size_t(state.nextRaycastIndex), from);
    p.voxelSize = voxelSize;

    ParticleArray<ParticleCollisionHit> hits;
    // The records start uninitialized, so a detection pass must write each one from index from
    // onwards if it returns a count other than zero.
    hits.resize_uninitialized(count);
    const Counts counts = type == kCollisionWorld ? DetectWorldCollisions(settings, state, ps, from, dt, p, hits.data())
                                                  : DetectPlaneCollisions(state, ps, from, p, hits.data());
    // With 250 particles, from 0 and a budget of 100 at each call, the windows start at 0, 100 and
    // 200; the next index, 300, is past the end and restarts at 0. The sum is 64-bit so that it
    // cannot overflow before the clamp.
    const int64_t next = int64_t(p.budget) + int64_t(p.startIndex);
    state.nextRaycastIndex = int32_t(std::min<int64_t>(next, INT32_MAX));
    // Quality 0 casts without regard to the budget, so the difference can be negative and is held
    // at 0.
    const int64_t left = int64_t(p.budget) - int64_t(counts.rays);
    state.raycastBudget = left > 0 ? int32_t(left) : 0;
    // All counts at zero means that no record holds a hit, and without a raycaster the records
    // were not even written, so the response must not read them.
    if (counts.rays != 0 || counts.cached != 0 || counts.planeHits != 0)
    {
        ApplyCollisions(settings, state, ps, from, dt, p, hits.data(), system);
        if (ps.usesCollisionEvents)
            ps.collisionEvents.SortCollisionEventThreadArray();
    }
}

// ---- Detection ----

CollisionModule::Counts CollisionModule::DetectPlaneCollisions(const ParticleSystemState& state,
                                                               const ParticleSystemParticles& ps, size_t from,
                                                               const Parameters& p, ParticleCollisionHit* hits) const
{
    Counts counts;
    const size_t count = ps.GetParticleCount();
    const size_t planeCount = state.planes.size();
    for (size_t i = from; i < count; ++i)
    {
        ParticleCollisionHit& hit = hits[i];
        hit.plane.w = FLT_MAX;
        hit.exact = 0;
        // Collider 0 marks a plane that has no collider, which keeps plane collisions out of the
        // events.
        hit.colliderInstanceID = hit.rigidBodyOrColliderInstanceID = 0;
        const Vector3f& x = ps.position[i];
        for (size_t k = 0; k < planeCount; ++k)
        {
            const Vector4f& plane = state.planes[k];
            // The first plane within the radius wins, not the nearest, so slot order matters.
            // Points behind a plane have a negative distance and count as hits too.
            if (plane.x * x.x + plane.y * x.y + plane.z * x.z + plane.w <= p.radius)
            {
                hit.plane = plane;
                ++counts.planeHits;
                break;
            }
        }
    }
    return counts;
}

CollisionModule::Counts CollisionModule::DetectWorldCollisions(const ParticleSystemSettings& settings,
                                                               const ParticleSystemState& state,
                                                               const ParticleSystemParticles& ps, size_t from, float dt,
                                                               const Parameters& p, ParticleCollisionHit* hits)
{
    Counts counts;
    if (p.raycaster == nullptr)
        return counts;
    const size_t count = ps.GetParticleCount();
    const bool cached = p.cache != nullptr;
    // Without the cache the range is all of [from, count); with it, only the window [castFrom,
    // castEnd) gets rays.
    const size_t castFrom = cached ? p.startIndex : from;
    const size_t budget = p.budget > 0 ? size_t(p.budget) : 0;
    const size_t castEnd = cached ? std::min(count, castFrom + budget) : count;
    const bool local = settings.moveWithTransform;
    // For a positive voxelSize this is four voxels, the height of a cell: 2 units at 0.5.
    const float length = 4.0f * p.voxelSize > p.voxelSize ? 4.0f * p.voxelSize : p.voxelSize;
    auto segmentOf = [&](size_t i, Vector3f& start, Vector3f& end) {
        // The position is that of the step's end, so the start is recovered by taking back the
        // total velocity.
        start = ps.position[i] - dt * (ps.velocity[i] + ps.animatedVelocity[i]);
        end = ps.position[i];
        if (local)
        {
            start = state.localToWorld.MultiplyPoint3(start);
            end = state.localToWorld.MultiplyPoint3(end);
        }
    };
    auto clearHit = [&](size_t i) {
        ParticleCollisionHit& hit = hits[i];
        hit.plane.w = FLT_MAX;
        // An exact hit comes from a ray over the step itself. Cached mode casts longer rays and
        // shares planes between particles, so ApplyCollisions must still test whether the step
        // crosses the plane.
        hit.exact = cached ? 0 : 1;
        hit.colliderInstanceID = hit.rigidBodyOrColliderInstanceID = -1;
    };

    if (castEnd > castFrom)
    {
        const size_t rayCount = castEnd - castFrom;
        ParticleArray<RaycastSegment> segments;
        segments.resize_uninitialized(rayCount);
        for (size_t i = castFrom; i < castEnd; ++i)
        {
            RaycastSegment& segment = segments[i - castFrom];
            segment.userValue = 0.0f;
            // The fixed-length ray of a cached cell starts where the particle was.
            Vector3f start = ps.position[i] - dt * (ps.velocity[i] + ps.animatedVelocity[i]);
            Vector3f end = ps.position[i];
            if (cached)
            {
                const Vector3f d = end - start;
                const float m = Magnitude(d);
                // The length is fixed whatever the step, so the plane found can serve other
                // particles of the cell. A particle that did not move gets a ray of no length.
                end = start + (m > 0.0f ? d * (length / m) : Vector3f(0.0f, 0.0f, 0.0f));
            }
            segment.start = local ? state.localToWorld.MultiplyPoint3(start) : start;
            segment.end = local ? state.localToWorld.MultiplyPoint3(end) : end;
            clearHit(i);
        }
        ParticleArray<RaycastBatchResult> results;
        results.resize_uninitialized(rayCount);
        const int found = p.raycaster->RaycastBatch(segments.data(), int(rayCount), results.data(), collidesWith.m_Bits, cached);
        // Each ray sent is charged to the budget, whether it hit or not.
        counts.rays = rayCount;
        // The results list hits, not segments; segmentIndex leads back to the particle at castFrom
        // + segmentIndex.
        for (int r = 0; r < found; ++r)
        {
            const RaycastBatchResult& result = results[size_t(r)];
            if (result.segmentIndex < 0 || size_t(result.segmentIndex) >= rayCount)
                continue;
            Vector3f point = result.hit.point, normal = result.hit.normal;
            if (local)
            {
                point = state.worldToLocal.MultiplyPoint3(point);
                normal = state.worldToLocal.MultiplyVector3(normal);
            }
            ParticleCollisionHit& hit = hits[castFrom + size_t(result.segmentIndex)];
            // w comes from the converted normal and point, so the plane is in the same space as
            // the particle positions.
            hit.plane = Vector4f(normal.x, normal.y, normal.z, -Dot(normal, point));
            hit.colliderInstanceID = result.hit.colliderInstanceID;
            hit.rigidBodyOrColliderInstanceID = result.hit.bodyInstanceID;
            if (cached)
            {
                const RaycastSegment& segment = segments[size_t(result.segmentIndex)];
                // The key is built from the world-space segment, just as lookUp builds it, while
                // the stored plane is in simulation space. Changing the space on one side only
                // would make lookups miss.
                m_Cache.Insert(PlaneColliderCache::Key(segment.start, segment.end - segment.start, p.voxelSize),
                               PlaneColliderCache::Entry{hit.plane, hit.colliderInstanceID, hit.rigidBodyOrColliderInstanceID});
            }
        }
    }
    if (cached)
    {
        // The particles no ray went to this step are answered from the cells.
        auto lookUp = [&](size_t i) {
            clearHit(i);
            Vector3f start, end;
            segmentOf(i, start, end);
            PlaneColliderCache::Entry entry;
            if (m_Cache.Find(PlaneColliderCache::Key(start, end - start, p.voxelSize), entry))
            {
                hits[i].plane = entry.plane;
                hits[i].colliderInstanceID = entry.colliderInstanceID;
                hits[i].rigidBodyOrColliderInstanceID = entry.rigidBodyOrColliderInstanceID;
                ++counts.cached;
            }
        };
        for (size_t i = from; i < castFrom && i < count; ++i)
            lookUp(i);
        // Together with the window, the two loops cover [from, count) exactly once. With a budget
        // of 0 the window is empty and all particles are looked up.
        for (size_t i = std::max(castEnd, from); i < count; ++i)
            lookUp(i);
    }
    return counts;
}

// ---- Response ----

void CollisionModule::ApplyCollisions(const ParticleSystemSettings& settings, const ParticleSystemState& state,
                                      ParticleSystemParticles& ps, size_t from, float dt, const Parameters& p,
                                      ParticleCollisionHit* hits, ParticleSystem& system) const
{
    const bool world = type == kCollisionWorld;
    // The index advances only in the body, because after a kill slot i holds another particle that
    // still needs its turn.
    for (size_t i = from; i < ps.GetParticleCount();)
    {
        const ParticleCollisionHit& hit = hits[i];
        if (hit.plane.w == FLT_MAX)
        {
            ++i;
            continue;
        }
        const Vector3f n(hit.plane.x, hit.plane.y, hit.plane.z);
        const Vector3f V = ps.velocity[i] + ps.animatedVelocity[i];
        Vector3f contact;
        if (world)
        {
            const Vector3f D = dt * V;
            // The step's travel along the normal: negative when the particle heads into the
            // surface.
            const float H = Dot(n, D);
            // A step along the surface has no crossing point, exact or not.
            if ((H >= 0.0f && !hit.exact) || H == 0.0f)
            {
                ++i;
                continue;
            }
            const Vector3f prev = ps.position[i] - D;
            // The fraction of the step at which the plane is crossed: with an upward plane at
            // height 0, a fall from 1 to -1 gives H = -2 and f = 0.5.
            const float f = -(hit.plane.w + Dot(n, prev)) / H;
            // A cached plane has no bounds and may lie beyond this step, so the crossing must fall
            // inside it. The negated test rejects a NaN as well.
            if (!hit.exact && !(f >= 0.0f && f <= 1.0f))
            {
                ++i;
                continue;
            }
            // The small push along the normal puts the contact just in front of the plane instead
            // of on it.
            contact = prev + f * D + 0.00001f * n;
        }
        else
        {
            const float s = Dot(n, ps.position[i]) + hit.plane.w;
            const float nv = Dot(n, V);
            // The speed along the normal; at 0 the particle never reaches the radius distance, and
            // the division below would fail.
            if (s > p.radius || nv == 0.0f)
            {
                ++i;
                continue;
            }
            // Moves along V to where the distance equals the radius: s = 0.004, radius 0.01 and nv
            // = -2 give -0.003, so the contact lies 0.003 seconds back.
            contact = ps.position[i] + V * (-(s - p.radius) / nv);
        }

        // The part of the step past the contact, mirrored in front of the surface.
        Vector3f R = ps.position[i] - contact;
        R = p.dampFactor * (R - 2.0f * Dot(R, n) * n);
        // With normal (0, 1, 0), dampen 0 and bounce 0.5, an overshoot of (1, -1, 0) is mirrored
        // to (1, 1, 0) and then cut to (1, 0.5, 0).
        ps.position[i] = contact + R - p.bounceFactor * Dot(n, R) * n;
        const Vector3f W = p.dampFactor * (V - 2.0f * Dot(V, n) * n);
        // The bounce is worked out on the total velocity, so animatedVelocity is taken off again
        // to keep the sum equal to the reflected velocity.
        ps.velocity[i] = W - p.bounceFactor * Dot(n, W) * n - ps.animatedVelocity[i];
        // The collision sub-emitters fire here, when they join.
        ps.lifetime[i] -= p.energyLoss * ps.startLifetime[i];
        if (ps.usesCollisionEvents && hit.colliderInstanceID != 0)
        {
            ParticleCollisionEvent event;
            event.intersection = contact;
            event.normal = n;
            // The velocity before the bounce.
            event.velocity = V;
            if (settings.moveWithTransform)
            {
                // Events are reported in world space, so local simulations convert them here.
                event.intersection = state.localToWorld.MultiplyPoint3(contact);
                event.normal = state.localToWorld.MultiplyVector3(n);
                event.velocity = state.localToWorld.MultiplyVector3(V);
            }
            event.colliderInstanceID = hit.colliderInstanceID;
            event.rigidBodyOrColliderInstanceID = hit.rigidBodyOrColliderInstanceID;
            ps.collisionEvents.AddEvent(event);
        }

        // Reached only by particles that collided, so a slow particle in free flight is not
        // killed. A minKillSpeed of 0 kills none by speed, as no squared length is below 0.
        if (ps.lifetime[i] < 0.0f || SqrMagnitude(ps.velocity[i] + ps.animatedVelocity[i]) < p.minKillSpeedSqr)
        {
            // The last particle's record must follow it into slot i, and it has to be copied
            // before KillParticle changes the count.
            hits[i] = hits[ps.GetParticleCount() - 1];
            system.KillParticle(ps, i);
            continue;
        }
        ++i;
    }
}

// ---- Events ----

void CollisionEvents::SortCollisionEventThreadArray()
{
    ParticleArray<ParticleCollisionEvent>& events = m_Events[m_Current];
    // Puts the events of one body next to each other, which SendCollisionMessages needs to skip
    // repeats. The order within a body is unspecified.
    std::sort(events.data(), events.data() + events.size(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
        return a.rigidBodyOrColliderInstanceID < b.rigidBodyOrColliderInstanceID;
    });
}

namespace
{
// The id may name a game object or one of its components; one that resolves to neither gives null.
GameObject* GameObjectOfInstance(int32_t instanceID)
{
    Object* object = FindObjectByInstanceID(instanceID);
    if (GameObject* gameObject = CheckedObjectCast<GameObject>(object))
        return gameObject;
    Component* component = CheckedObjectCast<Component>(object);
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}
}

void CollisionEvents::SendCollisionMessages(ParticleSystem& system) const
{
    GameObject* own = system.GetGameObjectPtr();
    if (own == nullptr)
        return;
    const InstanceID ownID = own->GetInstanceID();
    const ParticleArray<ParticleCollisionEvent>& events = GetPrevious();
    int32_t lastSent = -1;
    for (size_t k = 0; k < events.size(); ++k)
    {
        const int32_t body = events[k].rigidBodyOrColliderInstanceID;
        // One pair of messages per body, however many particles hit it; this works only on sorted
        // events.
        if (body == lastSent)
            continue;
        GameObject* other = GameObjectOfInstance(body);
        if (other == nullptr)
            continue;
        const InstanceID otherID = other->GetInstanceID();
        // Each side receives the other game object as its argument.
        MessageArgs toSystem = MessageArgs::Pointer(kClassGameObject, other);
        own->SendMessageAny(kOnParticleCollision, toSystem);
        // A script may destroy either party: both are looked up again.
        own = CheckedObjectCast<GameObject>(FindObjectByInstanceID(ownID));
        other = CheckedObjectCast<GameObject>(FindObjectByInstanceID(otherID));
        // With the system's own object gone there is nobody left to notify or to name as the other
        // party, so the remaining events are dropped.
        if (own == nullptr)
            return;
        if (other != nullptr)
        {
            MessageArgs toOther = MessageArgs::Pointer(kClassGameObject, own);
            other->SendMessageAny(kOnParticleCollision, toOther);
            own = CheckedObjectCast<GameObject>(FindObjectByInstanceID(ownID));
            if (own == nullptr)
                return;
        }
        lastSent = body;
    }
}
