// The particle buffer, the system's playback states and its update: sub-steps,
// looping, the start delay, speed, emission counts and their head start, the
// automatic seeds, the kill order and the frame's begin, sync and end.
#include <gtest/gtest.h>

#include <cmath>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Runtime/Particles/ParticleTestSupport.h"

namespace
{
// A system that only moves what it is given: no emission, no shape.
ParticleSystem& Quiet(ParticleSystem& system)
{
    system.m_EmissionModule.enabled = false;
    system.m_ShapeModule.enabled = false;
    return system;
}

// Force (0, 1, 0) on one particle at rest: after N explicit steps of h its
// height is h^2 (1 + 2 + ... + N), which tells the steps apart.
float HeightAfterOneUpdate(ParticleSystem& system, float dt)
{
    Quiet(system);
    system.m_ForceModule->enabled = true;
    system.m_ForceModule->x.scalar = 0.0f;
    system.m_ForceModule->z.scalar = 0.0f;
    system.Play(true);
    system.EmitParticle(MakeRecord(Vector3f(0, 0, 0)));
    system.UpdateImmediate(dt, false);
    return system.GetParticleData().position[0].y;
}
}

TEST(ParticleSystemParticles, OptionalArraysTakeTheirDefaults)
{
    ParticleSystemParticles ps;
    ps.SetUsesAxisOfRotation();
    EXPECT_TRUE(ps.usesAxisOfRotation);
    EXPECT_EQ(ps.axisOfRotation.size(), 0u);
    ps.SetCount(3);
    ParticleSystemParticles three;
    three.SetCount(3);
    three.SetUsesAxisOfRotation();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(three.axisOfRotation[i], Vector3f(0, 1, 0));

    three.SetNumEmitAccumulators(2);
    three.emitAccumulator[1][2] = 0.5f;
    three.SetNumEmitAccumulators(1);
    EXPECT_EQ(three.numEmitAccumulators, 1);
    three.SetNumEmitAccumulators(2);
    EXPECT_EQ(three.emitAccumulator[1][2], 0.0f);

    // Without rotational speed a record's angular velocity is ignored.
    ParticleScriptRecord record = MakeRecord(Vector3f(1, 2, 3));
    record.angularVelocity = 9.0f;
    three.AddParticle(record);
    EXPECT_EQ(three.GetParticleCount(), 4u);
    EXPECT_EQ(three.rotationalSpeed.size(), 0u);
    EXPECT_EQ(three.position[3], Vector3f(1, 2, 3));
    EXPECT_EQ(three.animatedVelocity[3], Vector3f(0, 0, 0));
    ParticleScriptRecord none[1];
    three.CopyToScriptRecords(none, 0);
}

