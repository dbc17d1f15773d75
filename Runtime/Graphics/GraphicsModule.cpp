// The graphics module: the graphics settings and lightmap settings managers and
// the light probe group. The graphics settings' class phases start and stop the
// render manager.
#include "Runtime/Graphics/GraphicsSettings.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = {"objects", "serialization", "scene"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<GraphicsSettings>(
        {.initialize = &GraphicsSettings::InitializeClass, .cleanup = &GraphicsSettings::CleanupClass}),
    EngineClassRow<LightmapSettings>(),
    EngineClassRow<LightProbeGroup>(),
};

const ModuleDescription kGraphicsModule = {
    .name = "graphics",
    .dependencies = kDependencies,
    .classes = kClasses,
};
}

NORVA_REGISTER_MODULE(NorvaGraphics, kGraphicsModule)
