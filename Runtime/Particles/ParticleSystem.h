// ParticleSystem (class 198): one module-based particle effect on a game object.
// It owns the serialized settings, the sixteen modules, the particle buffers and
// the runtime state; the playback state machine lives here and the per-frame
// update (ParticleSystemUpdate.cpp) runs each system as a job.
#pragma once

#include <memory>
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ColorSizeRotationModules.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/Modules/UVModule.h"
#include "Runtime/Particles/Modules/VelocityModules.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemState.h"

class JobScheduler;
class ParticleSystemRenderer;
class Transform;

// The copies the renderer draws from: colours and sizes after the render-time
// modules, and the sheet positions when the texture-sheet module is on.
struct ParticleRenderArrays
{
    ColorRGBA32* colors = nullptr;
    float* sizes = nullptr;
    float* sheetIndices = nullptr; // allocated by the module evaluation on first use
    size_t count = 0;              // the capacity of each array
};

// The render-time values of the live particles, worked out at the end of the
// update job (where the particles are at hand and the systems run in parallel)
// and valid until the particles change: the draws of the frame read them
// instead of evaluating the modules again.
struct ParticleRenderCache
{
    ParticleArray<ColorRGBA32> colors;
    ParticleArray<float> sizes;
    ParticleArray<float> sheetIndices; // empty without the texture-sheet module
    bool valid = false;
};

class ParticleSystem : public Component
{
    DECLARE_ENGINE_CLASS(ParticleSystem, Component)

public:
    enum UpdateMode
    {
        kUpdateStepByStep = 0,
        kUpdateProcedural = 1,
    };

    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    // Waits for a running update job of this system before it is freed.
    ~ParticleSystem() override;

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // After Reset: the game object gets a renderer when it has none.
    void ResetAndNotify() override;
    void Deactivate(int operation) override;

    // Playback.
    void Play(bool autoPrewarm);
    void Stop();
    void Pause();
    void Clear(bool updateBounds);
    bool IsAlive() const;
    bool IsPlaying() const { return m_State.playing; }
    bool IsStopped() const { return !m_State.playing && m_State.stopped; }
    bool IsPaused() const { return !m_State.playing && !m_State.stopped; }
    // count particles at the current system time.
    void Emit(int count);
    // One particle from a script record.
    void EmitParticle(const ParticleScriptRecord& record);
    // Makes the system update with its own emission off (particles from outside).
    void EnsureUpdating();
    void EnsureRenderer();

    // The renderer's visibility; culled systems resume with their catch-up
    // simulation, which joins with the procedural mode.
    void RendererBecameVisible() {}
    void RendererBecameInvisible() {}

    // The frame: the player loop's begin and end, and the one barrier between the
    // update jobs and everything else. Tests pass their own scheduler (null: the
    // jobs run on the calling thread).
    static void BeginUpdateAll();
    static void BeginUpdateAll(float deltaTime, JobScheduler* scheduler);
    static void EndUpdateAll();
    static void SyncJobs();
    // The systems in the update list, in list order.
    static size_t GetUpdatingSystemCount();
    static ParticleSystem* GetUpdatingSystem(size_t index);
    bool IsUpdating() const { return m_ManagerIndex != -1; }

    // One frame of this system on the calling thread: prepare, update, finish.
    void UpdateImmediate(float deltaTime, bool fixedTimeStep);

    // The render-time modules on [from, to) of the given particles.
    void EvaluateRenderModules(const ParticleSystemParticles& ps, ParticleRenderArrays& renderData, size_t from, size_t to);
    // The live particles' render values when they are current, else null. The
    // draw that sorts the live particles permutes them along.
    ParticleRenderCache* GetRenderCache();
    // Changes to the render-time modules from outside the update make the values stale.
    void InvalidateRenderCache() { m_RenderCache.valid = false; }
    void GetNumTiles(int& x, int& y) const;
    ParticleSystemParticles& GetParticleData() { return m_Particles; }
    const ParticleSystemParticles& GetParticleData() const { return m_Particles; }
    size_t GetParticleCount() const { return m_Particles.GetParticleCount(); }
    // Both buffers keep an axis of rotation per particle from now on.
    void EnableAxisOfRotation();

    bool CheckSupportsProcedural() const;
    bool CanSimulateProcedurally() const;
    // The longest chain of sub-emitter lifetimes below this system, each link
    // its largest start lifetime, from base (0 without sub-emitters).
    float GetMaxSubEmitterLifetime(float base) const;

    ParticleSystemSettings& GetSettings() { return m_Settings; }
    const ParticleSystemSettings& GetSettings() const { return m_Settings; }
    ParticleSystemState& GetState() { return m_State; }
    const ParticleSystemState& GetState() const { return m_State; }
    ParticleSystemRenderer* GetRenderer() const;
    Transform* GetTransform() const;

    // The modules, in their serialized order.
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    std::unique_ptr<SizeModule> m_SizeModule;
    std::unique_ptr<RotationModule> m_RotationModule;
    std::unique_ptr<ColorModule> m_ColorModule;
    std::unique_ptr<UVModule> m_UVModule;
    std::unique_ptr<VelocityModule> m_VelocityModule;
    std::unique_ptr<ForceModule> m_ForceModule;
    std::unique_ptr<ExternalForcesModule> m_ExternalForcesModule;
    std::unique_ptr<ClampVelocityModule> m_ClampVelocityModule;
    std::unique_ptr<SizeBySpeedModule> m_SizeBySpeedModule;
    std::unique_ptr<RotationBySpeedModule> m_RotationBySpeedModule;
    std::unique_ptr<ColorBySpeedModule> m_ColorBySpeedModule;
    std::unique_ptr<CollisionModule> m_CollisionModule;
    std::unique_ptr<SubModule> m_SubModule;

    // Class initialisation: the mesh messages reach the shape module.
    static void InitializeClass();

private:
    friend struct ParticleSystemManagerAccess;
    friend class CollisionModule;

    // The update (ParticleSystemUpdate.cpp).
    void PrepareUpdate(float dt, bool fixedTimeStep);
    void Update(ParticleSystemParticles& ps, float dt, bool fixedTimeStep, int mode, int raycastBudget);
    void SimulateSubSteps(ParticleSystemParticles& ps, size_t from, float h, int mode);
    void UpdateModules(ParticleSystemParticles& ps, size_t from, size_t to, float dt);
    void UpdateModulesIncremental(ParticleSystemParticles& ps, size_t from, float h);
    void EmitParticles(ParticleSystemParticles& ps, float t, float dt, uint32_t continuousCount, uint32_t totalCount,
                       float remainingSteps);
    void StartParticles(ParticleSystemParticles& ps, const Matrix4x4f& emitMatrix, size_t from, float dt, float t,
                        uint32_t continuousCount, float remainingSteps);
    void KillParticle(ParticleSystemParticles& ps, size_t i);
    void UpdateBounds(const ParticleSystemParticles& ps);
    void FinishUpdate();
    void MergeNewParticles();
    void RefreshTransformState();
    void UpdateRenderCache();
    static int UpdateJob(void* system);

    void AddToManager();
    void RemoveFromManager();

    ParticleSystemParticles m_Particles;
    ParticleSystemParticles m_NewParticles;
    ParticleSystemSettings m_Settings;
    ParticleSystemState m_State;
    ParticleRenderCache m_RenderCache;

    float m_JobDeltaTime;
    int32_t m_CachedCollisionQuality;
    int32_t m_RaycastSkipInterval;
    int32_t m_RaycastSkipCountdown;
    int32_t m_RaycastBudget;
    int32_t m_ManagerIndex;
};
