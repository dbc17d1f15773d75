// SystemInfo from scripts: the machine's facts against what the kernel reports
// here, the graphics answers against capabilities the test sets.
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
// Compares what scripts read from SystemInfo with values the test obtains or sets itself. Machine
// facts are read from the operating system and handed to the managed scenario through environment
// variables, while graphics facts are written straight into the shared capabilities before the
// scenario runs. The fixture puts those capabilities back afterwards and switches render textures
// on again, so later tests do not inherit the changes.
std::string RunSystemInfo(const char* method)
{
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario("SystemInfoScenarios", method); });
    return result;
}

class SystemInfoTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Saved = GetGraphicsCaps(); }
    void TearDown() override
    {
        GetGraphicsCaps() = m_Saved;
        RenderTexture::SetEnabled(true);
    }
    GraphicsCaps m_Saved;
};
}

TEST_F(SystemInfoTest, MachineFactsComeFromTheKernel)
{
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    setenv("NORVA_EXPECT_OS", (std::string(name.sysname) + " " + name.release).c_str(), 1);
    setenv("NORVA_EXPECT_MACHINE", name.machine, 1);
    setenv("NORVA_EXPECT_NODE", name.nodename, 1);
    setenv("NORVA_EXPECT_CPUS", std::to_string(sysconf(_SC_NPROCESSORS_ONLN)).c_str(), 1);
    // The page count is widened before multiplying so that large memories do not overflow, and the
    // shift turns bytes into mebibytes: 2097152 pages of 4096 bytes give 8192.
    const long long memory = (static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE)) >> 20;
    setenv("NORVA_EXPECT_MEMORY", std::to_string(memory).c_str(), 1);
    EXPECT_EQ(RunSystemInfo("MachineFacts"), "");
}

TEST_F(SystemInfoTest, GraphicsAnswersFollowTheCapabilities)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererString = "Stand-in renderer";
    caps.vendorString = "Norva";
    caps.driverVersionString = "OpenGL ES 3.0 stand-in";
    caps.rendererID = 0x1234;
    caps.vendorID = 0x10de;
    caps.shaderLevel = 30;
    caps.videoMemoryMB = 255.9f;
    caps.maxTextureSize = 4096;
    caps.npotSupport = 2;
    caps.hasVolumeTextures = true;
    caps.hasComputeShaders = caps.hasInstancing = caps.hasSparseTextures = false;
    caps.hasStencil = true;
    caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.hasNPOTRenderTextures = true;
    caps.maxMRTs = 4;
    // Every format is cleared first, leaving 0 and 20 as the only supported ones whatever the
    // saved capabilities held.
    for (bool& supported : caps.renderTextureFormatSupported)
        supported = false;
    caps.renderTextureFormatSupported[0] = caps.renderTextureFormatSupported[20] = true;
    EXPECT_EQ(RunSystemInfo("GraphicsFacts"), "");
    RenderTexture::SetEnabled(true);
    EXPECT_EQ(RunSystemInfo("RenderTexturesUsable"), "");
    RenderTexture::SetEnabled(false);
    EXPECT_EQ(RunSystemInfo("RenderTexturesSwitchedOff"), "");
    // The switch goes back on so that the missing capability is the sole reason for the same
    // switched-off answers.
    RenderTexture::SetEnabled(true);
    caps.hasRenderToTexture = false;
    EXPECT_EQ(RunSystemInfo("RenderTexturesSwitchedOff"), "");
}
