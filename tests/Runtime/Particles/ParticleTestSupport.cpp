// The particle tests' fixture.
#include "tests/Runtime/Particles/ParticleTestSupport.h"

#include "Runtime/Objects/GameObject.h"

// Builds stopped, empty particle systems with a known seed, which tests then play or fill with
// hand-made records. Pending jobs are synced before the base teardown, so particle work ends while
// the objects it uses still exist.
void ParticleTest::TearDown()
{
    ParticleSystem::SyncJobs();
    CameraTest::TearDown();
}

ParticleSystem& ParticleTest::MakeSystem(const char* name, uint32_t seed)
{
    GameObject& gameObject = MakeGameObject(name, {"Transform", "ParticleSystem"});
    ParticleSystem& system = *static_cast<ParticleSystem*>(gameObject.QueryComponentImplementation(kClassParticleSystem));
    system.Stop();
    system.Clear(true);
    system.GetSettings().randomSeed = seed;
    // Setting randomSeed only stores a number, so both generators must be restarted to take it up.
    system.m_InitialModule.ResetSeed(system.GetSettings());
    system.m_ShapeModule.ResetSeed(system.GetSettings());
    return system;
}

void ParticleTest::PlayFromSeed(ParticleSystem& system)
{
    system.m_InitialModule.ResetSeed(system.GetSettings());
    system.m_ShapeModule.ResetSeed(system.GetSettings());
    system.Play(true);
}

ParticleScriptRecord MakeRecord(const Vector3f& position, float lifetime, float size, const Vector3f& velocity)
{
    ParticleScriptRecord record{};
    record.position = position;
    record.velocity = velocity;
    record.lifetime = lifetime;
    // Equal lifetime and startLifetime make the particle start at age zero.
    record.startLifetime = lifetime;
    record.size = size;
    record.color = ColorRGBA32(255, 255, 255, 255);
    record.randomSeed = 12345;
    return record;
}
