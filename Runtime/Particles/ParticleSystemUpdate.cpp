// The per-frame update of particle systems: the list of updating systems, the
// frame's preparation and job submission, the raycast budget, the sub-stepped
// simulation of one system (the job body), emission, bounds and the finish.
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Settings/QualitySettings.h"

// The updating systems and the frame's two job groups: group A holds the systems
// with a raycast budget (waited for at once), group B the others (running while
// the scripts' LateUpdate runs).
struct ParticleSystemManagerAccess
{
    // Holds bare pointers and does not own the systems. Each listed system stores its own slot in
    // m_ManagerIndex, and -1 there means it is not listed. The order is not stable, since Remove
    // moves the last entry into the freed slot.
    std::vector<ParticleSystem*, LabelAllocator<ParticleSystem*, kMemParticles>> systems;
    // True from the moment the frame's systems are prepared until SyncJobs picks up their results.
    // It is set even when the updates ran inline without a scheduler, because FinishUpdate is
    // still owed to the prepared systems.
    bool jobsPending = false;
    // Kept from BeginUpdateAll so that a later wait goes to the same scheduler that received the
    // jobs.
    JobScheduler* scheduler = nullptr;
    // -1 means there is no open group to wait for; WaitForGroup puts the ID back to -1.
    JobGroupID groupA = -1;
    JobGroupID groupB = -1;

    ParticleSystemManagerAccess() { systems.reserve(32); }

    static void Add(ParticleSystem& system)
    {
        // A second Add of a listed system does nothing, so a system holds one slot at most.
        if (system.m_ManagerIndex != -1)
            return;
        system.m_ManagerIndex = int32_t(Get().systems.size());
        Get().systems.push_back(&system);
    }
    static void Remove(ParticleSystem& system)
    {
        const int32_t index = system.m_ManagerIndex;
        if (index == -1)
            return;
        auto& systems = Get().systems;
        // Removal in constant time: with four systems, removing slot 1 moves the one from slot 3
        // into slot 1 and drops the tail. If the removed system is itself the last, it is briefly
        // given its own index again, which is why its -1 is written at the very end.
        ParticleSystem* last = systems.back();
        systems[size_t(index)] = last;
        last->m_ManagerIndex = index;
        systems.pop_back();
        system.m_ManagerIndex = -1;
    }
    static ParticleSystemManagerAccess& Get()
    {
        static ParticleSystemManagerAccess s_Manager;
        return s_Manager;
    }
    static void DistributeRaycastBudget();
    static void WaitForGroup(JobGroupID& group);
};

namespace
{
// Sub-steps are at most this long.
const float kMaxSubStep = 0.03f;
// Frames shorter than this simulate nothing.
const float kMinFrameDelta = 0.0001f;
// The seed offset of a new particle's start-speed draw.
const uint32_t kStartSpeedSeed = 0x96AA4DE3;
// Sub-steps one update may run: a playback speed or frame length from data
// beyond this simulates only this much (3 s in steps of 0.03 s).
const float kMaxSubStepsPerUpdate = 100.0f;
// Particles one system keeps at most, whatever its data asks for.
const uint64_t kMaxParticlesPerSystem = 100000;

bool IsGameObjectActive(const ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// Picks a step length that divides the scaled time evenly when the step is not fixed. For 0.05 s,
// ceil(0.05 / 0.03) is 2, so two steps of 0.025 s run; 0.02 s is one step as it stands. With a
// fixed step scaledDt is ignored, and 0.02 s stands in when there is no time manager.
float GetSubStepDuration(bool fixedTimeStep, float scaledDt)
{
    if (fixedTimeStep)
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    }
    if (scaledDt <= kMaxSubStep)
        return scaledDt;
    return scaledDt / std::ceil(scaledDt / kMaxSubStep);
}
}

void ParticleSystem::AddToManager() { ParticleSystemManagerAccess::Add(*this); }
void ParticleSystem::RemoveFromManager() { ParticleSystemManagerAccess::Remove(*this); }
size_t ParticleSystem::GetUpdatingSystemCount() { return ParticleSystemManagerAccess::Get().systems.size(); }
// The index is not checked here and must be below GetUpdatingSystemCount(). It may refer to
// another system after a removal.
ParticleSystem* ParticleSystem::GetUpdatingSystem(size_t index) { return ParticleSystemManagerAccess::Get().systems[index]; }

// ---- The frame ----

void ParticleSystem::BeginUpdateAll()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the delta is 0, which the overload below rejects at once.
    BeginUpdateAll(time != nullptr ? time->GetDeltaTime() : 0.0f, GetJobScheduler());
}

