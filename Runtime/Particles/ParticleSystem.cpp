// ParticleSystem: construction, the serialized form with its clamps, awake and
// deactivation, and the playback state machine.
#include "Runtime/Particles/ParticleSystem.h"

#include <algorithm>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// The awake mode that never starts playback on its own.
const int kAwakeWithoutAutoPlay = 16;

// The handler's void pointer is taken as an Object pointer first, so the cast down to
// ParticleSystem can adjust the address for the base class. Neither cast checks the type at run
// time; the callbacks below depend on being registered for this class alone.
ParticleSystem& ReceiverOf(void* receiver) { return *static_cast<ParticleSystem*>(static_cast<Object*>(receiver)); }
}

void ParticleSystemSettings::CheckConsistency()
{
    // A length of 0.05 becomes 0.1 and one of 250000 becomes 100000. NaN fails both comparisons
    // and ends at the upper limit.
    lengthInSec = lengthInSec < 0.1f ? 0.1f : (lengthInSec < 100000.0f ? lengthInSec : 100000.0f);
    // Written as a test for greater than zero, so NaN falls to 0 as negative values do; speed
    // works the same way.
    startDelay = startDelay > 0.0f ? startDelay : 0.0f;
    speed = speed > 0.0f ? speed : 0.0f;
}

// The module pointers are filled here because Transfer and the checks below dereference them
// without a null test. A manager index of -1 means the system is not in the update list.
ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_SizeModule(new SizeModule())
    , m_RotationModule(new RotationModule())
    , m_ColorModule(new ColorModule())
    , m_UVModule(new UVModule())
    , m_VelocityModule(new VelocityModule())
    , m_ForceModule(new ForceModule())
    , m_ExternalForcesModule(new ExternalForcesModule())
    , m_ClampVelocityModule(new ClampVelocityModule())
    , m_SizeBySpeedModule(new SizeBySpeedModule())
    , m_RotationBySpeedModule(new RotationBySpeedModule())
    , m_ColorBySpeedModule(new ColorBySpeedModule())
    , m_CollisionModule(new CollisionModule())
    , m_SubModule(new SubModule())
    , m_JobDeltaTime(1.0f)
    , m_CachedCollisionQuality(0)
    , m_RaycastSkipInterval(0)
    , m_RaycastSkipCountdown(0)
    , m_RaycastBudget(0)
    , m_ManagerIndex(-1)
{
}

ParticleSystem::~ParticleSystem()
{
    // A job of this system may still be running: it finishes before the memory goes.
    if (m_ManagerIndex != -1)
    {
        // SyncJobs is static and takes no system, so this waits on the update jobs as a whole. It
        // has to come before the system leaves the list and its members are destroyed.
        SyncJobs();
        RemoveFromManager();
    }
    // Frame data is released whether or not the system is still in the update list.
    m_State.FreeFrameData();
}

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The settings transfer themselves without a name of their own, unlike the modules, which each
    // go under a key.
    m_Settings.Transfer(transfer);
    transfer.Transfer(m_InitialModule, "InitialModule");
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    transfer.Transfer(*m_SubModule, "SubModule");

    // Values from a file are always in range afterwards.
    m_Settings.CheckConsistency();
    // The checks run in every transfer direction. On a write the values have already gone out when
    // the live ones are clamped.
    m_InitialModule.CheckConsistency();
    m_ShapeModule.CheckConsistency();
    m_EmissionModule.CheckConsistency();
    m_UVModule->CheckConsistency();
    m_ClampVelocityModule->CheckConsistency();
    m_SizeBySpeedModule->CheckConsistency();
    m_RotationBySpeedModule->CheckConsistency();
    m_ColorBySpeedModule->CheckConsistency();
    m_CollisionModule->CheckConsistency();
    if constexpr (TransferFunction::IsReading())
    {
        // This reads the settings and modules just loaded, so it must follow both the transfers
        // and the clamps.
        m_State.supportsProcedural = CheckSupportsProcedural();
        // CanSimulateProcedurally answers false from here until AwakeFromLoad or a Play from the
        // stopped state clears the flag.
        m_State.proceduralDisabled = true;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)
IMPLEMENT_ENGINE_CLASS(ParticleSystem)

