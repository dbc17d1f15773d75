// Starts the engine and the script runtime once for a render-binding test
// process, and the per-test recording device.
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

#include <optional>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/Support/DestroyGameObjects.h"

namespace
{
// Holds a capture only between the environment's SetUp and TearDown. The functions below
// dereference it unchecked, so they may be called only in between.
std::optional<LogCapture> gLog;

class RenderBindingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gLog.emplace();
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_RENDER_BINDINGS_MANAGED_DIR, "RenderBindingsScenarios", error)) << error;
        gLog->Clear();
    }
    void TearDown() override
    {
        // The host stops while the capture still exists, so the shutdown is covered by it too.
        StopObjectModelHost();
        gLog.reset();
    }
};

// googletest owns the environment after this call and deletes it. The registration runs during
// static initialisation, before the tests start.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RenderBindingsEnvironment);
}

LogCapture& RenderBindingsLog() { return *gLog; }

void RenderBindingsTest::SetUp()
{
    SetGfxDevice(&device);
    gLog->Clear();
}

void RenderBindingsTest::TearDown()
{
    // What a scenario left (cameras, renderers) must not show in the next one's lists.
    RunCollectorUnsafe([] { DestroyAllGameObjects(); });
    // Comes last because destroying the objects may still need the device, and the device itself
    // dies with the fixture.
    SetGfxDevice(nullptr);
}

std::string RenderBindingsTest::Run(const char* className, const char* method)
{
    std::string result;
    // The scenario's text comes out through the captured reference, as the lambda itself returns
    // nothing.
    RunCollectorUnsafe([&] { result = RunScenario(className, method); });
    return result;
}

std::string RenderBindingsTest::Run(const char* className, const char* method, ScriptingObjectPtr argument)
{
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario(className, method, argument); });
    return result;
}

int RenderBindingsTest::LogCount(const std::string& message) const
{
    int count = 0;
    for (const CapturedLogEntry& entry : gLog->Entries())
        count += entry.message == message ? 1 : 0;
    return count;
}