void ParticleSystem::BeginUpdateAll(float deltaTime, JobScheduler* scheduler)
{
    // Such a frame returns before SyncJobs, so anything still pending stays pending until the next
    // SyncJobs call.
    if (deltaTime < kMinFrameDelta)
        return;
    ParticleSystemManagerAccess& manager = ParticleSystemManagerAccess::Get();
    // Leftover jobs of a frame nobody finished are finished first.
    SyncJobs();
    auto& systems = manager.systems;
    // The index advances only past systems that stay: RemoveFromManager puts the last system into
    // slot i, and that one has yet to be looked at.
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem& system = *systems[i];
        if (!IsGameObjectActive(system))
        {
            system.RemoveFromManager();
            continue;
        }
        system.m_State.inUpdateAll = true;
        system.PrepareUpdate(deltaTime, false);
        ++i;
    }
    manager.jobsPending = true;
    // Must come after the preparation loop, whose merge of new particles changes the counts the
    // budget is split by, and before the grouping, which goes by m_RaycastBudget.
    ParticleSystemManagerAccess::DistributeRaycastBudget();

    int budgeted = 0;
    // BeginGroup is told how many jobs to expect, so this count has to use the same test,
    // m_RaycastBudget > 0, as the choice of group in the submission loop.
    for (ParticleSystem* system : systems)
        budgeted += system->m_RaycastBudget > 0;
    const int others = int(systems.size()) - budgeted;
    manager.scheduler = scheduler;
    manager.groupA = scheduler != nullptr && budgeted > 0 ? scheduler->BeginGroup(budgeted) : -1;
    manager.groupB = scheduler != nullptr && others > 0 ? scheduler->BeginGroup(others) : -1;
    for (ParticleSystem* system : systems)
    {
        // A job receives a single pointer, so the delta travels on the system itself.
        system->m_JobDeltaTime = deltaTime;
        const JobGroupID group = system->m_RaycastBudget > 0 ? manager.groupA : manager.groupB;
        // Without a scheduler both groups are -1, so the test stops before the null pointer is
        // used. The same fallback runs the update on the calling thread when a submission is
        // refused.
        if (group == -1 || !scheduler->SubmitJob(group, &ParticleSystem::UpdateJob, system, nullptr))
            UpdateJob(system);
    }
    // Only group A is waited for here. Group B may still be writing its systems' particles after
    // this returns, so code that touches them must call SyncJobs first.
    ParticleSystemManagerAccess::WaitForGroup(manager.groupA);
}

void ParticleSystemManagerAccess::WaitForGroup(JobGroupID& group)
{
    // The group is taken by reference and reset after the wait, which makes a second wait on the
    // same member a no-op.
    ParticleSystemManagerAccess& manager = Get();
    if (group != -1 && manager.scheduler != nullptr)
        manager.scheduler->WaitForGroup(group);
    group = -1;
}

// Runs on a job thread or inline from BeginUpdateAll. The render cache is rebuilt after the
// simulation because it is derived from the particles' final state for the frame.
int ParticleSystem::UpdateJob(void* data)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(data);
    system.Update(system.m_Particles, system.m_JobDeltaTime, false, kUpdateStepByStep, system.m_RaycastBudget);
    system.UpdateRenderCache();
    return 0;
}

// Evaluates the render-time modules once for all particles and keeps the result. The arrays are
// resized without being initialised, which works because EvaluateRenderModules then fills colours
// and sizes over the whole range [0, n).
void ParticleSystem::UpdateRenderCache()
{
    const size_t n = m_Particles.GetParticleCount();
    ParticleRenderCache& cache = m_RenderCache;
    cache.colors.resize_uninitialized(n);
    cache.sizes.resize_uninitialized(n);
    ParticleRenderArrays arrays;
    arrays.colors = cache.colors.data();
    arrays.sizes = cache.sizes.data();
    arrays.count = n;
    if (m_UVModule->enabled)
    {
        cache.sheetIndices.resize_uninitialized(n);
        arrays.sheetIndices = cache.sheetIndices.data();
    }
    else
    {
        cache.sheetIndices.clear();
    }
    EvaluateRenderModules(m_Particles, arrays, 0, n);
    cache.valid = true;
}

// Returns null when the cache can't be used, and the caller then has to evaluate the modules
// itself. Besides the valid flag, the sizes are compared: a changed particle count or a UV module
// switched on or off since the last fill also makes it stale. With 50 particles, sheetIndices must
// hold 50 entries with the module on and 0 with it off.
ParticleRenderCache* ParticleSystem::GetRenderCache()
{
    ParticleRenderCache& cache = m_RenderCache;
    const size_t n = m_Particles.GetParticleCount();
    const bool current = cache.valid && cache.colors.size() == n && cache.sheetIndices.size() == (m_UVModule->enabled ? n : 0);
    return current ? &cache : nullptr;
}

