// The collision module against values worked out by hand: plane contact and the
// bounce, energy loss and the kill speed, the world type's ray walk under a
// budget, which colliders each quality may hit, the voxel cache, and the events
// that become one message pair per body.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Runtime/Particles/ParticleTestSupport.h"

namespace
{
// Runs the collision module on a few hand-placed particles and compares velocities, positions and
// counts with values worked out beforehand. The fixture makes a system of the plane or the world
// type, Place adds particles to it, and Collide runs one update between allocating and freeing the
// module's cache. World systems get their hits from FloorRaycast, which a test puts in the raycast
// slot and which records each batch it is asked. The ray budget and the position of the walk live
// in the system's state, so a test that depends on them sets them before the step.
const float kDt = 0.02f;

// Answers every segment that crosses y = 0 with the floor's hit, and keeps what
// it was asked.
class FloorRaycast : public IRaycast
{
public:
    // Hits are packed at the front of the results and the return value tells how many there are.
    // The segment index leads each one back to the segment that asked.
    int RaycastBatch(const RaycastSegment* segments, int segmentCount, RaycastBatchResult* results, uint32_t,
                     bool staticOnly) override
    {
        calls.push_back(Call{segmentCount, staticOnly});
        int found = 0;
        for (int k = 0; k < segmentCount; ++k)
        {
            const RaycastSegment& s = segments[k];
            // A segment crosses when exactly one end lies above 0; an end at exactly 0 counts as
            // below. The two heights therefore differ, and the division that follows never has a
            // zero divisor.
            if ((s.start.y > 0.0f) == (s.end.y > 0.0f) || (staticOnly && bodyIsMoving))
                continue;
            // The share of the way to the floor: from y = 3 to y = -1 it is 3 / 4 = 0.75.
            const float f = s.start.y / (s.start.y - s.end.y);
            RaycastBatchResult& r = results[found++];
            r.segmentIndex = k;
            r.hit.point = s.start + f * (s.end - s.start);
            // Drops the rounding left by the interpolation, so the contact lies exactly on the
            // floor.
            r.hit.point.y = 0.0f;
            r.hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
            r.hit.colliderInstanceID = colliderID;
            r.hit.bodyInstanceID = bodyID;
        }
        return found;
    }
    bool RaycastSingle(const Ray&, float, uint32_t, RaycastServiceHit&) override { return false; }

    struct Call
    {
        int count;
        bool staticOnly;
    };
    std::vector<Call> calls;
    bool bodyIsMoving = false;
    int32_t colliderID = 0;
    int32_t bodyID = 0;
};

class ParticleCollisionTest : public ParticleTest
{
protected:
    void TearDown() override
    {
        // The raycast is a local of the test body and is gone by now, so the slot must not keep
        // pointing at it during the base class's teardown.
        IRaycastSlot().Clear();
        ParticleTest::TearDown();
    }

