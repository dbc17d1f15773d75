// The slots that used to be filled by hand, or not at all, each name their
// provider: a program that builds the providers (stand-ins here, which fill
// nothing) fails start-up with each slot's message naming its module.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/Core/Modules/CallbackLists.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GraphicsDevices/gles/DisplayBuffersGLES.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Scene/Primitives.h"
#include "Runtime/Settings/QualitySettings.h"
#include "tests/Support/LogCapture.h"

namespace
{
const ModuleDescription kCamera = {.name = "camera"};
const ModuleDescription kPhysics = {.name = "physics"};
const ModuleDescription kMesh = {.name = "mesh"};
const ModuleDescription kShaders = {.name = "shaders"};
const ModuleDescription kRendering = {.name = "rendering"};
const ModuleDescription kGLES = {.name = "gles"};
const ModuleDescription kAppShell = {.name = "appshell"};
}

// The engine starts at most once per process.
TEST(ProviderSlots, EachEmptySlotOfABuiltProviderIsNamedAtStartUp)
{
    struct Case
    {
        HookSlotBase& slot;
        const char* name;
        const char* provider;
    } cases[] = {
        {AfterLevelObjectsLoadedCallbacksSlot(), "AfterLevelObjectsLoadedCallbacks", "physics"},
        {LevelLoadedOrUnloadedCallbacksSlot(), "LevelLoadedOrUnloadedCallbacks", "physics"},
        {AfterGraphicsInitializedCallbacksSlot(), "AfterGraphicsInitializedCallbacks", "camera"},
        {PrimitiveMeshHooksSlot(), "PrimitiveMeshHooks", "mesh"},
        {PrimitiveMaterialHooksSlot(), "PrimitiveMaterialHooks", "camera"},
        {PrimitivePhysicsHooksSlot(), "PrimitivePhysicsHooks", "physics"},
        {ScreenCaptureRendererSlot(), "ScreenCaptureRenderer", "rendering"},
        {ClearShaderHooksSlot(), "ClearShaderHooks", "shaders"},
        {CurrentCameraHooksSlot(), "CurrentCameraHooks", "camera"},
        {QualityPreferenceStoreSlot(), "QualityPreferenceStore", "appshell"},
        {RealGfxDeviceFactoriesSlot(), "RealGfxDeviceFactories", "gles"},
        {GLESPresentHooksSlot(), "GLESPresentHooks", "appshell"},
    };
    // Not built, the providers' slots are absent: nothing to report.
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.slot.IsAbsent()) << c.name;
        EXPECT_STREQ(c.slot.GetProvider(), c.provider) << c.name;
    }

    LogCapture capture;
    EngineOptions options;
    options.standInModules = {&kCamera, &kPhysics, &kMesh, &kShaders, &kRendering, &kGLES, &kAppShell};
    EXPECT_FALSE(InitializeEngine(options));
    for (const Case& c : cases)
    {
        const std::string message =
            std::string("Hook slot '") + c.name + "' is empty: module '" + c.provider + "' is built but did not fill it";
        EXPECT_TRUE(capture.Contains(message)) << message;
    }
}