// Brings the particle data back under the caller's control: waits for running jobs, then finishes
// the listed systems. Repeated calls are cheap, since jobsPending is already false after the
// first.
void ParticleSystem::SyncJobs()
{
    ParticleSystemManagerAccess& manager = ParticleSystemManagerAccess::Get();
    if (!manager.jobsPending)
        return;
    // Group A was already waited for in BeginUpdateAll, so group B is the one that can still be
    // running.
    ParticleSystemManagerAccess::WaitForGroup(manager.groupB);
    // Every system whose job ran is finished, whatever the frame's length: its
    // frame data is released and its results reach its renderer.
    manager.jobsPending = false;
    for (size_t i = 0; i < manager.systems.size(); ++i)
        manager.systems[i]->FinishUpdate();
}

// Closes the frame in three steps: results are collected, collision messages go out, then systems
// that have run dry leave the list. Retirement comes last, so a system that has just lost its last
// particle can still deliver its messages.
void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    auto& systems = ParticleSystemManagerAccess::Get().systems;
    // Scripts answering the messages may destroy systems: the list is walked
    // by instance ID.
    std::vector<InstanceID> messaging;
    for (ParticleSystem* system : systems)
        if (system->m_CollisionModule->collisionMessages && IsGameObjectActive(*system))
            messaging.push_back(system->GetInstanceID());
    for (InstanceID id : messaging)
    {
        // An earlier message in this loop may have destroyed or deactivated this system, so both
        // conditions are checked again just before use.
        ParticleSystem* system = CheckedObjectCast<ParticleSystem>(FindObjectByInstanceID(id));
        if (system == nullptr || !IsGameObjectActive(*system))
            continue;
        CollisionEvents& events = system->m_Particles.collisionEvents;
        events.SwapCollisionEventArrays();
        events.SendCollisionMessages(*system);
    }
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem& system = *systems[i];
        // Having no particles is not enough to retire: a system between two bursts stays listed.
        // It leaves when emission has also stopped. As in BeginUpdateAll, the index stays put
        // after a removal.
        if (system.m_Particles.GetParticleCount() == 0 && system.m_State.playing && system.m_State.stopEmitting)
        {
            system.m_State.playing = false;
            system.RemoveFromManager();
            continue;
        }
        ++i;
    }
}

// Splits the frame's raycast budget in three passes: count the systems that share it, give each an
// equal share capped by its particle count, then hand what is left to systems still short, in list
// order.
void ParticleSystemManagerAccess::DistributeRaycastBudget()
{
    auto& systems = Get().systems;
    int budgeted = 0;
    for (ParticleSystem* system : systems)
    {
        const CollisionModule& collision = *system->m_CollisionModule;
        const int q = collision.GetQuality();
        if (q != system->m_CachedCollisionQuality)
        {
            system->m_RaycastSkipInterval = system->m_RaycastSkipCountdown = q == 2 ? 4 : 0;
            system->m_CachedCollisionQuality = q;
        }
        system->m_RaycastBudget = 0;
        const bool takesPart = IsGameObjectActive(*system) && collision.enabled && collision.IsWorldCollision() &&
                               system->m_RaycastSkipCountdown == 0;
        if (!takesPart)
            continue;
        // At quality 0 or below a system gets one ray per particle and draws nothing from the
        // shared budget.
        if (q <= 0)
            system->m_RaycastBudget = int32_t(system->m_Particles.GetParticleCount());
        else
            ++budgeted;
    }
    if (budgeted == 0)
        return;
    QualitySettings* quality = GetQualitySettingsPtr();
    int32_t left = quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0;
    // With a budget of 100 and three systems of 10, 200 and 200 particles, the share is 33 and the
    // first round grants 10, 33 and 33. The 24 left over all go to the second system, which ends
    // with 57.
    const int32_t share = left / budgeted > 0 ? left / budgeted : 0;
    // Repeats the takesPart test of the first pass together with quality 1 or higher. The two must
    // stay in step, or the divisor no longer matches the systems that receive a share.
    auto isBudgeted = [](const ParticleSystem& system) {
        const CollisionModule& collision = *system.m_CollisionModule;
        return collision.GetQuality() >= 1 && IsGameObjectActive(system) && collision.enabled && collision.IsWorldCollision() &&
               system.m_RaycastSkipCountdown == 0;
    };
    for (ParticleSystem* system : systems)
    {
        if (!isBudgeted(*system))
            continue;
        const int32_t count = int32_t(system->m_Particles.GetParticleCount());
        system->m_RaycastBudget = share < count ? share : count;
        // Clamping at 0 also covers a negative budget from the settings, which would otherwise be
        // added as a negative extra in the last pass.
        left = left - system->m_RaycastBudget > 0 ? left - system->m_RaycastBudget : 0;
    }
    for (ParticleSystem* system : systems)
    {
        if (isBudgeted(*system))
        {
            const int32_t missing = int32_t(system->m_Particles.GetParticleCount()) - system->m_RaycastBudget;
            const int32_t extra = missing < left ? missing : left;
            system->m_RaycastBudget += extra;
            left -= extra;
        }
        if (system->m_RaycastSkipCountdown == 0)
            system->m_RaycastSkipCountdown = system->m_RaycastSkipInterval;
        else
            --system->m_RaycastSkipCountdown;
    }
}