    // A system colliding with the floor y = 0 (a plane transform at the origin).
    ParticleSystem& PlaneSystem()
    {
        ParticleSystem& system = MakeSystem("Planes");
        CollisionModule& collision = *system.m_CollisionModule;
        collision.enabled = true;
        collision.type = CollisionModule::kCollisionPlanes;
        GameObject* floor = CreateGameObject("Floor", {"Transform"});
        collision.planes[0] = static_cast<Transform*>(floor->QueryComponentImplementation(kClassTransform));
        return system;
    }
    // A system colliding with the world at the quality.
    ParticleSystem& WorldSystem(const char* name, int quality)
    {
        ParticleSystem& system = MakeSystem(name);
        CollisionModule& collision = *system.m_CollisionModule;
        collision.enabled = true;
        collision.type = CollisionModule::kCollisionWorld;
        collision.quality = quality;
        return system;
    }
    // Particle i at the position with the velocity, full life of 1 s.
    static void Place(ParticleSystem& system, const Vector3f& position, const Vector3f& velocity)
    {
        ParticleSystemParticles& ps = system.GetParticleData();
        ps.AddParticle(MakeRecord(position, 1.0f, 1.0f, velocity));
        // The new particle is the last one. With a start lifetime of 1, an energy loss of 0.6
        // takes 0.6 off the remaining life.
        ps.startLifetime[ps.GetParticleCount() - 1] = 1.0f;
    }
    // The floor's collider as a live object, so that cached planes stay valid.
    void FillRaycast(FloorRaycast& raycast)
    {
        GameObject* body = CreateGameObject("Body", {"Transform"});
        raycast.colliderID = raycast.bodyID = body->QueryComponentImplementation(kClassTransform)->GetInstanceID();
        // The slot keeps a plain pointer, so the raycast has to outlive the steps that use it.
        IRaycastSlot().Fill(&raycast);
    }
    static void Collide(ParticleSystem& system, size_t from = 0)
    {
        CollisionModule& collision = *system.m_CollisionModule;
        // The cache is allocated and freed around a single update, so each call is a complete step
        // of its own. Particles are not moved along their velocity here; only the collision
        // response changes them.
        collision.AllocateCache(system.GetSettings(), system.GetState());
        collision.Update(system.GetSettings(), system.GetState(), system.GetParticleData(), from, kDt, system);
        CollisionModule::FreeCache(system.GetState());
    }
};

TEST_F(ParticleCollisionTest, PlanesCatchParticlesWithinTheRadiusAndBehind)
{
    ParticleSystem& system = PlaneSystem();
    Place(system, Vector3f(0, 0.005f, 0), Vector3f(0, -1, 0)); // within the 0.01 radius
    Place(system, Vector3f(1, -0.5f, 0), Vector3f(0, -1, 0));  // behind the plane
    Place(system, Vector3f(2, 0.5f, 0), Vector3f(0, -1, 0));   // well in front
    Place(system, Vector3f(3, 0.0f, 0), Vector3f(1, 0, 0));    // touching, moving along it
    Collide(system);
    const ParticleSystemParticles& ps = system.GetParticleData();
    EXPECT_GT(ps.velocity[0].y, 0.0f);
    EXPECT_GT(ps.velocity[1].y, 0.0f);
    EXPECT_FLOAT_EQ(ps.velocity[2].y, -1.0f);
    EXPECT_FLOAT_EQ(ps.position[2].y, 0.5f);
    // It is within the radius but has no speed into the plane, so it is neither reflected nor
    // pushed out to the radius.
    EXPECT_FLOAT_EQ(ps.velocity[3].x, 1.0f);
    EXPECT_FLOAT_EQ(ps.position[3].y, 0.0f);
}

TEST_F(ParticleCollisionTest, BounceAndDampenShapeTheReflectedVelocity)
{
    struct Case
    {
        float dampen, bounce;
        Vector3f velocity;
    } cases[] = {
        {0.0f, 1.0f, Vector3f(0, 2, 0)},
        {0.0f, 0.0f, Vector3f(0, 0, 0)},
        {0.5f, 1.0f, Vector3f(0, 1, 0)},
        {0.0f, 2.0f, Vector3f(0, 4, 0)},
    };
    // The particle comes in at speed 2. Without dampening it leaves at 2 x bounce, so a bounce of
    // 2 gives 4; a dampen of 0.5 gives 2 x 0.5 = 1.
    for (const Case& c : cases)
    {
        ParticleSystem& system = PlaneSystem();
        system.m_CollisionModule->dampen = c.dampen;
        system.m_CollisionModule->bounce = c.bounce;
        Place(system, Vector3f(0, 0.0f, 0), Vector3f(0, -2, 0));
        Collide(system);
        const Vector3f v = system.GetParticleData().velocity[0];
        EXPECT_NEAR(v.x, c.velocity.x, 1e-6f) << c.dampen << " " << c.bounce;
        EXPECT_NEAR(v.y, c.velocity.y, 1e-6f) << c.dampen << " " << c.bounce;
        EXPECT_NEAR(v.z, c.velocity.z, 1e-6f) << c.dampen << " " << c.bounce;
        // The animated part of the velocity is taken back out.
        EXPECT_GE(system.GetParticleData().position[0].y, 0.01f - 1e-6f);
    }
}

TEST_F(ParticleCollisionTest, EnergyLossAndTheKillSpeedEndParticles)
{
    struct Case
    {
        float energyLoss, minKillSpeed, dampen;
        int hits;
        size_t alive;
    } cases[] = {
        {0.6f, 0.0f, 0.0f, 2, 0},  // 1 - 1.2 < 0: dies at the second hit
        {0.5f, 0.0f, 0.0f, 2, 1},  // exactly 0 left: the next ageing ends it
        {0.0f, 1.0f, 0.55f, 1, 0}, // 2 x 0.45 = 0.9 after the bounce
        {0.0f, 1.0f, 0.0f, 1, 1},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = PlaneSystem();
        CollisionModule& collision = *system.m_CollisionModule;
        collision.energyLossOnCollision = c.energyLoss;
        collision.minKillSpeed = c.minKillSpeed;
        collision.dampen = c.dampen;
        Place(system, Vector3f(0, 0.0f, 0), Vector3f(0, -2, 0));
        for (int k = 0; k < c.hits; ++k)
        {
            ParticleSystemParticles& ps = system.GetParticleData();
            // An earlier hit may have removed the particle, and then there is no index 0 to reset.
            // Position and velocity restart for each hit, so only the lost lifetime adds up.
            if (ps.GetParticleCount() == 1)
            {
                ps.position[0] = Vector3f(0, 0, 0);
                ps.velocity[0] = Vector3f(0, -2, 0);
            }
            Collide(system);
        }
        EXPECT_EQ(system.GetParticleCount(), c.alive) << c.energyLoss << " " << c.minKillSpeed;
    }
}

TEST_F(ParticleCollisionTest, ABudgetWalksOverTheParticlesFrameByFrame)
{
    FloorRaycast raycast;
    FillRaycast(raycast);
    ParticleSystem& system = WorldSystem("World", 1);
    // High above the floor, so no ray hits and only the number of rays matters.
    for (int i = 0; i < 25; ++i)
        Place(system, Vector3f(float(i), 5.0f, 0), Vector3f(0, -1, 0));
    // With 25 particles and 10 rays a frame, the third frame takes the last 5 and does not wrap
    // around, leaving 5 of its budget unspent. The fourth frame starts a new walk.
    const int expected[] = {10, 10, 5, 10};
    for (int frame = 0; frame < 4; ++frame)
    {
        // An update spends from the budget, so it is refilled for each frame.
        system.GetState().raycastBudget = 10;
        raycast.calls.clear();
        Collide(system);
        ASSERT_EQ(raycast.calls.size(), 1u);
        EXPECT_EQ(raycast.calls[0].count, expected[frame]) << frame;
        EXPECT_TRUE(raycast.calls[0].staticOnly);
        EXPECT_EQ(system.GetState().raycastBudget, 10 - expected[frame]);
    }
}

TEST_F(ParticleCollisionTest, QualityZeroHitsMovingBodiesAndTheCacheAnswersTheRest)
{
    FloorRaycast raycast;
    FillRaycast(raycast);
    raycast.bodyIsMoving = true;
    for (int quality = 0; quality <= 1; ++quality)
    {
        ParticleSystem& system = WorldSystem("World", quality);
        // This is the position after the step. At speed 1 and 0.02 s it was at y = 0.01 one step
        // earlier, so its path crossed the floor.
        Place(system, Vector3f(0, -0.01f, 0), Vector3f(0, -1, 0));
        system.GetState().raycastBudget = 1;
        Collide(system);
        // Quality 1 asks for static colliders only, so the fake floor, marked as moving, does not
        // answer it.
        EXPECT_EQ(system.GetParticleData().velocity[0].y > 0.0f, quality == 0) << quality;
    }

    // A static floor learned by a ray answers a particle in the same cell and
    // direction without one; a cell never cast stays without a hit.
    raycast.bodyIsMoving = false;
    ParticleSystem& system = WorldSystem("Cached", 1);
    CollisionModule& collision = *system.m_CollisionModule;
    collision.voxelSize = 0.5f;
    Place(system, Vector3f(0.1f, 0.01f, 0.1f), Vector3f(0, -1, 0));
    system.GetState().raycastBudget = 1;
    Collide(system);
    EXPECT_EQ(collision.GetPlaneCache().Size(), 1u);
    // Cells are 0.5 wide, so 0.2 shares a cell in x and z with the first particle's 0.1, while 5.2
    // lies ten cells away.
    Place(system, Vector3f(0.2f, -0.005f, 0.2f), Vector3f(0, -1, 0));
    Place(system, Vector3f(5.2f, -0.005f, 5.2f), Vector3f(0, -1, 0));
    // Sent upwards, so the first particle is no longer heading for the floor in the second step.
    system.GetParticleData().velocity[0] = Vector3f(0, 1, 0);
    // Without a budget no ray can be cast, so a hit can come only from the cache.
    system.GetState().raycastBudget = 0;
    system.GetState().nextRaycastIndex = 0;
    Collide(system);
    EXPECT_GT(system.GetParticleData().velocity[1].y, 0.0f);
    EXPECT_LT(system.GetParticleData().velocity[2].y, 0.0f);
}

TEST_F(ParticleCollisionTest, EventsAreSortedByBodyAndPlanesMakeNone)
{
    FloorRaycast raycast;
    FillRaycast(raycast);
    ParticleSystem& system = WorldSystem("Events", 0);
    CollisionModule& collision = *system.m_CollisionModule;
    collision.collisionMessages = true;
    // One step back each particle was at y = 0.015, so all 100 paths cross the floor and each
    // makes one event.
    for (int i = 0; i < 100; ++i)
        Place(system, Vector3f(float(i), -0.005f, 0), Vector3f(0, -1, 0));
    Collide(system);
    CollisionEvents& events = system.GetParticleData().collisionEvents;
    EXPECT_EQ(events.GetCurrent().size(), 100u);
    // The step writes to the current array; the swap hands those events to the side that
    // GetCollisionEventCount reads.
    events.SwapCollisionEventArrays();
    EXPECT_EQ(events.GetCollisionEventCount(), 100u);

    // Turning the messages off empties both arrays.
    collision.collisionMessages = false;
    Place(system, Vector3f(0, 0.005f, 0), Vector3f(0, -1, 0));
    // Clearing the flag does nothing by itself; the next step does the emptying.
    Collide(system);
    EXPECT_EQ(events.GetCollisionEventCount(), 0u);
    EXPECT_EQ(events.GetCurrent().size(), 0u);

    ParticleSystem& planes = PlaneSystem();
    planes.m_CollisionModule->collisionMessages = true;
    Place(planes, Vector3f(0, 0.005f, 0), Vector3f(0, -1, 0));
    Collide(planes);
    // A plane is just a transform, with no collider or body to report, so its hits make no events
    // even with messages on.
    EXPECT_EQ(planes.GetParticleData().collisionEvents.GetCurrent().size(), 0u);
}

TEST(PlaneColliderCache, KeysSeparateCellsAndDirectionsAndTheCacheIsBounded)
{
    const Vector3f down(0, -1, 0);
    // With a voxel size of 0.5 the cells are 2 high, so y = 0.1 and y = 1.9 fall in the same one.
    EXPECT_EQ(PlaneColliderCache::Key(Vector3f(0.1f, 0.1f, 0.1f), down, 0.5f),
              PlaneColliderCache::Key(Vector3f(0.4f, 1.9f, 0.4f), down, 0.5f)); // cells 4 times taller
    // Along x, 0.1 lies in cell 0 and 0.6 in cell 1.
    EXPECT_NE(PlaneColliderCache::Key(Vector3f(0.1f, 0.1f, 0.1f), down, 0.5f),
              PlaneColliderCache::Key(Vector3f(0.6f, 0.1f, 0.1f), down, 0.5f));
    EXPECT_NE(PlaneColliderCache::Key(Vector3f(0.1f, 0.1f, 0.1f), down, 0.5f),
              PlaneColliderCache::Key(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, 1, 0), 0.5f));

    PlaneColliderCache cache;
    const PlaneColliderCache::Entry entry{Vector4f(0, 1, 0, 0), 0, 0};
    // Plain counting numbers serve as keys; all differ, so each insertion adds an entry until the
    // cache is exactly full.
    for (uint64_t k = 0; k < PlaneColliderCache::kMaxEntries; ++k)
        cache.Insert(k, entry);
    EXPECT_EQ(cache.Size(), PlaneColliderCache::kMaxEntries);
    // A new key in a full cache empties it first, so the bound is kept by starting over, not by
    // dropping a single entry.
    cache.Insert(PlaneColliderCache::kMaxEntries, entry);
    EXPECT_EQ(cache.Size(), 1u);
}
}
