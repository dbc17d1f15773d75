// The image filters module: scripts' OnRenderImage on their camera, and the
// internal calls of the managed Graphics blits.
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Connects script behaviours and managed Graphics calls to ImageFilters. The module fills a hook
// slot at start-up; calls through that slot wrap a MonoBehaviour in an ImageFilter and add it to,
// or remove it from, a camera. When the filter runs, RenderScriptImage hands the source and
// destination textures back to the behaviour. The managed blits take a separate path: their script
// objects are turned into native pointers and passed straight to the static ImageFilters
// functions, without touching a camera's filter chains.
void RenderScriptImage(Object* component, RenderTexture* source, RenderTexture* destination)
{
    static_cast<MonoBehaviour*>(component)->RenderImageFilter(source, destination);
}

void AddScriptFilter(Object& camera, MonoBehaviour& behaviour, bool transformsToLDR, bool opaque)
{
    ImageFilter filter;
    filter.component = &behaviour;
    filter.callback = &RenderScriptImage;
    filter.transformsToLDR = transformsToLDR ? 1 : 0;
    filter.opaque = opaque ? 1 : 0;
    static_cast<Camera&>(camera).AddImageFilter(filter);
}

void RemoveScriptFilter(Object& camera, MonoBehaviour& behaviour)
{
    // Removal matches on component and callback together, so this must name the same function that
    // AddScriptFilter stored, or the entry would stay in the chain.
    static_cast<Camera&>(camera).RemoveImageFilter(&behaviour, &RenderScriptImage);
}

Texture* TextureOf(ScriptingObjectPtr texture) { return ScriptingObjectToObject<Texture>(texture); }
RenderTexture* RenderTextureOf(ScriptingObjectPtr texture) { return ScriptingObjectToObject<RenderTexture>(texture); }

void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    ImageFilters::BlitCopy(TextureOf(source), RenderTextureOf(destination));
}

void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material,
                                    int pass, bool setTarget)
{
    Material* blitMaterial = ScriptingObjectToObject<Material>(material);
    // The material is checked here so that a bad script call ends with a logged error and no draw;
    // source and destination are passed on unchecked, as a null destination means the back buffer.
    if (blitMaterial == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    ImageFilters::Blit(TextureOf(source), RenderTextureOf(destination), blitMaterial, pass, setTarget);
}

void Graphics_Internal_BlitMultiTap(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material,
                                    ScriptingArrayPtr offsets)
{
    Material* blitMaterial = ScriptingObjectToObject<Material>(material);
    if (blitMaterial == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    // A missing offsets array counts as zero taps, so the copy loop below is skipped.
    const int count = GetScriptingArrayLengthOrZero(offsets);
    // The offsets are copied into contiguous native memory because BlitMultiTap reads them through
    // a plain pointer; the vector has to outlive that call.
    std::vector<Vector2f> taps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        taps[size_t(i)] = *static_cast<const Vector2f*>(GetScriptingArrayElementAddressSized(offsets, i, sizeof(Vector2f)));
    ImageFilters::BlitMultiTap(TextureOf(source), RenderTextureOf(destination), blitMaterial, count, taps.data());
}

// Each name is the managed method that the native function beside it serves, so renaming either
// side means changing this table too.
const InternalCallEntry kImageFilterInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Graphics::Blit", Graphics_Blit),
    NORVA_BINDING("NorvaEngine.Graphics::Internal_BlitMaterial", Graphics_Internal_BlitMaterial),
    NORVA_BINDING("NorvaEngine.Graphics::Internal_BlitMultiTap", Graphics_Internal_BlitMultiTap),
};

const char* const kDependencies[] = {"camera"};

void InitializeImageFilters()
{
    ImageFilterHooksSlot().Fill({
        .add = &AddScriptFilter,
        .remove = &RemoveScriptFilter,
    });
}

void CleanupImageFilterModule()
{
    // The hooks go first, so no script filter can be added through the slot once the copy material
    // is freed.
    ImageFilterHooksSlot().Clear();
    CleanupImageFilters();
}

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&ImageFilterHooksSlot>};

const ModuleDescription kImageFiltersModule = {
    .name = "imagefilters",
    .dependencies = kDependencies,
    .internalCalls = kImageFilterInternalCalls,
    .initialize = &InitializeImageFilters,
    .cleanup = &CleanupImageFilterModule,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaImageFilters, kImageFiltersModule)