// ---- One system ----

void ParticleSystem::UpdateImmediate(float deltaTime, bool fixedTimeStep)
{
    // A job of the current frame may still be working on this system's particles, so it has to end
    // before they are prepared and simulated here.
    SyncJobs();
    PrepareUpdate(deltaTime, fixedTimeStep);
    // A raycast budget of 0 is passed, as this path takes no share of the frame's distribution.
    Update(m_Particles, deltaTime, fixedTimeStep, kUpdateStepByStep, 0);
    UpdateRenderCache();
    FinishUpdate();
}

// Gathers what the simulation needs from other objects, such as the transform, physics gravity and
// renderer settings, into m_State, so that the job can read copies. FinishUpdate has to follow,
// because it frees the module caches allocated here.
void ParticleSystem::PrepareUpdate(float dt, bool)
{
    ParticleSystemState& state = m_State;
    m_RenderCache.valid = false;
    // Read before RefreshTransformState brings localToWorld up to date; the difference between the
    // two positions gives the emitter velocity. Moving 0.5 units in 0.02 s gives 25 units per
    // second.
    const Vector3f oldTranslation = state.localToWorld.GetPosition();
    RefreshTransformState();
    // When the system is not playing or the delta is tiny, the previous velocity is kept, which
    // also avoids dividing by almost zero.
    if (state.playing && dt > kMinFrameDelta)
        state.emitterVelocity =
            m_Settings.moveWithTransform ? Vector3f(0.0f, 0.0f, 0.0f) : (state.localToWorld.GetPosition() - oldTranslation) / dt;
    IPhysics* physics = GetIPhysics();
    state.physicsGravity = physics != nullptr ? physics->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
    const ParticleSystemRenderer* renderer = GetRenderer();
    state.rendererMode = renderer != nullptr ? renderer->GetRenderMode() : -1;
    state.rendererVelocityScale = renderer != nullptr ? renderer->GetVelocityScale() : 0.0f;
    state.rendererLengthScale = renderer != nullptr ? renderer->GetLengthScale() : 0.0f;
    MergeNewParticles();
    if (state.rendererMode == kParticleRenderMesh)
        ParticleSystemRenderer::SetUsesAxisOfRotationRecursive(*this, true);
    if (m_RotationModule->enabled || m_RotationBySpeedModule->enabled)
    {
        // The waiting particles need the array as well as the live ones, since MergeNewParticles
        // copies one set into the other.
        if (!m_Particles.usesRotationalSpeed)
            m_Particles.SetUsesRotationalSpeed();
        if (!m_NewParticles.usesRotationalSpeed)
            m_NewParticles.SetUsesRotationalSpeed();
    }
    if (m_CollisionModule->enabled)
        m_CollisionModule->AllocateCache(m_Settings, state);
    if (m_ExternalForcesModule->enabled)
        m_ExternalForcesModule->AllocateCache(m_Settings, state);
}

void ParticleSystem::Update(ParticleSystemParticles& ps, float dt, bool fixedTimeStep, int mode, int raycastBudget)
{
    ParticleSystemState& state = m_State;
    state.raycastBudget = raycastBudget;
    float scaledDt = ClampPositive(m_Settings.speed) * dt;
    // Caps the time simulated in one update at 100 steps of the length in use: a fixed step of
    // 0.02 s allows 2 s. Time beyond the cap is dropped, not carried over.
    const float longest = (fixedTimeStep ? GetSubStepDuration(true, 0.0f) : kMaxSubStep) * kMaxSubStepsPerUpdate;
    scaledDt = scaledDt < longest ? scaledDt : longest;
    const float h = GetSubStepDuration(fixedTimeStep, scaledDt);
    // A zero speed or delta ends here with particles and bounds untouched. It also keeps a
    // near-zero h away from the division in SimulateSubSteps.
    if (h < 0.00001f)
        return;
    if (state.playing)
    {
        // Time that does not fill a whole step stays in accumulatedDt for the next update. With a
        // fixed step of 0.02 s, a frame of 0.05 s runs two steps and leaves about 0.01 s.
        state.accumulatedDt += scaledDt;
        // Distance emission happens once for the whole update, ahead of the sub-steps, while the
        // other types emit inside each sub-step. The test in SimulateSubSteps is the exact
        // counterpart, so a system emits by one path or the other.
        if (m_EmissionModule.IsDistanceType() && !state.stopEmitting)
        {
            const float length = m_Settings.lengthInSec;
            float tEnd = state.t + state.accumulatedDt;
            // A looping system wraps: t 4.9 plus 0.2 in a length of 5 ends at 0.1. Otherwise the
            // end is held at the length.
            tEnd = m_Settings.looping ? std::fmod(tEnd, length) : (tEnd < length ? tEnd : length);
            uint32_t total = 0, continuous = 0;
            if (m_EmissionModule.enabled)
                m_EmissionModule.Emit(state.emissionState, total, continuous, state.emitterVelocity, state.t, tEnd, scaledDt,
                                      length);
            EmitParticles(ps, tEnd, scaledDt, continuous, total, 0.0f);
        }
    }
    SimulateSubSteps(ps, 0, h, mode);
    UpdateBounds(ps);
}