TEST_F(ParticleTest, AFreshSystemIsStoppedAndNotAlive)
{
    ParticleSystem* system =
        static_cast<ParticleSystem*>(ProduceObject(kClassParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_TRUE(system->IsStopped());
    EXPECT_FALSE(system->IsPaused());
    EXPECT_FALSE(system->IsAlive());
    DestroyObject(system);
}

TEST_F(ParticleTest, PauseResumesAndStopRestartsAfterTheDelay)
{
    ParticleSystem& system = Quiet(MakeSystem("Playback"));
    system.GetSettings().startDelay = 0.05f;
    system.Play(true);
    EXPECT_TRUE(system.IsPlaying());
    system.UpdateImmediate(0.03f, false);
    EXPECT_EQ(system.GetState().t, 0.0f); // the delay is still running
    // 0.01 s past the delay is less than the 0.03 s step: it waits for the next frame.
    system.UpdateImmediate(0.03f, false);
    EXPECT_EQ(system.GetState().t, 0.0f);
    EXPECT_NEAR(system.GetState().accumulatedDt, 0.01f, 1e-6f);
    system.UpdateImmediate(0.03f, false);
    EXPECT_NEAR(system.GetState().t, 0.03f, 1e-6f);

    system.Pause();
    EXPECT_TRUE(system.IsPaused());
    EXPECT_FALSE(system.IsUpdating());
    const float t = system.GetState().t;
    system.Play(true);
    EXPECT_EQ(system.GetState().t, t);
    EXPECT_EQ(system.GetState().delayRemaining, 0.0f);

    system.Stop();
    system.Play(true);
    EXPECT_EQ(system.GetState().t, 0.0f);
    EXPECT_EQ(system.GetState().delayRemaining, 0.05f);
}

TEST_F(ParticleTest, StopKeepsTheSystemAliveUntilItsLastParticleDies)
{
    ParticleSystem& system = Quiet(MakeSystem("Stopping"));
    system.Play(true);
    system.EmitParticle(MakeRecord(Vector3f(0, 0, 0), 0.05f));
    system.Stop();
    EXPECT_TRUE(system.IsAlive());
    ParticleSystem::BeginUpdateAll(0.03f, nullptr);
    ParticleSystem::EndUpdateAll();
    EXPECT_TRUE(system.IsAlive());
    EXPECT_TRUE(system.IsPlaying());
    ParticleSystem::BeginUpdateAll(0.03f, nullptr);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsUpdating());
}

TEST_F(ParticleTest, ClearingAStoppedSystemTakesItOutOfTheUpdate)
{
    ParticleSystem& system = Quiet(MakeSystem("Cleared"));
    system.Play(true);
    system.EmitParticle(MakeRecord(Vector3f(0, 0, 0)));
    system.Stop();
    ASSERT_TRUE(system.IsUpdating());
    system.Clear(true);
    EXPECT_FALSE(system.IsUpdating());
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_EQ(system.GetState().minBounds, Vector3f(0, 0, 0));
}

TEST_F(ParticleTest, EmitAppendsAndLeavesTheSystemsOwnEmissionOff)
{
    ParticleSystem& system = MakeSystem("Emitting");
    system.Play(true);
    ASSERT_FALSE(system.GetState().stopEmitting);
    system.Emit(5);
    EXPECT_EQ(system.GetParticleCount(), 5u);
    EXPECT_TRUE(system.GetState().stopEmitting);
    system.Emit(0);
    EXPECT_EQ(system.GetParticleCount(), 5u);
    // Script particles: lifetime capped at the start lifetime, dead ones dropped.
    ParticleScriptRecord record = MakeRecord(Vector3f(0, 0, 0), 3.0f, 2.5f);
    record.startLifetime = 1.0f;
    system.EmitParticle(record);
    EXPECT_EQ(system.GetParticleData().lifetime[5], 1.0f);
    EXPECT_EQ(system.GetState().maxScriptParticleSize, 2.5f);
    system.EmitParticle(MakeRecord(Vector3f(0, 0, 0), 0.0f));
    EXPECT_EQ(system.GetParticleCount(), 6u);
}

TEST_F(ParticleTest, DeactivationClearsAndTheNextPlayRestarts)
{
    ParticleSystem& system = Quiet(MakeSystem("Deactivated"));
    system.Play(true);
    system.EmitParticle(MakeRecord(Vector3f(0, 0, 0)));
    system.UpdateImmediate(0.02f, false);
    system.GetGameObject().Deactivate(0);
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsUpdating());
    system.GetGameObject().Activate();
    system.Play(true);
    EXPECT_EQ(system.GetState().t, 0.0f);
}

TEST_F(ParticleTest, AwakeModeSixteenNeverPlaysOnItsOwn)
{
    ParticleSystem& system = Quiet(MakeSystem("Awake"));
    ASSERT_TRUE(system.GetSettings().playOnAwake);
    system.AwakeFromLoad(AwakeFromLoadMode(16));
    EXPECT_FALSE(system.IsPlaying());
    system.AwakeFromLoad(kActivateAwakeFromLoad);
    EXPECT_TRUE(system.IsPlaying());
}

TEST_F(ParticleTest, SubStepsAreAtMostThreeHundredthsOfASecond)
{
    // 0.07 s: three steps of 0.07 / 3; 0.03 s: one step.
    const float h = 0.07f / 3.0f;
    EXPECT_NEAR(HeightAfterOneUpdate(MakeSystem("Three"), 0.07f), 6.0f * h * h, 1e-7f);
    EXPECT_NEAR(HeightAfterOneUpdate(MakeSystem("One"), 0.03f), 0.03f * 0.03f, 1e-8f);
}

