// The line renderers module: lines through set points and trails behind moving
// objects, both drawn as camera-facing strips.
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/LineRendererBindings.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = {"objects", "camera"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<TrailRenderer>({.initialize = &TrailRenderer::InitializeClass}),
    EngineClassRow<LineRenderer>(),
};

const ModuleDescription kLineRenderersModule = {
    .name = "linerenderers",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetLineRendererInternalCalls(),
};
}

NORVA_REGISTER_MODULE(NorvaLineRenderers, kLineRenderersModule)