void ParticleSystem::InitializeClass()
{
    // Mesh messages arrive at the component, but the shape module is what uses the mesh, so both
    // handlers only pass the call on. The lambdas capture nothing and find their system through
    // the receiver.
    RegisterMessageCallback(
        kClassParticleSystem, kOnDidModifyMeshDelete,
        [](void* receiver, int, MessageArgs&) { ReceiverOf(receiver).m_ShapeModule.DidDeleteMesh(); }, 0);
    RegisterMessageCallback(
        kClassParticleSystem, kOnDidModifyMesh,
        [](void* receiver, int, MessageArgs&) { ReceiverOf(receiver).m_ShapeModule.BuildMeshData(); }, 0);
}

// Null when there is no game object or it has no transform; callers must test the result.
Transform* ParticleSystem::GetTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
}

// The renderer is looked up on each call and not kept, so no pointer here can outlast a removed
// component.
ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentImplementation(kClassParticleSystemRenderer))
               : nullptr;
}

// Without a transform the previous matrices and scale stay in place.
void ParticleSystem::RefreshTransformState()
{
    if (Transform* transform = GetTransform())
    {
        // The matrix leaves the scale out, which is why emitterScale is stored beside it. The
        // inverse is computed from this fresh matrix, so the order matters.
        transform->GetLocalToWorldMatrixNoScale(m_State.localToWorld);
        InvertAffineMatrix4x4(m_State.localToWorld, m_State.worldToLocal);
        m_State.emitterScale = transform->GetLossyScale();
    }
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // These modules wake in every mode, even on an inactive object, and before Play below can put
    // the system in the update list.
    m_InitialModule.AwakeFromLoad(m_Settings);
    m_ShapeModule.AwakeFromLoad(*this, m_Settings);
    GameObject* gameObject = GetGameObjectPtr();
    // In the default mode, or without an active game object, playback state and the update list
    // are left as they are.
    if (gameObject == nullptr || mode == kDefaultAwakeFromLoad || !gameObject->IsActive())
        return;
    if (Transform* transform = GetTransform())
    {
        transform->GetLocalToWorldMatrixNoScale(m_State.localToWorld);
        InvertAffineMatrix4x4(m_State.localToWorld, m_State.worldToLocal);
    }
    // EmitParticle only ever raises this maximum, so it starts again from zero here.
    m_State.maxScriptParticleSize = 0.0f;
    m_State.proceduralDisabled = false;
    if (IsWorldPlaying() && m_Settings.playOnAwake && int(mode) != kAwakeWithoutAutoPlay)
        Play(true);
    // Covers systems that did not start just now but still hold particles or were marked as
    // playing. After Play above this is a second call, so AddToManager has to accept a system
    // already in the list.
    if (m_Particles.GetParticleCount() > 0 || m_State.playing)
        AddToManager();
}

void ParticleSystem::ResetAndNotify()
{
    Super::ResetAndNotify();
    EnsureRenderer();
}

void ParticleSystem::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // The jobs must be done before the flags and buffers they work on change.
    SyncJobs();
    // Set before Clear, which ends playback only when it finds stopEmitting on.
    m_State.stopped = m_State.stopEmitting = true;
    Clear(false);
    // Clear has already taken the system out, so RemoveFromManager must cope with one that is no
    // longer listed.
    RemoveFromManager();
}

void ParticleSystem::EnsureRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    // An existing renderer is kept, so repeated calls add no second one.
    if (gameObject == nullptr || gameObject->QueryComponentImplementation(kClassParticleSystemRenderer) != nullptr)
        return;
    std::string error;
    Component* added = AddComponent(*gameObject, kClassParticleSystemRenderer, nullptr, &error);
    // A failed add is reported through the error text; the system then goes on without a renderer,
    // which GetRenderer's callers must expect.
    if (!error.empty())
    {
        LogInfo(error, 1464);
        return;
    }
    if (Renderer* renderer = static_cast<Renderer*>(added))
        renderer->SetMaterial(0, nullptr);
}

// ---- Playback ----

