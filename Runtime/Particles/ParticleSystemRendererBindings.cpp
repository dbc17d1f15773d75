// "NorvaEngine.ParticleSystemRenderer": plain stores of the renderer's settings;
// setting the mesh also refreshes the meshes the mesh mode draws.
#include "Runtime/Particles/ParticleSystemRendererBindings.h"

#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
// Connects managed property calls to the native renderer. Every call first converts the managed
// object to its renderer through RendererOf, then reads or stores one setting. The mesh property
// works on the first mesh slot only, and its setter must store the reference before rebuilding the
// cache, which is read from the stored references. A table pairs each managed name with its
// function and is handed out as a span.
ParticleSystemRenderer& RendererOf(ScriptingObjectPtr self)
{
    // The raising conversion comes before the dereference, so the accessors below need no null
    // check of their own.
    return *ScriptingObjectToObjectOrRaise<ParticleSystemRenderer>(self);
}

int ParticleSystemRenderer_Get_renderMode(ScriptingObjectPtr self) { return RendererOf(self).GetRenderMode(); }
// The integer is stored as given, without a check against the render mode values.
void ParticleSystemRenderer_Set_renderMode(ScriptingObjectPtr self, int value) { RendererOf(self).SetRenderMode(value); }
float ParticleSystemRenderer_Get_lengthScale(ScriptingObjectPtr self) { return RendererOf(self).GetLengthScale(); }
void ParticleSystemRenderer_Set_lengthScale(ScriptingObjectPtr self, float value) { RendererOf(self).SetLengthScale(value); }
float ParticleSystemRenderer_Get_velocityScale(ScriptingObjectPtr self) { return RendererOf(self).GetVelocityScale(); }
void ParticleSystemRenderer_Set_velocityScale(ScriptingObjectPtr self, float value) { RendererOf(self).SetVelocityScale(value); }
float ParticleSystemRenderer_Get_cameraVelocityScale(ScriptingObjectPtr self)
{
    return RendererOf(self).GetCameraVelocityScale();
}
void ParticleSystemRenderer_Set_cameraVelocityScale(ScriptingObjectPtr self, float value)
{
    RendererOf(self).SetCameraVelocityScale(value);
}
float ParticleSystemRenderer_Get_maxParticleSize(ScriptingObjectPtr self) { return RendererOf(self).GetMaxParticleSize(); }
void ParticleSystemRenderer_Set_maxParticleSize(ScriptingObjectPtr self, float value)
{
    // No clamp happens here; the lower limit of 0 is applied in the renderer's CheckConsistency,
    // so a negative value can be read back until that runs.
    RendererOf(self).SetMaxParticleSize(value);
}
ScriptingObjectPtr ParticleSystemRenderer_Get_mesh(ScriptingObjectPtr self)
{
    // Resolves the stored reference, not the cached mesh, so a mesh that the cache turned down for
    // its submesh count is still returned.
    return ObjectToScriptingObject(RendererOf(self).GetMesh(0).Resolve());
}
void ParticleSystemRenderer_Set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    ParticleSystemRenderer& renderer = RendererOf(self);
    // The mesh argument uses the non-raising conversion, unlike the renderer itself.
    renderer.SetMesh(0, PPtr<Mesh>(ScriptingObjectToObject<Mesh>(mesh)));
    // Without this the renderer would keep the meshes and index lists cached from the previous
    // reference. All slots are rebuilt, not just the first.
    renderer.UpdateCachedMesh();
}

// Each raises for a null or destroyed renderer.
const InternalCallEntry kParticleSystemRendererInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::get_renderMode", ParticleSystemRenderer_Get_renderMode),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::set_renderMode", ParticleSystemRenderer_Set_renderMode),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::get_lengthScale", ParticleSystemRenderer_Get_lengthScale),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::set_lengthScale", ParticleSystemRenderer_Set_lengthScale),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::get_velocityScale", ParticleSystemRenderer_Get_velocityScale),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::set_velocityScale", ParticleSystemRenderer_Set_velocityScale),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::get_cameraVelocityScale", ParticleSystemRenderer_Get_cameraVelocityScale),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::set_cameraVelocityScale", ParticleSystemRenderer_Set_cameraVelocityScale),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::get_maxParticleSize", ParticleSystemRenderer_Get_maxParticleSize),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::set_maxParticleSize", ParticleSystemRenderer_Set_maxParticleSize),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::get_mesh", ParticleSystemRenderer_Get_mesh),
    NORVA_BINDING("NorvaEngine.ParticleSystemRenderer::set_mesh", ParticleSystemRenderer_Set_mesh),
};
}

// The span views a constant array with static storage, so callers may keep it without copying.
std::span<const InternalCallEntry> GetParticleSystemRendererInternalCalls() { return kParticleSystemRendererInternalCalls; }