void ParticleSystem::SimulateSubSteps(ParticleSystemParticles& ps, size_t from, float h, int mode)
{
    ParticleSystemState& state = m_State;
    const ParticleSystemSettings& settings = m_Settings;
    if (state.delayRemaining > 0.0f)
    {
        // The start delay eats the accumulated time first. A delay of 0.05 with 0.02 accumulated
        // leaves a delay of 0.03 and nothing to simulate; a delay of 0.01 with 0.03 accumulated
        // leaves 0.02 to simulate.
        const float r = state.delayRemaining - state.accumulatedDt;
        state.accumulatedDt = r > 0.0f ? 0.0f : -r;
        state.delayRemaining = r > 0.0f ? r : 0.0f;
    }
    if (state.accumulatedDt < h)
        return;
    // Serves just to work out the steps remaining for emission; the loop itself runs for as long
    // as a full step of accumulated time is left.
    const int steps = int(state.accumulatedDt / h);
    for (int k = 0; state.accumulatedDt >= h; ++k)
    {
        const float tBefore = state.t;
        state.t += h;
        if (settings.looping)
        {
            // For a length of 5, a step from 4.99 by 0.02 reaches 5.01 and wraps to 0.01, counting
            // one more loop. The overshoot is kept, so no time is lost at the seam.
            if (state.t > settings.lengthInSec)
            {
                state.t -= settings.lengthInSec;
                state.loopCount += 1;
            }
        }
        else
        {
            state.t = state.t < settings.lengthInSec ? state.t : settings.lengthInSec;
        }
        const float tAfter = state.t;
        // The steps still to come after this one: 2, 1, 0 for three steps. StartParticles uses it
        // to set a new particle back along the emitter's path.
        const float remaining = float(steps - 1 - k);
        // Set before the emission test below, so the step that reaches the end of a non-looping
        // system emits nothing more.
        if (!settings.looping && tAfter >= settings.lengthInSec)
            state.stopped = state.stopEmitting = true;
        // Existing particles advance before new ones are emitted. StartParticles already gives a
        // new particle its part of this step, so the other order would age it twice.
        if (mode == kUpdateStepByStep)
            UpdateModulesIncremental(ps, from, h);
        if (!m_EmissionModule.IsDistanceType() && !state.stopEmitting)
        {
            uint32_t total = 0, continuous = 0;
            // Called in every mode, so the emission state moves on even when no particles are
            // created from the counts.
            if (m_EmissionModule.enabled)
                m_EmissionModule.Emit(state.emissionState, total, continuous, state.emitterVelocity, tBefore, tAfter, h,
                                      settings.lengthInSec);
            if (mode == kUpdateStepByStep)
                EmitParticles(ps, tAfter, h, continuous, total, remaining);
        }
        state.accumulatedDt -= h;
        MergeNewParticles();
        // Refreshes the bounds between steps while external forces are on. It is skipped after the
        // last step, as Update recomputes them at the end anyway.
        if (mode == kUpdateStepByStep && state.accumulatedDt >= h && m_ExternalForcesModule->enabled)
            UpdateBounds(ps);
    }
}

// Runs the simulation modules over [from, to), either for all particles in a step or for a single
// newborn from StartParticles. The order counts: the velocity clamp comes after the velocity and
// force modules, and rotation by speed comes after the clamp, so each works on what the earlier
// ones left.
void ParticleSystem::UpdateModules(ParticleSystemParticles& ps, size_t from, size_t to, float dt)
{
    const ParticleSystemSettings& settings = m_Settings;
    const ParticleSystemState& state = m_State;
    m_InitialModule.Update(settings, state, ps, from, to, dt);
    if (m_RotationModule->enabled)
        m_RotationModule->Update(ps, from, to);
    if (m_VelocityModule->enabled)
        m_VelocityModule->Update(settings, state, ps, from, to);
    if (m_ForceModule->enabled)
        m_ForceModule->Update(settings, state, ps, from, to, dt);
    if (m_ExternalForcesModule->enabled)
        m_ExternalForcesModule->Update(settings, state, ps, from, to, dt);
    if (m_ClampVelocityModule->enabled)
        m_ClampVelocityModule->Update(settings, state, ps, from, to);
    if (m_RotationBySpeedModule->enabled)
        m_RotationBySpeedModule->Update(ps, from, to);
}

