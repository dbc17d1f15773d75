// The managed RenderTexture calls on a recording device with every
// render-texture feature: settings in both colour spaces, the surfaces, the
// active target, and the pool (sizes from the current camera, reuse, ageing).
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureHooks.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
class RenderTextureBindings : public RenderBindingsTest
{
protected:
    void SetUp() override
    {
        RenderBindingsTest::SetUp();
        // The capabilities are shared by the whole process. The member caps is built with the
        // fixture, before SetUp, so this change falls within its lifetime.
        EnableRenderTextureCaps(GetGraphicsCaps());
        // The whole table is copied, so a test may replace any hook and TearDown puts all of them
        // back at once.
        savedCamera = RenderTextureCameraHooksSlot().Table();
    }
    void TearDown() override
    {
        RenderTextureCameraHooksSlot().Table() = savedCamera;
        // Undone here because a test that fails an ASSERT inside its loop leaves the override set.
        SetActiveColorSpaceOverride(-2);
        RenderBindingsLog().ReinstallScriptCallback();
        RenderBindingsTest::TearDown();
    }

    // The texture a scenario left in RenderTextureScenarios.Pooled.
    InstanceID PooledID()
    {
        MonoClass* klass = ScenarioClass("RenderTextureScenarios");
        MonoObject* value = nullptr;
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), mono_class_get_field_from_name(klass, "Pooled"),
                                    &value);
        // An ID and not a pointer is returned, because a test has to ask about the texture after
        // its destruction, when a pointer would dangle.
        return GetInstanceIDFromScriptingWrapper(value);
    }

    ScopedGraphicsCaps caps;
    RenderTextureCameraHooks savedCamera;
};

TEST_F(RenderTextureBindings, ScenarioTables)
{
    for (const char* scenario : {"DepthBits", "SettersRefusedOnceCreated", "DimensionsAndPowerOfTwo", "BuffersCreateTheSurfaces",
                                 "TexelOffsetAndStencilAcceptNull", "ActiveTarget", "TemporaryDefaults"})
        EXPECT_EQ(Run("RenderTextureScenarios", scenario), "") << scenario;
}

TEST_F(RenderTextureBindings, ConstructorSettingsInBothColorSpaces)
{
    for (const int space : {0, 1})
    {
        SetActiveColorSpaceOverride(space);
        EXPECT_EQ(Run("RenderTextureScenarios", "ConstructorSettings"), "") << "colour space " << space;
    }
}

// The back buffer is written with sRGB conversion exactly in linear space.
TEST_F(RenderTextureBindings, ActivatingTheBackBufferSetsSRGBWriting)
{
    for (const int space : {0, 1})
    {
        SetActiveColorSpaceOverride(space);
        // Without this the calls of the first round would still be there in the second: if colour
        // space 1 wrote nothing, the old writes would hide it.
        device.calls.clear();
        ASSERT_EQ(Run("RenderTextureScenarios", "ActiveTarget"), "");
        std::vector<double> writes;
        for (const RecordedCall& call : device.calls)
            if (call.name == "SetSRGBWrite")
                writes.push_back(call.args[0]);
        // Calling back() on an empty vector is undefined, so the absence of writes has to end the
        // test here.
        ASSERT_FALSE(writes.empty()) << "colour space " << space;
        // Only the last write counts, as it is the one left in force: 0 is expected in gamma space
        // and 1 in linear space.
        EXPECT_EQ(writes.back(), double(space)) << "colour space " << space;
    }
}

TEST_F(RenderTextureBindings, TemporarySizeFromTheCurrentCamera)
{
    // Starts from the saved table, so the hooks other than the one replaced below stay as they
    // were.
    RenderTextureCameraHooks camera = savedCamera;
    camera.getCurrentCameraPixelRect = [](ScreenRect& rect) {
        rect = ScreenRect{0.0f, 0.0f, 320.0f, 200.0f};
        return true;
    };
    RenderTextureCameraHooksSlot().Table() = camera;
    EXPECT_EQ(Run("RenderTextureScenarios", "TemporarySizedByTheCamera"), "");
}

// A texture given back and not asked for again goes on the 16th frame.
TEST_F(RenderTextureBindings, PooledTextureUnusedFor16FramesIsDestroyed)
{
    ASSERT_EQ(Run("RenderTextureScenarios", "TemporaryReuse"), "");
    const InstanceID pooled = PooledID();
    ASSERT_NE(FindObjectByInstanceID(pooled), nullptr);
    RenderBufferManager& pool = GetRenderBufferManager();
    // Each GarbageCollect call stands for one frame. Fifteen of them must leave the texture alive,
    // and the ASSERT names the first frame that does not; the sixteenth call, after the loop,
    // destroys it.
    for (int frame = 1; frame <= 15; ++frame)
    {
        pool.GarbageCollect(RenderBufferManager::kMaxUnusedFrames);
        ASSERT_NE(FindObjectByInstanceID(pooled), nullptr) << "frame " << frame;
    }
    pool.GarbageCollect(RenderBufferManager::kMaxUnusedFrames);
    EXPECT_EQ(FindObjectByInstanceID(pooled), nullptr);
}
}
