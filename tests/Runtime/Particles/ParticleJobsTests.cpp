// The frame's update jobs: the same scene of systems stepped on the calling
// thread and on four workers gives bit-identical particle buffers, and jobs
// still running when a system is destroyed finish before it goes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Runtime/Particles/ParticleTestSupport.h"

namespace
{
template<class T>
void Append(std::vector<uint8_t>& out, const ParticleArray<T>& array)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(array.data());
    out.insert(out.end(), bytes, bytes + array.size() * sizeof(T));
}

// Flattens the particle arrays in a fixed order. The arrays carry no length marks, but a differing
// particle count changes the total size, which the test compares first.
std::vector<uint8_t> Snapshot(const ParticleSystem& system)
{
    const ParticleSystemParticles& ps = system.GetParticleData();
    std::vector<uint8_t> bytes;
    Append(bytes, ps.position);
    Append(bytes, ps.velocity);
    Append(bytes, ps.animatedVelocity);
    Append(bytes, ps.rotation);
    Append(bytes, ps.rotationalSpeed);
    Append(bytes, ps.size);
    Append(bytes, ps.color);
    Append(bytes, ps.randomSeed);
    Append(bytes, ps.lifetime);
    Append(bytes, ps.startLifetime);
    const ParticleSystemState& state = system.GetState();
    // The bounds belong to the state and not to the particle arrays, so they are added separately;
    // they too must not depend on how the work was split.
    for (const Vector3f* v : {&state.minBounds, &state.maxBounds})
    {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(v);
        bytes.insert(bytes.end(), b, b + sizeof(Vector3f));
    }
    return bytes;
}

// The floor y = -0.5 for every segment crossing it; keeps nothing, so that
// several workers may ask at once.
class FloorAtHalfBelow : public IRaycast
{
public:
    // Hits are packed at the front of results and the return value counts them. segmentIndex ties
    // each one to its segment, since segments that miss leave no entry. The caller needs room for
    // segmentCount results.
    int RaycastBatch(const RaycastSegment* segments, int segmentCount, RaycastBatchResult* results, uint32_t, bool) override
    {
        int found = 0;
        for (int k = 0; k < segmentCount; ++k)
        {
            // Heights of both ends above the floor. Past the test below exactly one is positive,
            // so a - b cannot be zero. For a = 0.3 and b = -0.1 the hit lies at 0.3 / 0.4 = 0.75
            // of the segment.
            const float a = segments[k].start.y + 0.5f, b = segments[k].end.y + 0.5f;
            if ((a > 0.0f) == (b > 0.0f))
                continue;
            RaycastBatchResult& r = results[found++];
            r.segmentIndex = k;
            r.hit.point = segments[k].start + (a / (a - b)) * (segments[k].end - segments[k].start);
            r.hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
            r.hit.colliderInstanceID = r.hit.bodyInstanceID = colliderID;
        }
        return found;
    }
    bool RaycastSingle(const Ray&, float, uint32_t, RaycastServiceHit&) override { return false; }
    // Set before the first update and only read by the workers after that.
    int32_t colliderID = 0;
};