void ParticleSystem::KillParticle(ParticleSystemParticles& ps, size_t i)
{
    // The death sub-emitters fire here, when they join.
    const size_t last = ps.GetParticleCount() - 1;
    // The last particle overwrites the dead one, so the order of particles changes and slot i now
    // holds one not yet visited. Callers must not advance their index after a kill. There must be
    // at least one particle.
    ps.CopyElement(i, last);
    ps.SetCount(last);
}

// One full step for existing particles: modules, ageing, movement, rotation, then collisions. The
// dead are removed before the movement so that the later loops and the collision module skip them.
void ParticleSystem::UpdateModulesIncremental(ParticleSystemParticles& ps, size_t from, float h)
{
    UpdateModules(ps, from, ps.GetParticleCount(), h);
    for (size_t i = from; i < ps.GetParticleCount();)
    {
        ps.lifetime[i] -= h;
        // A lifetime of exactly 0 survives this step; the particle dies once the value turns
        // negative.
        if (ps.lifetime[i] < 0.0f)
            KillParticle(ps, i);
        else
            ++i;
    }
    // Read again here because the kills above may have lowered it.
    const size_t count = ps.GetParticleCount();
    for (size_t i = from; i < count; ++i)
        ps.position[i] += (ps.velocity[i] + ps.animatedVelocity[i]) * h;
    if (ps.usesRotationalSpeed)
        for (size_t i = from; i < count; ++i)
            ps.rotation[i] += h * ps.rotationalSpeed[i];
    // The birth sub-emitters run before the collisions here, when they join.
    if (m_CollisionModule->enabled)
        m_CollisionModule->Update(m_Settings, m_State, ps, from, h, *this);
}

void ParticleSystem::EmitParticles(ParticleSystemParticles& ps, float t, float dt, uint32_t continuousCount, uint32_t totalCount,
                                   float remainingSteps)
{
    if (totalCount == 0)
        return;
    const size_t m = ps.GetParticleCount();
    // Added in 64 bits, so a large requested count can't wrap round before the cap is applied.
    const uint64_t wanted = uint64_t(m) + totalCount;
    // A negative maximum becomes a huge unsigned number, for example -1 becomes 4294967295, and
    // the next line brings it down to 100000.
    uint64_t cap = uint64_t(uint32_t(m_InitialModule.maxNumParticles));
    cap = cap < kMaxParticlesPerSystem ? cap : kMaxParticlesPerSystem;
    const size_t n = size_t(wanted < cap ? wanted : cap);
    // With 90 live, 20 wanted and a cap of 100, n is 100 and the ten from index 90 are started. If
    // the cap was lowered below the live count, say 80 live and a cap of 50, the tail is cut to 50
    // and nothing is started.
    const size_t from = n < m ? n : m;
    ps.SetCount(n);
    Matrix4x4f emitMatrix;
    if (!m_Settings.moveWithTransform)
        emitMatrix = m_State.localToWorld;
    StartParticles(ps, emitMatrix, from, dt, t, continuousCount, remainingSteps);
}

void ParticleSystem::StartParticles(ParticleSystemParticles& ps, const Matrix4x4f& emitMatrix, size_t from, float dt, float t,
                                    uint32_t continuousCount, float remainingSteps)
{
    ParticleSystemState& state = m_State;
    // The initial and shape modules must run first: the speed loop below multiplies the velocity
    // they leave in each particle rather than setting it from scratch.
    m_InitialModule.Start(m_Settings, state, ps, emitMatrix, from, t);
    if (m_ShapeModule.enabled)
        m_ShapeModule.Start(state, ps, emitMatrix, from);

    const float nt = t / m_Settings.lengthInSec;
    const Vector3f inherited = state.emitterVelocity * m_InitialModule.inheritVelocity;
    MinMaxCurve& startSpeed = m_InitialModule.startSpeed;
    const bool randomSpeed = startSpeed.minMaxState != kMinMaxScalar;
    for (size_t i = from; i < ps.GetParticleCount(); ++i)
    {
        // A constant speed needs no draw.
        const float r = randomSpeed ? ParticleRandomFloat(ps.randomSeed[i], kStartSpeedSeed) : 0.0f;
        ps.velocity[i] = ps.velocity[i] * startSpeed.Evaluate(nt, r) + inherited;
    }

    const ParticleEmissionState& emission = state.emissionState;
    for (size_t i = from; i < ps.GetParticleCount();)
    {
        const size_t k = i - from;
        float f = 0.0f;
        if (k < continuousCount)
        {
            // The part of the step this particle has already lived. With an accumulator of 0.5 and
            // an interval of 0.25, particle k = 2 gets 0.625. Particles past continuousCount keep
            // 0 and begin at the step's end.
            f = (float(k) + emission.accumulator) * emission.interval;
            f = f < 0.0f ? 0.0f : (f < 1.0f ? f : 1.0f);
        }
        const float fdt = f * dt;
        UpdateModules(ps, i, i + 1, fdt);
        // The emitter is already at its position for the end of the frame, so the spawn point is
        // moved back to where it was at birth. At velocity 10, dt 0.02, f 0.25 and two steps
        // remaining, that is 10 * 2.25 * 0.02 = 0.45 units.
        ps.position[i] -= state.emitterVelocity * (f + remainingSteps) * dt;
        ps.lifetime[i] -= fdt;
        // A very short-lived particle can die within its first partial step. The swapped-in
        // particle then takes slot i and is handled next.
        if (ps.lifetime[i] < 0.0f)
        {
            KillParticle(ps, i);
            continue;
        }
        ps.position[i] += (ps.velocity[i] + ps.animatedVelocity[i]) * fdt;
        if (ps.usesRotationalSpeed)
            ps.rotation[i] += fdt * ps.rotationalSpeed[i];
        ++i;
    }
}

