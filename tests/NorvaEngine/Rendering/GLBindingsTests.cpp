// GL's internal calls made from scripts in the engine host: what reached the
// recording device, in which order, and what was logged.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Matches by prefix, so "Immediate" gathers every immediate mode call, and "ImmediateTexCoord"
// would also find "ImmediateTexCoordAll". The results are copies in the order of recording.
std::vector<RecordedCall> CallsNamed(const RecordingGfxDevice& device, const std::string& prefix)
{
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : device.calls)
        if (call.name.rfind(prefix, 0) == 0)
            found.push_back(call);
    return found;
}

class GLBindings : public RenderBindingsTest
{
};

TEST_F(GLBindings, BeginMapsTheScriptModesToDevicePrimitives)
{
    ASSERT_EQ(Run("GLScenarios", "BeginEveryMode"), "");
    std::vector<double> primitives;
    for (const RecordedCall& call : CallsNamed(device, "ImmediateBegin"))
        primitives.push_back(call.args[0]);
    // The device's primitive numbers in the order of the script's Begin calls; the order of this
    // list matters, not just its members.
    EXPECT_EQ(primitives, (std::vector<double>{3, 0, 1, 2}));
    EXPECT_EQ(CallsNamed(device, "ImmediateEnd").size(), 4u);
}

TEST_F(GLBindings, AnUnknownModeRaisesAndLeavesTheDeviceAlone)
{
    ASSERT_EQ(Run("GLScenarios", "BeginWithAnUnknownModeRaises"), "");
    // The prefix covers Begin, End and the vertex calls alike, so the exception must come before
    // anything is sent to the device.
    EXPECT_TRUE(CallsNamed(device, "Immediate").empty());
}

TEST_F(GLBindings, PrimitivesReachTheDeviceUnconverted)
{
    ASSERT_EQ(Run("GLScenarios", "Primitives"), "");
    const std::vector<RecordedCall> calls = CallsNamed(device, "Immediate");
    // The colour's 1.5 and -1 arrive unclamped. "ImmediateTexCoord" carries the texture unit
    // first, then three coordinates, and a coordinate that is not given arrives as 0, as in {1,
    // 0.5, 0.75, 0}.
    const std::vector<std::pair<std::string, std::vector<double>>> expected = {
        {"ImmediateVertex", {1, 2, 3}},           {"ImmediateVertex", {4, 5, 6}},      {"ImmediateColor", {0.25, 1.5, -1, 0.5}},
        {"ImmediateTexCoordAll", {0.5, 0.25, 0}}, {"ImmediateTexCoordAll", {1, 2, 3}}, {"ImmediateTexCoordAll", {4, 5, 6}},
        {"ImmediateTexCoord", {1, 0.5, 0.75, 0}}, {"ImmediateTexCoord", {2, 1, 2, 3}}, {"ImmediateTexCoord", {3, 4, 5, 6}},
    };
    // Equal sizes are a precondition of the loop, which indexes both lists with the same i.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ(calls[i].name, expected[i].first) << i;
        EXPECT_EQ(calls[i].args, expected[i].second) << i;
    }
}

TEST_F(GLBindings, TheSixteenthPushIsRefusedOncePerStack)
{
    ASSERT_EQ(Run("GLScenarios", "SixteenPushes"), "");
    // One message for each of three stacks: fifteen pushes fit and the sixteenth is refused. No
    // "empty" message may appear, so the refusal must not upset the pops.
    EXPECT_EQ(LogCount("Matrix stack full depth reached"), 3);
    EXPECT_EQ(LogCount("Matrix stack empty"), 0);
}

TEST_F(GLBindings, APopTooManyLogsPerStackAndReloadsTheFirstEntry)
{
    ASSERT_EQ(Run("GLScenarios", "PopBelowTheFirstEntryReloadsIt"), "");
    EXPECT_EQ(LogCount("Matrix stack empty"), 3);
    // Row 2, column 3 is the z translation, which identifies the reloaded first entry.
    EXPECT_EQ(device.GetProjectionMatrix().Get(2, 3), -5.0f);
}

TEST_F(GLBindings, ModelviewAndInvalidateState)
{
    ASSERT_EQ(Run("GLScenarios", "ModelviewIsTheWorldMatrixAfterLoadIdentity"), "");
    ASSERT_EQ(Run("GLScenarios", "InvalidateStateKeepsTheMatrices"), "");
    EXPECT_EQ(CallsNamed(device, "InvalidateState").size(), 1u);
}