class ParticleJobsTest : public ParticleTest
{
protected:
    // Eight systems of different modules and shapes, 60 frames of 1/30 s.
    std::vector<std::vector<uint8_t>> RunScene(JobScheduler* scheduler)
    {
        // This object and the raycast below live on the stack while the slots point at them, so
        // the slots must be cleared before the function returns.
        GravityOnlyPhysics physics(Vector3f(0, -9.81f, 0));
        IPhysicsSlot().Fill(&physics);
        // Every fourth system bounces off the floor: a plane, then the world.
        GameObject* floor = CreateGameObject("Floor", {"Transform"});
        Transform* floorTransform = static_cast<Transform*>(floor->QueryComponentImplementation(kClassTransform));
        floorTransform->SetPosition(Vector3f(0, -0.5f, 0));
        FloorAtHalfBelow raycast;
        raycast.colliderID = floorTransform->GetInstanceID();
        IRaycastSlot().Fill(&raycast);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 8; ++i)
        {
            // The seeds 100 to 107 are the same in both runs; with other seeds the buffers would
            // differ whatever the scheduler did.
            ParticleSystem& system = MakeSystem(("Jobs" + std::to_string(i)).c_str(), uint32_t(100 + i));
            system.m_EmissionModule.rate.scalar = 200.0f + 50.0f * float(i);
            system.m_InitialModule.startLifetime.scalar = 0.8f;
            system.m_InitialModule.gravityModifier = 0.2f * float(i % 3);
            // Gives the shape types 0 to 4, then the box for system 5, then 0 and 1 again.
            system.m_ShapeModule.type = i % 6 == 5 ? kShapeBox : i % 6;
            system.GetSettings().moveWithTransform = i % 2 == 0;
            system.m_VelocityModule->enabled = i % 3 == 0;
            system.m_ForceModule->enabled = i % 3 == 1;
            // Takes effect in system 4, whose force module is on because 4 % 3 is 1. Random
            // numbers drawn per frame are a likely place for results to depend on the order of the
            // jobs.
            system.m_ForceModule->randomizePerFrame = i == 4;
            system.m_ClampVelocityModule->enabled = i % 4 == 2;
            system.m_RotationModule->enabled = i % 2 == 1;
            // Systems 3 and 7: the first collides with the plane, the second through the raycast
            // slot. Gravity is raised to 1 for both, as the formula above gives them only 0 and
            // 0.2 and they have to reach the floor.
            if (i % 4 == 3)
            {
                CollisionModule& collision = *system.m_CollisionModule;
                collision.enabled = true;
                collision.type = i == 3 ? CollisionModule::kCollisionPlanes : CollisionModule::kCollisionWorld;
                collision.planes[0] = floorTransform;
                collision.dampen = 0.2f;
                collision.collisionMessages = true;
                system.m_InitialModule.gravityModifier = 1.0f;
            }
            TransformOf(system).SetPosition(Vector3f(float(i), 0, 0));
            PlayFromSeed(system);
            systems.push_back(&system);
        }
        size_t worldEvents = 0;
        for (int frame = 0; frame < 60; ++frame)
        {
            // The emitters climb 0.05 per frame. They are moved before the update begins, while no
            // job is reading them.
            for (size_t i = 0; i < systems.size(); ++i)
                TransformOf(*systems[i]).SetPosition(Vector3f(float(i), 0.05f * float(frame), 0));
            ParticleSystem::BeginUpdateAll(1.0f / 30.0f, scheduler);
            ParticleSystem::EndUpdateAll();
            // Read after EndUpdateAll, when the jobs of this frame have finished.
            worldEvents += systems[7]->GetParticleData().collisionEvents.GetCollisionEventCount();
        }
        std::vector<std::vector<uint8_t>> snapshots;
        for (ParticleSystem* system : systems)
        {
            // Empty buffers would compare equal without proving anything.
            EXPECT_GT(system->GetParticleCount(), 0u);
            snapshots.push_back(Snapshot(*system));
        }
        // Likewise shows that system 7 did hit the floor, so that the raycast path is part of the
        // comparison.
        EXPECT_GT(worldEvents, 0u);
        // Ends the scene here because a test calls RunScene twice and BeginUpdateAll must not step
        // the first run's systems again. It comes before the slots are cleared and the local
        // objects go. gtest still runs the fixture's own TearDown after the test body.
        CameraTest::TearDown();
        IPhysicsSlot().Clear();
        IRaycastSlot().Clear();
        return snapshots;
    }
};
}

TEST_F(ParticleJobsTest, FourWorkersGiveTheBuffersOfNone)
{
    // The schedulers differ only in the first argument, the number of workers; with 0 the jobs run
    // on the calling thread.
    JobScheduler inline0(0, 8, -1);
    JobScheduler workers(4, 8, -1);
    const std::vector<std::vector<uint8_t>> alone = RunScene(&inline0);
    const std::vector<std::vector<uint8_t>> shared = RunScene(&workers);
    ASSERT_EQ(alone.size(), shared.size());
    for (size_t i = 0; i < alone.size(); ++i)
    {
        // Stops here on a difference, since memcmp would otherwise read past the end of the
        // shorter buffer.
        ASSERT_EQ(alone[i].size(), shared[i].size()) << i;
        EXPECT_EQ(std::memcmp(alone[i].data(), shared[i].data(), alone[i].size()), 0) << i;
    }
}

TEST_F(ParticleJobsTest, ScriptOperationsAndDestructionWaitForTheJobs)
{
    JobScheduler workers(4, 8, -1);
    ParticleSystem& a = MakeSystem("Waited", 7);
    // 5,000 per second at steps of 0.1 s is 500 new particles per update, and the raised maximum
    // leaves room for them. This gives the jobs enough work to be likely still running when the
    // main thread touches the system.
    a.m_EmissionModule.rate.scalar = 5000.0f;
    a.m_InitialModule.maxNumParticles = 20000;
    PlayFromSeed(a);
    ParticleSystem& b = MakeSystem("Destroyed", 8);
    b.m_EmissionModule.rate.scalar = 5000.0f;
    b.m_InitialModule.maxNumParticles = 20000;
    PlayFromSeed(b);
    for (int frame = 0; frame < 10; ++frame)
    {
        ParticleSystem::BeginUpdateAll(0.1f, &workers);
        // Group B runs while the scripts' LateUpdate would: reading a system syncs first.
        a.Emit(1);
        EXPECT_GT(a.GetParticleCount(), 0u);
        ParticleSystem::EndUpdateAll();
    }
    ParticleSystem::BeginUpdateAll(0.1f, &workers);
    // Destroyed between begin and end, while its jobs may still be writing to its buffers. The
    // destruction has to wait for them, and EndUpdateAll must then manage without the system.
    DestroyObjectHighLevel(&b.GetGameObject(), true);
    ParticleSystem::EndUpdateAll();
    // Only the first system is left; the destroyed one has taken itself off the update list.
    EXPECT_EQ(ParticleSystem::GetUpdatingSystemCount(), 1u);
}
