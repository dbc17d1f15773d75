// The fonts module: the Font class with its class start-up (the system font
// lookup and FreeType) and the managed Font's internal calls.
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontBindings.h"

namespace
{
const char* const kDependencies[] = {"objects", "textures", "shaders"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<Font>({.initialize = &Font::InitializeClass, .cleanup = &Font::CleanupClass}),
};

const ModuleDescription kTextModule = {
    .name = "fonts",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetFontInternalCalls(),
};
}

NORVA_REGISTER_MODULE(NorvaText, kTextModule)
