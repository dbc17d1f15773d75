// Graphics' render targets and procedural defaults, Screen's forwarding
// members and the GL matrix stack from scripts, on the recording device.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Registered while statics are initialised, so the host is up before the first test runs.
// GoogleTest takes ownership of the environment and deletes it, so nothing here frees the pointer.
const ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ObjectModelHostEnvironment(NORVA_DRAWING_MANAGED_DIR, "DrawingScenarioAssembly"));

// GoogleTest builds a fresh fixture for each test, so every test starts with its own device and
// its own empty log, and the message counts never carry over.
class DrawingBindings : public ::testing::Test
{
protected:
    // The global device points at a member of the fixture. TearDown has to clear it, because the
    // member dies with the fixture and the global would otherwise dangle into the next test.
    void SetUp() override { SetGfxDevice(&device); }
    void TearDown() override { SetGfxDevice(nullptr); }

    // Returns the scenario's own text, where an empty string means success, so a failing
    // comparison prints what the script reported. A null argument picks the call without a
    // parameter rather than passing null to the script.
    std::string Run(const char* className, const char* method, ScriptingObjectPtr argument = nullptr)
    {
        std::string result;
        RunCollectorUnsafe(
            [&] { result = argument != nullptr ? RunScenario(className, method, argument) : RunScenario(className, method); });
        return result;
    }
    // Counts entries whose whole text equals the message. A reworded or extended message counts as
    // 0, so the tests pin the exact wording as well as the number.
    int LogCount(const std::string& message) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : log.Entries())
            count += entry.message == message ? 1 : 0;
        return count;
    }

    RecordingGfxDevice device;
    LogCapture log;
};

TEST_F(DrawingBindings, RenderTargetsByTextureAndByBuffers)
{
    ScopedGraphicsCaps caps;
    EnableRenderTextureCaps(GetGraphicsCaps());
    // The factory returns a bare object, so the ID, the defaults and the awake call are supplied
    // by hand. Size and formats go in after Reset and before AwakeFromLoad.
    RenderTexture* rt = static_cast<RenderTexture*>(NewObjectForFactory<RenderTexture>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(rt);
    rt->Reset();
    rt->SetWidth(64);
    rt->SetHeight(32);
    rt->SetColorFormat(kRTFormatARGB32);
    rt->SetDepthFormat(kDepthFormat24);
    rt->AwakeFromLoad(kDefaultAwakeFromLoad);

    EXPECT_EQ(Run("DrawingScenarios", "RenderTargets", ObjectToScriptingObject(rt)), "");
    // The one scenario must be refused five times in all: once for the screen's depth, twice for
    // the screen's color and twice for the buffer count.
    EXPECT_EQ(LogCount("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth "
                       "buffer from the screen."),
              1);
    EXPECT_EQ(LogCount("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color "
                       "buffer from the screen."),
              2);
    EXPECT_EQ(LogCount("Invalid color buffer count for SetRenderTarget"), 2);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    // The expectation above does not stop the test, so the active target is cleared here in any
    // case before the texture is destroyed.
    RenderTexture::SetActive(nullptr);
    DestroyObject(rt);
}

// Out-of-range passes are refused by the engine; -1 and an existing pass draw.
TEST_F(DrawingBindings, BlitPassesFromScripts)
{
    // ASSERT rather than EXPECT: the counts below mean something only if the scenario ran to its
    // end.
    ASSERT_EQ(Run("DrawingScenarios", "BlitPasses"), "");
    EXPECT_EQ(LogCount("Invalid pass number for Graphics.Blit"), 2);
    EXPECT_EQ(LogCount("Graphics.Blit: material is null"), 1);
    EXPECT_EQ(LogCount("Graphics.BlitMultiTap: material is null"), 1);
}

// Two arguments draw one instance: without instancing nothing is refused.
TEST_F(DrawingBindings, ProceduralDrawsOneInstanceByDefault)
{
    // The capability is global state. It is put back before the ASSERT, which returns from the
    // test on failure and would otherwise leave instancing off for later tests.
    const bool instancing = GetGraphicsCaps().hasInstancing;
    GetGraphicsCaps().hasInstancing = false;
    const std::string result = Run("DrawingScenarios", "ProceduralDefaults");
    GetGraphicsCaps().hasInstancing = instancing;
    ASSERT_EQ(result, "");
    EXPECT_EQ(LogCount("Can't do instanced Graphics.DrawProcedural"), 0);
}

// Adds no state; it only opens the manager's pending values to the test, which reads what was
// requested.
class InspectableScreen : public ScreenManager
{
public:
    int PendingWidth() const { return m_PendingWidth; }
    int PendingFullscreen() const { return m_PendingFullscreen; }
    int PendingRefreshRate() const { return m_PendingRefreshRate; }
};

TEST_F(DrawingBindings, ScreenResolutionWithoutARefreshRate)
{
    InspectableScreen* screen = new InspectableScreen();
    InitScreenManager(screen);
    screen->SetSizeFromFloats(640.0f, 960.0f);
    const std::string result = Run("DrawingScenarios", "ScreenForwards");
    // The values are copied out before the manager is reset, and the screen pointer is not used
    // after that.
    const int width = screen->PendingWidth(), fullscreen = screen->PendingFullscreen(), rate = screen->PendingRefreshRate();
    InitScreenManager(nullptr);
    ASSERT_EQ(result, "");
    // The screen starts 640 wide, so 480 can only come from the script's request; a rate of 0
    // stands for none given.
    EXPECT_EQ(width, 480);
    EXPECT_EQ(fullscreen, 1);
    EXPECT_EQ(rate, 0);
}

// View, world and projection all come back after an orthographic draw.
TEST_F(DrawingBindings, PopAfterLoadOrthoRestoresTheMatrices)
{
    ASSERT_EQ(Run("DrawingScenarios", "OrthoInsidePushAndPop"), "");
    Matrix4x4f view, world, projection;
    // Each matrix gets a different translation, so restoring one in place of another, or leaving
    // the orthographic one behind, shows up as a mismatch.
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    world.SetTranslate(Vector3f(0.0f, 0.0f, 7.0f));
    projection.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    const GfxDevice& gfx = GetGfxDevice();
    // All 16 elements are compared exactly, without tolerance, since a restored matrix should be a
    // copy and not a recomputation; the index is printed on failure.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(gfx.GetViewMatrix().m_Data[i], view.m_Data[i]) << i;
        EXPECT_EQ(gfx.GetWorldMatrix().m_Data[i], world.m_Data[i]) << i;
        EXPECT_EQ(gfx.GetProjectionMatrix().m_Data[i], projection.m_Data[i]) << i;
    }
}
}
