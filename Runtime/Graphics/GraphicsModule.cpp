// The graphics module: the graphics settings manager.
#include "Runtime/Graphics/GraphicsSettings.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization" };

const ModuleClassEntry kClasses[] = {
    { kClassGraphicsSettings, { &GraphicsSettings::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

const ModuleDescription kGraphicsModule = {
    "graphics", kDependencies, kClasses, {}, nullptr, nullptr, {},
};
}

NORVA_REGISTER_MODULE(NorvaGraphics, kGraphicsModule)