void ParticleSystem::Play([[maybe_unused]] bool autoPrewarm)
{
    // The state below is shared with the update job, so running jobs end first, even if the call
    // then does nothing.
    SyncJobs();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ParticleSystemState& state = m_State;
    // A sub-emitter is only marked as playing and listed: its time, start delay and emission state
    // are not reset, and stopEmitting keeps its value.
    if (state.isSubEmitter)
    {
        if (!state.playing)
        {
            state.playing = true;
            state.stopped = false;
        }
        AddToManager();
        return;
    }
    state.stopEmitting = false;
    state.playing = true;
    // Pause clears stopped, so a Play after Pause skips this block and goes on from the old time.
    // After Stop the system starts again from time zero.
    if (state.stopped)
    {
        // A prewarmed restart (autoPrewarm) simulates its first cycle; that
        // simulation joins with the script-driven one. Without prewarm the start
        // delay runs.
        if (!m_Settings.prewarm)
            state.delayRemaining = m_Settings.startDelay;
        state.playing = true;
        state.t = 0.0f;
        state.loopCount = 0;
        // A restart lifts the ban that EmitParticle puts on the procedural mode.
        state.proceduralDisabled = false;
        state.accumulatedDt = 0.0f;
        state.emissionState = ParticleEmissionState();
    }
    AddToManager();
}

// Only emission ends. The system keeps playing and stays in the update list, so live particles can
// run out; Clear is what removes them at once.
void ParticleSystem::Stop()
{
    SyncJobs();
    m_State.stopped = m_State.stopEmitting = true;
}

// Both flags off is what IsPaused tests for. The particles are kept but, out of the update list,
// they no longer advance until Play lists the system again.
void ParticleSystem::Pause()
{
    SyncJobs();
    m_State.playing = m_State.stopped = false;
    RemoveFromManager();
}

void ParticleSystem::Clear(bool updateBounds)
{
    SyncJobs();
    // The cached colours and sizes belong to the particles about to go.
    m_RenderCache.valid = false;
    m_Particles.SetCount(0);
    m_NewParticles.SetCount(0);
    // With emission off and no particles left there is nothing to update, so playback ends too. A
    // system that still emits carries on from empty buffers.
    if (m_State.stopEmitting)
    {
        m_State.playing = false;
        RemoveFromManager();
    }
    if (updateBounds)
    {
        UpdateBounds(m_Particles);
        FinishUpdate();
    }
}

// A paused system counts as alive even without particles, because its stopped flag is off.
bool ParticleSystem::IsAlive() const { return m_State.playing || !m_State.stopped || m_Particles.GetParticleCount() > 0; }

void ParticleSystem::EnsureUpdating()
{
    GameObject* gameObject = GetGameObjectPtr();
    // An inactive object keeps its flags and stays out of the list, so callers cannot assume that
    // playing is set afterwards.
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    m_State.playing = m_State.stopEmitting = true;
    AddToManager();
}

void ParticleSystem::Emit(int count)
{
    SyncJobs();
    m_RenderCache.valid = false;
    // This also guards the unsigned cast below, where -1 would become 4294967295 particles.
    if (count < 1)
        return;
    EnsureUpdating();
    // The particles must start at the transform's present place, while the state has the matrices
    // of an earlier refresh. They are swapped in for this one call and the old values put back
    // afterwards.
    const Matrix4x4f localToWorld = m_State.localToWorld;
    const Matrix4x4f worldToLocal = m_State.worldToLocal;
    const Vector3f scale = m_State.emitterScale;
    RefreshTransformState();
    // A time step of 0 and a continuous count of 0 make the whole count start at the current
    // system time.
    EmitParticles(m_Particles, m_State.t, 0.0f, 0, uint32_t(count), 0.0f);
    m_State.localToWorld = localToWorld;
    m_State.worldToLocal = worldToLocal;
    m_State.emitterScale = scale;
}

void ParticleSystem::EmitParticle(const ParticleScriptRecord& source)
{
    SyncJobs();
    m_RenderCache.valid = false;
    ParticleScriptRecord record = source;
    // Set before the lifetime test, so even a rejected record turns the procedural mode off.
    m_State.proceduralDisabled = true;
    // The remaining lifetime may not exceed the start lifetime: 5 of 3 seconds becomes 3.
    if (record.lifetime > record.startLifetime)
        record.lifetime = record.startLifetime;
    if (record.size > m_State.maxScriptParticleSize)
        m_State.maxScriptParticleSize = record.size;
    // The negated test rejects NaN as well as zero and negative lifetimes.
    if (!(record.lifetime > 0.0f))
        return;
    EnsureUpdating();
    m_Particles.AddParticle(record);
    // EnsureUpdating sets playing on an active object, so this is reached only when it returned
    // early and has not listed the system for an update.
    if (!m_State.playing)
        UpdateBounds(m_Particles);
}

