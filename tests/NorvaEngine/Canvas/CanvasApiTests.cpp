// The NUnit fixtures of the managed canvas API, run by the engine's test runner
// inside the engine host with the real NorvaEngine.dll and the canvas module on
// a recording device; the native side calls the scripts' static methods by name.
#include <gtest/gtest.h>
#include <mono/metadata/loader.h>
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/RectTransform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// What the fixtures call to run the native steps that call them back by name.
void CanvasHost_SendWillRenderCanvases() { SendWillRenderCanvases(); }
void CanvasHost_AwakeFromLoad(ScriptingObjectPtr rect)
{
    ScriptingObjectToObjectOrRaise<RectTransform>(rect)->AwakeFromLoad(kDefaultAwakeFromLoad);
}

int CanvasHost_VertexCount(ScriptingObjectPtr renderer)
{
    return ScriptingObjectToObjectOrRaise<CanvasRenderer>(renderer)->GetVertexCount();
}

class CanvasApiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_CANVAS_API_MANAGED_DIR, "CanvasApiFixtures", error)) << error;
        mono_add_internal_call("NorvaEngine.Tests.CanvasHost::SendWillRenderCanvases",
                               reinterpret_cast<const void*>(&CanvasHost_SendWillRenderCanvases));
        mono_add_internal_call("NorvaEngine.Tests.CanvasHost::AwakeFromLoad",
                               reinterpret_cast<const void*>(&CanvasHost_AwakeFromLoad));
        mono_add_internal_call("NorvaEngine.Tests.CanvasHost::VertexCount",
                               reinterpret_cast<const void*>(&CanvasHost_VertexCount));
        SetGfxDevice(&m_Device);
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().SetSizeFromFloats(640.0f, 960.0f);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        StopObjectModelHost();
    }

private:
    RecordingGfxDevice m_Device;
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new CanvasApiEnvironment);
}

TEST(CanvasApi, RectTransforms) { ExpectEngineFixturePasses("RectTransformApiTests"); }
TEST(CanvasApi, Canvases) { ExpectEngineFixturePasses("CanvasApiTests"); }
