// Metal probe and graphics-ready step.
#include "Classes/Norva/MetalHelper.h"

#include <dlfcn.h>
#include "Classes/Norva/GlesHelper.h"

bool ProbeMetalDevice()
{
    void* self = dlopen(nullptr, RTLD_LOCAL | RTLD_LAZY);
    void* entry = self ? dlsym(self, "MTLCreateSystemDefaultDevice") : nullptr;
    if (self)
        dlclose(self);
    if (entry == nullptr)
        return false;
    typedef void* (*CreateDevice)();
    return reinterpret_cast<CreateDevice>(entry)() != nullptr;
}

void InitRenderingMTL() { g_AntiAliasingSupported = true; }