// Each buffer is tested first because switching the axis on again would overwrite the stored axes
// with the default.
void ParticleSystem::EnableAxisOfRotation()
{
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.SetUsesAxisOfRotation();
    if (!m_NewParticles.usesAxisOfRotation)
        m_NewParticles.SetUsesAxisOfRotation();
}

// The answer rests on settings alone, not on runtime state. Each test rules the mode out, and a
// module that is off does not count, whatever its curves hold.
bool ParticleSystem::CheckSupportsProcedural() const
{
    if (!m_Settings.moveWithTransform)
        return false;
    const int lifetimeState = m_InitialModule.startLifetime.minMaxState;
    if (lifetimeState != kMinMaxScalar && lifetimeState != kMinMaxCurve)
        return false;
    if (m_EmissionModule.IsDistanceType())
        return false;
    if (m_ExternalForcesModule->enabled || m_ClampVelocityModule->enabled || m_RotationBySpeedModule->enabled ||
        m_CollisionModule->enabled || m_SubModule->enabled)
        return false;
    if (m_RotationModule->enabled && !m_RotationModule->curve.IsPiecewiseCompatible())
        return false;
    const VelocityModule& velocity = *m_VelocityModule;
    if (velocity.enabled &&
        !(velocity.x.IsPiecewiseCompatible() && velocity.y.IsPiecewiseCompatible() && velocity.z.IsPiecewiseCompatible()))
        return false;
    const ForceModule& force = *m_ForceModule;
    // Force drawn anew each frame depends on the frames that ran, so it cannot be worked out from
    // a particle's age, even with suitable curves.
    if (force.enabled && (force.randomizePerFrame || !(force.x.IsPiecewiseCompatible() && force.y.IsPiecewiseCompatible() &&
                                                       force.z.IsPiecewiseCompatible())))
        return false;
    return true;
}

// Joins the stored answer about the settings with the runtime ban. Stretched rendering also rules
// the mode out, while a missing renderer does not.
bool ParticleSystem::CanSimulateProcedurally() const
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer != nullptr && renderer->GetRenderMode() == kParticleRenderStretched)
        return false;
    return m_State.supportsProcedural && !m_State.proceduralDisabled;
}

namespace
{
// Walks the sub-emitter references depth first, with base as the lifetime summed so far. From base
// 0, a child of at most 2 seconds whose own child lasts 3 gives 2, then 5, and returns 5. A system
// without children returns 0, not base, so the caller takes the larger of b and deeper.
float MaxSubEmitterLifetime(const ParticleSystem& system, float base, std::vector<const ParticleSystem*>& path)
{
    const SubModule& sub = *system.m_SubModule;
    const PPtr<ParticleSystem>* references[] = {&sub.subEmitterBirth,      &sub.subEmitterBirth1, &sub.subEmitterCollision,
                                                &sub.subEmitterCollision1, &sub.subEmitterDeath,  &sub.subEmitterDeath1};
    float result = 0.0f;
    for (const PPtr<ParticleSystem>* reference : references)
    {
        const ParticleSystem* child = *reference;
        // A system already on the chain would start it over: cycles end here.
        if (child == nullptr || std::find(path.begin(), path.end(), child) != path.end())
            continue;
        float lo, hi;
        child->m_InitialModule.startLifetime.GetRange(lo, hi);
        const float b = base + hi;
        // The path holds only the present chain, so the child is taken off again. A system reached
        // through two separate branches is therefore counted in both.
        path.push_back(child);
        const float deeper = MaxSubEmitterLifetime(*child, b, path);
        path.pop_back();
        result = std::max(result, std::max(b, deeper));
    }
    return result;
}
}

float ParticleSystem::GetMaxSubEmitterLifetime(float base) const
{
    // The chain starts with this system, so a reference back to it ends there.
    std::vector<const ParticleSystem*> path(1, this);
    return MaxSubEmitterLifetime(*this, base, path);
}

void ParticleSystem::GetNumTiles(int& x, int& y) const
{
    if (m_UVModule->enabled)
    {
        m_UVModule->GetNumTiles(x, y);
        return;
    }
    // With the module off the whole texture counts as a single tile.
    x = y = 1;
}