TEST_F(ParticleTest, LoopsWrapAndOneShotsHoldAtTheirEnd)
{
    ParticleSystem& looping = Quiet(MakeSystem("Looping"));
    looping.Play(true);
    looping.GetState().t = 4.99f;
    looping.UpdateImmediate(0.03f, false);
    EXPECT_NEAR(looping.GetState().t, 0.02f, 1e-5f);
    EXPECT_EQ(looping.GetState().loopCount, 1);

    ParticleSystem& once = Quiet(MakeSystem("Once"));
    once.GetSettings().looping = false;
    once.Play(true);
    once.GetState().t = 4.99f;
    once.UpdateImmediate(0.03f, false);
    EXPECT_EQ(once.GetState().t, 5.0f);
    EXPECT_TRUE(once.GetState().stopEmitting);
    EXPECT_TRUE(once.GetState().stopped);
    EXPECT_EQ(once.GetState().loopCount, 0);
}

TEST_F(ParticleTest, TheDelayCarriesWhatIsLessThanAStep)
{
    // Delay 1 s in frames of 0.4 s: nothing for two frames, then the 0.2 s left
    // run in steps of 0.4 / 14 s and the rest waits.
    ParticleSystem& system = Quiet(MakeSystem("Delayed"));
    system.GetSettings().startDelay = 1.0f;
    system.Play(true);
    system.UpdateImmediate(0.4f, false);
    system.UpdateImmediate(0.4f, false);
    EXPECT_EQ(system.GetState().t, 0.0f);
    system.UpdateImmediate(0.4f, false);
    const float h = 0.4f / 14.0f;
    EXPECT_GT(system.GetState().t, 5.0f * h);
    EXPECT_LT(system.GetState().accumulatedDt, h);
    EXPECT_NEAR(system.GetState().t + system.GetState().accumulatedDt, 0.2f, 1e-5f);
}

TEST_F(ParticleTest, ANegativeSpeedStopsTime)
{
    ParticleSystem& system = Quiet(MakeSystem("Backwards"));
    system.GetSettings().speed = -2.0f;
    system.Play(true);
    system.UpdateImmediate(0.5f, false);
    EXPECT_EQ(system.GetState().t, 0.0f);
}

TEST_F(ParticleTest, AutomaticSeedsCountUpFromTheProcessCounter)
{
    ParticleSystem& system = MakeSystem("Seeds", 0);
    ResetAutomaticParticleSeed();
    system.m_InitialModule.ResetSeed(system.GetSettings());
    EXPECT_EQ(system.m_InitialModule.m_Random.GetSeed(), 4920u);
    system.m_ShapeModule.ResetSeed(system.GetSettings());
    EXPECT_EQ(system.m_ShapeModule.m_Random.GetSeed(), 4921u);
    system.GetSettings().randomSeed = 77;
    system.m_InitialModule.ResetSeed(system.GetSettings());
    EXPECT_EQ(system.m_InitialModule.m_Random.GetSeed(), 77u);
}

TEST(EmissionModule, RateOverTimeCarriesTheFraction)
{
    EmissionModule emission;
    emission.rate.scalar = 10.0f;
    ParticleEmissionState state;
    state.accumulator = 0.6f;
    uint32_t total = 0, continuous = 0;
    emission.Emit(state, total, continuous, Vector3f(0, 0, 0), 1.0f, 1.05f, 0.05f, 5.0f);
    EXPECT_EQ(total, 1u);
    EXPECT_EQ(continuous, 1u);
    EXPECT_NEAR(state.accumulator, 0.1f, 1e-5f);
    EXPECT_NEAR(state.interval, 2.0f, 1e-4f);

    // Rate 0: only bursts, the fraction unchanged.
    emission.rate.scalar = 0.0f;
    emission.m_BurstCount = 2;
    emission.burstTimes[0] = 1.0f;
    emission.burstCounts[0] = 3;
    emission.burstTimes[1] = 1.05f;
    emission.burstCounts[1] = 7;
    state.accumulator = 0.25f;
    emission.Emit(state, total, continuous, Vector3f(0, 0, 0), 1.0f, 1.05f, 0.05f, 5.0f);
    EXPECT_EQ(state.interval, 1.0f);
    EXPECT_EQ(state.accumulator, 0.25f);
    // A burst at tBefore fires now, one at tAfter in the next step.
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(continuous, 0u);
    emission.Emit(state, total, continuous, Vector3f(0, 0, 0), 1.05f, 1.1f, 0.05f, 5.0f);
    EXPECT_EQ(total, 7u);
}

