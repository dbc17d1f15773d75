// The graphics settings' class phases: the engine's classes start the render
// manager through them, before any module starts, and stop it after.
#include <gtest/gtest.h>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/GraphicsSettings.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"

namespace
{
// The phases the graphics module lists for the class.
const EngineClassPhases* GraphicsSettingsPhases()
{
    const ModuleDescription* module = FindRegisteredModule("graphics");
    if (module == nullptr)
        return nullptr;
    for (const ModuleClassEntry& entry : module->classes)
        if (entry.classID == kClassGraphicsSettings)
            return &entry.phases;
    return nullptr;
}
}

TEST(GraphicsSettingsClassTest, ItsClassPhasesStartAndStopTheRenderManager)
{
    StartCameraTestEngine();
    const EngineClassPhases* phases = GraphicsSettingsPhases();
    ASSERT_NE(phases, nullptr);
    ASSERT_NE(phases->initialize, nullptr);
    ASSERT_NE(phases->cleanup, nullptr);
    // The engine's start made the manager.
    ASSERT_NE(GetRenderManagerPtr(), nullptr);
    EXPECT_TRUE(GraphicsSettingsClassHooksSlot().IsFilled());

    phases->cleanup();
    EXPECT_EQ(GetRenderManagerPtr(), nullptr);
    phases->initialize();
    ASSERT_NE(GetRenderManagerPtr(), nullptr);
    // A fresh manager: no cameras, the initial window.
    EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
    EXPECT_EQ(GetRenderManager().GetWindowRect().width, 128.0f);
}
