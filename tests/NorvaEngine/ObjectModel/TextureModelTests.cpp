// The managed Texture2D inside the engine on the recording device: texels set
// from a script, encoded to PNG and JPEG and loaded back, and the refusals.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
class ManagedTexture2D : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        ObjectModelLog().Clear();
    }
    void TearDown() override { SetGfxDevice(nullptr); }

    RecordingGfxDevice device;
};

TEST_F(ManagedTexture2D, PixelsSurviveAPNGRoundTrip)
{
    ASSERT_EQ(RunScenario("TextureScenarios", "PixelsSurviveAPNGRoundTrip"), "");
}

TEST_F(ManagedTexture2D, JPEGAndGarbageLoad) { ASSERT_EQ(RunScenario("TextureScenarios", "JPEGAndGarbageLoad"), ""); }

TEST_F(ManagedTexture2D, UnreadableTexturesRaise) { ASSERT_EQ(RunScenario("TextureScenarios", "UnreadableTexturesRaise"), ""); }

TEST_F(ManagedTexture2D, SamplerSettingsReachTheTexture)
{
    ASSERT_EQ(RunScenario("TextureScenarios", "SamplerSettingsReachTheTexture"), "");
}
}