TEST(EmissionModule, BurstsOfAWrappingStepAndOfDistanceMode)
{
    EmissionModule emission;
    emission.rate.scalar = 0.0f;
    emission.m_BurstCount = 2;
    emission.burstTimes[0] = 0.0f;
    emission.burstCounts[0] = 2;
    emission.burstTimes[1] = 5.0f;
    emission.burstCounts[1] = 5;
    ParticleEmissionState state;
    uint32_t total = 0, continuous = 0;
    // The first step of a run fires the burst at 0; a wrap fires it and the one at the end.
    emission.Emit(state, total, continuous, Vector3f(0, 0, 0), 0.0f, 0.02f, 0.02f, 5.0f);
    EXPECT_EQ(total, 2u);
    emission.Emit(state, total, continuous, Vector3f(0, 0, 0), 4.99f, 0.01f, 0.02f, 5.0f);
    EXPECT_EQ(total, 7u);
    // Distance mode: nothing without motion, never bursts.
    emission.m_Type = EmissionModule::kEmissionTypeDistance;
    emission.rate.scalar = 4.0f;
    emission.Emit(state, total, continuous, Vector3f(0, 0, 0), 0.0f, 0.02f, 0.02f, 5.0f);
    EXPECT_EQ(total, 0u);
    state = ParticleEmissionState();
    emission.Emit(state, total, continuous, Vector3f(0, 30, 40), 0.0f, 0.5f, 0.5f, 5.0f);
    EXPECT_EQ(total, 100u);
}

TEST_F(ParticleTest, ContinuousParticlesGetAHeadStartAndBurstsNone)
{
    // One step of 0.02 s at rate 150 emits 3 continuous particles (0.0 + 3 = 3),
    // accumulator 0, interval 1/3: head starts 0, 1/3 and 2/3 of the step;
    // moving at speed 5 along z they start 0, 1/30 and 2/30 units out.
    ParticleSystem& system = MakeSystem("HeadStart");
    system.m_ShapeModule.enabled = false;
    system.m_EmissionModule.rate.scalar = 150.0f;
    system.m_InitialModule.startSpeed.scalar = 5.0f;
    PlayFromSeed(system);
    system.UpdateImmediate(0.02f, false);
    const ParticleSystemParticles& ps = system.GetParticleData();
    ASSERT_EQ(ps.GetParticleCount(), 3u);
    const float h = 0.02f;
    const float interval = 1.0f / (h * 150.0f);
    for (size_t k = 0; k < 3; ++k)
    {
        const float f = float(k) * interval;
        EXPECT_NEAR(ps.position[k].z, 5.0f * f * h, 1e-6f) << k;
        EXPECT_NEAR(ps.lifetime[k], 1.0f - f * h, 1e-6f) << k;
    }
}

TEST_F(ParticleTest, KilledParticlesAreReplacedByTheLastOnes)
{
    ParticleSystem& system = Quiet(MakeSystem("Killing"));
    system.Play(true);
    const float lifetimes[5] = {0.01f, 1.0f, 0.01f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i)
        system.EmitParticle(MakeRecord(Vector3f(float(i), 0, 0), lifetimes[i]));
    system.UpdateImmediate(0.02f, false);
    const ParticleSystemParticles& ps = system.GetParticleData();
    ASSERT_EQ(ps.GetParticleCount(), 3u);
    EXPECT_EQ(ps.position[0].x, 4.0f);
    EXPECT_EQ(ps.position[1].x, 1.0f);
    EXPECT_EQ(ps.position[2].x, 3.0f);
}

TEST_F(ParticleTest, LoweringTheCapTruncatesAtTheNextEmission)
{
    ParticleSystem& system = MakeSystem("Capped");
    system.m_EmissionModule.rate.scalar = 0.0f;
    PlayFromSeed(system);
    system.Emit(10);
    system.m_InitialModule.maxNumParticles = 4;
    system.Emit(3);
    EXPECT_EQ(system.GetParticleCount(), 4u);
}