TEST_F(GLBindings, ViewportRoundsPositionAndSize)
{
    ASSERT_EQ(Run("GLScenarios", "Viewport"), "");
    const std::vector<RecordedCall> calls = CallsNamed(device, "SetViewport");
    ASSERT_EQ(calls.size(), 1u);
    // Arguments are x, y, width and height, whole numbers after rounding; the negative position is
    // passed on and not clamped to 0.
    EXPECT_EQ(calls[0].args, (std::vector<double>{-1, 10, 100, 50}));
}

TEST_F(GLBindings, ClearFlagsFollowTheTwoSwitches)
{
    // A viewport over the whole target clears through the device.
    device.SetViewport(0, 0, device.GetCurrentTargetWidth(), device.GetCurrentTargetHeight());
    ASSERT_EQ(Run("GLScenarios", "ClearDepthThenColor"), "");
    const std::vector<RecordedCall> calls = CallsNamed(device, "Clear");
    ASSERT_EQ(calls.size(), 2u);
    // Argument 0 holds the clear flags. The depth clear's 6 and the colour clear's 1 share no bit,
    // so each switch controls its own part.
    EXPECT_EQ(calls[0].args[0], 6);
    EXPECT_EQ(calls[0].args[5], 1.0);
    EXPECT_EQ(calls[1].args[0], 1);
    // Arguments 1 to 4 are the colour and 5 is the depth, so index 2 below is green, cast back to
    // float because recorded values are doubles.
    EXPECT_EQ(calls[1].args[5], 0.5);
    EXPECT_FLOAT_EQ(float(calls[1].args[2]), 0.2f);
}

TEST_F(GLBindings, GPUProjectionMatrixPerClipSpace)
{
    ASSERT_EQ(Run("GLScenarios", "GPUProjectionIsUnchanged"), "");
    RecordingGfxDevice metal(kGfxRendererMetal);
    SetGfxDevice(&metal);
    // Expected, not asserted, so that the line after it is reached: metal is a local object, and
    // the global device must not point to it once the test returns.
    EXPECT_EQ(Run("GLScenarios", "GPUProjectionForTheOtherClipSpace"), "");
    SetGfxDevice(&device);
}

TEST_F(GLBindings, DeviceSwitches)
{
    int issued = 0;
    // The dispatcher is a lambda without captures, so it reaches the local variable through a
    // static pointer, which is set anew on each run.
    static int* s_Issued;
    s_Issued = &issued;
    SetPluginEventDispatcher([](int id) { *s_Issued = id; });
    ASSERT_EQ(Run("GLScenarios", "DeviceSwitches"), "");
    // Removed before issued goes out of scope, since the dispatcher writes through a pointer to
    // it.
    SetPluginEventDispatcher(nullptr);
    EXPECT_EQ(issued, 42);
    const std::vector<RecordedCall> backface = CallsNamed(device, "SetUserBackfaceMode");
    ASSERT_EQ(backface.size(), 1u);
    EXPECT_EQ(backface[0].args[0], 1);
}

TEST_F(GLBindings, OrthoAndPixelMatrices)
{
    ASSERT_EQ(Run("GLScenarios", "OrthoAndPixelMatrices"), "");
    // LoadOrtho, then the pixel matrix of the arguments; no camera, so nothing more.
    EXPECT_EQ(CallsNamed(device, "SetProjectionMatrix").size(), 2u);
    const Matrix4x4f& projection = device.GetProjectionMatrix();
    // A pixel matrix 200 wide and 100 high scales by 2/200 and 2/100. With near -1 and far 100 the
    // depth terms are -2/(100+1) = -2/101 and -(100-1)/(100+1) = -99/101.
    EXPECT_FLOAT_EQ(projection.Get(0, 0), 2.0f / 200.0f);
    EXPECT_FLOAT_EQ(projection.Get(1, 1), 2.0f / 100.0f);
    EXPECT_FLOAT_EQ(projection.Get(2, 2), -2.0f / 101.0f);
    EXPECT_FLOAT_EQ(projection.Get(2, 3), -99.0f / 101.0f);
    EXPECT_TRUE(CallsNamed(device, "Clear").empty());
}
}