// Appends the waiting particles to the live ones and empties the waiting buffer. The live buffer
// grows first so that the copy at offset m has room, and the render cache becomes stale because it
// lacks the added particles.
void ParticleSystem::MergeNewParticles()
{
    const size_t n = m_NewParticles.GetParticleCount();
    if (n == 0)
        return;
    m_RenderCache.valid = false;
    const size_t m = m_Particles.GetParticleCount();
    m_Particles.SetCount(m + n);
    m_Particles.CopyFrom(m_NewParticles, m, m_Particles.usesAxisOfRotation, m_Particles.numEmitAccumulators > 0);
    m_NewParticles.SetCount(0);
}

// Computes the box in one of two ways: from the ranges of the module curves when the system can be
// simulated procedurally, otherwise from the actual particle positions. Both are then widened by
// the largest particle size.
void ParticleSystem::UpdateBounds(const ParticleSystemParticles& ps)
{
    ParticleSystemState& state = m_State;
    const size_t count = ps.GetParticleCount();
    if (count == 0)
    {
        state.minBounds = state.maxBounds = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    Vector3f lo, hi;
    // As CanSimulateProcedurally, with the renderer as the frame's preparation saw it.
    const bool procedural =
        state.rendererMode != kParticleRenderStretched && state.supportsProcedural && !state.proceduralDisabled;
    if (procedural)
    {
        float lifetimeLo, L, vmin, vmax;
        m_InitialModule.startLifetime.GetRange(lifetimeLo, L);
        m_InitialModule.startSpeed.GetRange(vmin, vmax);
        // The extremes of travel along z over the longest lifetime. With speeds from -2 to 5 and L
        // = 3 they are -6 and 15. The fmin and fmax with 0 below keep the emitter's origin inside
        // the box.
        const float nearTravel = L * vmin, farTravel = L * vmax;
        lo = Vector3f(0.0f, 0.0f, std::fmin(0.0f, std::fmin(nearTravel, farTravel)));
        hi = Vector3f(0.0f, 0.0f, std::fmax(0.0f, std::fmax(nearTravel, farTravel)));
        if (m_ShapeModule.enabled)
            m_ShapeModule.CalculateProceduralBounds(lo, hi, state.emitterScale, nearTravel, farTravel);
        // The fall after L seconds, g L² / 2. For -9.81 on one axis and L = 2 this is -19.62,
        // which lowers lo on that axis and leaves hi alone.
        const Vector3f d = 0.5f * m_InitialModule.GetGravity(m_Settings, state) * L * L;
        for (int k = 0; k < 3; ++k)
        {
            if (d[k] < 0.0f)
                lo[k] += d[k];
            else
                hi[k] += d[k];
        }
        if (m_VelocityModule->enabled)
        {
            Vector3f vlo, vhi;
            m_VelocityModule->CalculateProceduralBounds(vlo, vhi, state.localToWorld, L);
            lo += vlo;
            hi += vhi;
        }
        if (m_ForceModule->enabled)
        {
            Vector3f flo, fhi;
            m_ForceModule->CalculateProceduralBounds(flo, fhi, state.localToWorld, L);
            lo += flo;
            hi += fhi;
        }
    }
    else
    {
        // Starting from the first particle is possible because an empty system has already
        // returned above.
        lo = hi = ps.position[0];
        for (size_t i = 1; i < count; ++i)
        {
            const Vector3f& p = ps.position[i];
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = p[k] < lo[k] ? p[k] : lo[k];
                hi[k] = p[k] > hi[k] ? p[k] : hi[k];
            }
        }
        if (state.rendererMode == kParticleRenderStretched)
        {
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
                const float speedSqr = SqrMagnitude(v);
                // Nearly still particles have no usable direction and would divide by almost zero
                // below. Written as a negation, the test also skips a NaN speed.
                if (!(speedSqr > 0.00001f))
                    continue;
                // A stretched particle reaches back along its velocity. At speed 4, velocity scale
                // 0.1, length scale 2 and size 1, the tail lies 4 * (0.1 + 2 / 4) = 2.4 units
                // behind.
                const Vector3f tail = ps.position[i] - v * (state.rendererVelocityScale +
                                                            state.rendererLengthScale * ps.size[i] / std::sqrt(speedSqr));
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = tail[k] < lo[k] ? tail[k] : lo[k];
                    hi[k] = tail[k] > hi[k] ? tail[k] : hi[k];
                }
            }
        }
    }
    float sizeLo, sizeHi;
    m_InitialModule.startSize.GetRange(sizeLo, sizeHi);
    // Grows with each enabled size module: a largest start size of 2 and a size curve peaking at
    // 1.5 give 0.71 * 2 * 1.5 = 2.13. The largest size set by scripts acts as a lower limit
    // further down.
    float margin = 0.71f * sizeHi;
    if (m_SizeModule->enabled)
    {
        float curveLo, curveHi;
        m_SizeModule->curve.GetRange(curveLo, curveHi);
        margin *= curveHi;
    }
    if (m_SizeBySpeedModule->enabled)
    {
        float curveLo, curveHi;
        m_SizeBySpeedModule->curve.GetRange(curveLo, curveHi);
        margin *= curveHi;
    }
    margin = margin > state.maxScriptParticleSize ? margin : state.maxScriptParticleSize;
    const Vector3f m(margin, margin, margin);
    state.minBounds = lo - m;
    state.maxBounds = hi + m;
}