TEST_F(ParticleTest, GravityAndFramesTooShortToSimulate)
{
    GravityOnlyPhysics physics(Vector3f(0, -10, 0));
    IPhysicsSlot().Fill(&physics);
    ParticleSystem& system = Quiet(MakeSystem("Falling"));
    system.m_InitialModule.gravityModifier = 0.5f;
    system.Play(true);
    system.EmitParticle(MakeRecord(Vector3f(0, 0, 0)));
    // A rotated emitter sees gravity in its own frame.
    TransformOf(system).SetRotation(EulerToQuaternion(Vector3f(0, 0, 3.14159265f * 0.5f)));
    ParticleSystem::BeginUpdateAll(0.02f, nullptr);
    ParticleSystem::EndUpdateAll();
    const Vector3f v = system.GetParticleData().velocity[0];
    EXPECT_NEAR(v.x, -0.1f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    // Under 0.0001 s nothing is prepared or simulated.
    ParticleSystem::BeginUpdateAll(0.00005f, nullptr);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(system.GetParticleData().velocity[0], v);
    IPhysicsSlot().Clear();
}

TEST_F(ParticleTest, BoundsHoldTheParticlesWithTheSizeMargin)
{
    ParticleSystem& system = Quiet(MakeSystem("Bounds"));
    system.m_InitialModule.startSize.scalar = 2.0f;
    system.Play(true);
    system.EmitParticle(MakeRecord(Vector3f(1, 2, 3)));
    system.EmitParticle(MakeRecord(Vector3f(-1, 0, 5)));
    // Script particles turn the closed form off, so the box follows the particles.
    system.UpdateImmediate(0.02f, false);
    const float m = 0.71f * 2.0f;
    EXPECT_NEAR(system.GetState().minBounds.x, -1.0f - m, 1e-5f);
    EXPECT_NEAR(system.GetState().maxBounds.z, 5.0f + m, 1e-5f);
    const AABB& box = system.GetRenderer()->GetLocalAABB();
    EXPECT_NEAR(box.m_Center.x, 0.0f, 1e-5f);
    EXPECT_NEAR(box.m_Extent.z, 1.0f + m, 1e-5f);
}

TEST_F(ParticleTest, DataCannotAskForEndlessParticlesOrSteps)
{
    // A billion particles a second at a billion times the speed: one update
    // simulates 100 steps of 0.03 s and keeps at most 100,000 particles.
    ParticleSystem& system = MakeSystem("Greedy");
    system.m_InitialModule.maxNumParticles = 2000000000;
    system.m_InitialModule.startLifetime.scalar = 100.0f;
    system.m_EmissionModule.rate.scalar = 1e9f;
    system.GetSettings().speed = 1e9f;
    PlayFromSeed(system);
    system.UpdateImmediate(0.02f, false);
    EXPECT_EQ(system.GetParticleCount(), 100000u);
    EXPECT_NEAR(system.GetState().t, 3.0f, 1e-3f);
}

TEST_F(ParticleTest, SubEmitterLifetimesAddUpAlongTheLongestChainAndCyclesEnd)
{
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    ParticleSystem& c = MakeSystem("C");
    ParticleSystem& d = MakeSystem("D");
    a.m_InitialModule.startLifetime.SetScalar(1.0f);
    b.m_InitialModule.startLifetime.SetScalar(2.0f);
    c.m_InitialModule.startLifetime.SetScalar(3.0f);
    d.m_InitialModule.startLifetime.SetScalar(4.0f);
    EXPECT_FLOAT_EQ(a.GetMaxSubEmitterLifetime(1.0f), 0.0f);

    // A -> B -> C -> A (a cycle), B -> B (itself), A -> D: the longest is 1 + 2 + 3.
    a.m_SubModule->subEmitterBirth = &b;
    a.m_SubModule->subEmitterDeath1 = &d;
    b.m_SubModule->subEmitterCollision = &c;
    b.m_SubModule->subEmitterDeath = &b;
    c.m_SubModule->subEmitterDeath = &a;
    EXPECT_FLOAT_EQ(a.GetMaxSubEmitterLifetime(1.0f), 6.0f);
    // From C the chain is C -> A -> B (back to C ends it) or C -> A -> D.
    EXPECT_FLOAT_EQ(c.GetMaxSubEmitterLifetime(3.0f), 3.0f + 1.0f + 4.0f);
}
