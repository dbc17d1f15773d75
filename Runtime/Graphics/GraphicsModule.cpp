// The graphics module: the graphics settings and lightmap settings managers.
#include "Runtime/Graphics/GraphicsSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization" };

const ModuleClassEntry kClasses[] = {
    EngineClassRow<GraphicsSettings>(),
    EngineClassRow<LightmapSettings>(),
};

const ModuleDescription kGraphicsModule = {
    .name = "graphics",
    .dependencies = kDependencies,
    .classes = kClasses,
};
}

NORVA_REGISTER_MODULE(NorvaGraphics, kGraphicsModule)