void ParticleSystem::FinishUpdate()
{
    // Sub-emitter playback runs first here, when it joins; the frame's caches go.
    ExternalForcesModule::FreeCache(m_State);
    // Both caches are released whether or not their modules are enabled now, since a module may
    // have been switched off after PrepareUpdate allocated its cache.
    CollisionModule::FreeCache(m_State);
    MergeNewParticles();
    if (ParticleSystemRenderer* renderer = GetRenderer())
    {
        MinMaxAABB box;
        ParticleSystemRenderer::CombineBounds(*this, box, true, *renderer);
        // Converts corners to centre and half size: -1 and 3 on an axis become centre 1 and extent
        // 2.
        renderer->SetLocalAABB(AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f));
    }
}

// ---- Render-time modules ----

void ParticleSystem::EvaluateRenderModules(const ParticleSystemParticles& ps, ParticleRenderArrays& renderData, size_t from,
                                           size_t to)
{
    // The base values are copied first and the modules then change the copies in place, so the
    // particles' stored colour and size stay as they were. By-speed modules apply on top of the
    // over-lifetime ones.
    if (to > from)
    {
        std::memcpy(renderData.colors + from, ps.color.data() + from, (to - from) * sizeof(ColorRGBA32));
        std::memcpy(renderData.sizes + from, ps.size.data() + from, (to - from) * sizeof(float));
    }
    if (m_ColorModule->enabled)
        m_ColorModule->Update(ps, renderData.colors, from, to);
    if (m_ColorBySpeedModule->enabled)
        m_ColorBySpeedModule->Update(ps, renderData.colors, from, to);
    if (m_SizeModule->enabled)
        m_SizeModule->Update(ps, renderData.sizes, from, to);
    if (m_SizeBySpeedModule->enabled)
        m_SizeBySpeedModule->Update(ps, renderData.sizes, from, to);
    if (m_UVModule->enabled)
    {
        if (renderData.sheetIndices == nullptr)
        {
            // Allocated when the UV module is on and the caller brought no buffer. It spans
            // renderData.count entries, not just the range, and the pointer goes back through
            // renderData without being freed here. Entries before from are zeroed because the
            // module fills [from, to) only.
            renderData.sheetIndices =
                static_cast<float*>(NORVA_MALLOC_ALIGNED(kMemTempAlloc, renderData.count * sizeof(float), 16));
            for (size_t i = 0; i < from; ++i)
                renderData.sheetIndices[i] = 0.0f;
        }
        m_UVModule->Update(ps, renderData.sheetIndices, from, to);
    }
    else if (renderData.sheetIndices != nullptr)
    {
        // With the UV module off, a buffer supplied by the caller still gets defined values over
        // the range.
        for (size_t i = from; i < to; ++i)
            renderData.sheetIndices[i] = 0.0f;
    }
}
