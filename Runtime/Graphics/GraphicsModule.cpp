// The graphics module: the graphics settings and lightmap settings managers.
#include "Runtime/Graphics/GraphicsSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization" };

const ModuleClassEntry kClasses[] = {
    { kClassGraphicsSettings, { &GraphicsSettings::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassLightmapSettings, { &LightmapSettings::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

const ModuleDescription kGraphicsModule = {
    "graphics", kDependencies, kClasses, {}, nullptr, nullptr, {},
};
}

NORVA_REGISTER_MODULE(NorvaGraphics, kGraphicsModule)
