// The particles module: ParticleSystem and ParticleSystemRenderer, the frame
// steps the player loop calls (begin after Update, end after LateUpdate) and the
// renderer's internal calls.
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemRendererBindings.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
const char* const kDependencies[] = {"objects", "scene", "camera", "mesh", "playerloop"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<ParticleSystem>({.initialize = &ParticleSystem::InitializeClass}),
    EngineClassRow<ParticleSystemRenderer>(
        {.initialize = &ParticleSystemRenderer::InitializeClass, .cleanup = &ParticleSystemRenderer::CleanupClass}),
};

// Selects the overload without arguments, which takes the frame's delta and the scheduler itself,
// and gives the hook slot a plain function to call.
void BeginUpdate() { ParticleSystem::BeginUpdateAll(); }
void EndUpdate() { ParticleSystem::EndUpdateAll(); }

void InitializeParticles() { ParticleLoopHooksSlot().Fill({.beginUpdate = &BeginUpdate, .endUpdate = &EndUpdate}); }
void CleanupParticles()
{
    // Jobs started by the begin hook may still be running. They are finished here because, once
    // the slot is cleared, the end hook that normally collects them is no longer called.
    ParticleSystem::SyncJobs();
    ParticleLoopHooksSlot().Clear();
}

// Has to name the same slot that InitializeParticles fills and CleanupParticles clears, so a newly
// added hook slot needs a change in all three places.
const HookSlotAccessor kFilledHooks[] = {&FilledHook<&ParticleLoopHooksSlot>};

const ModuleDescription kParticlesModule = {
    .name = "particles",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetParticleSystemRendererInternalCalls(),
    .initialize = &InitializeParticles,
    .cleanup = &CleanupParticles,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaParticles, kParticlesModule)
