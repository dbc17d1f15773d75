// The OpenGL ES devices' module: both renderer types can be created once the
// engine has started, and not after it ends.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
void InitializeGLESDevices()
{
    RegisterGfxDeviceGLES20();
    RegisterGfxDeviceGLES30();
}

void CleanupGLESDevices()
{
    RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES20, nullptr);
    RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES30, nullptr);
}

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&RealGfxDeviceFactoriesSlot>};

const ModuleDescription kGLESDeviceModule = {
    .name = "gles",
    .initialize = &InitializeGLESDevices,
    .cleanup = &CleanupGLESDevices,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaGfxDeviceGLESModule, kGLESDeviceModule)
