// Fixed-function scenes drawn by the OpenGL ES 2.0 and 3.0 devices on Mesa
// llvmpipe and read back: a lit, fogged, textured quad through each draw path
// and through a render texture, alpha tests and generated texture coordinates,
// compared with colours computed from the scene; the 3.0 device's images
// against the 2.0 device's; each device driven directly and through the client
// device with and without its render worker, whose images are the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <tuple>
#include "Runtime/GraphicsDevices/gles/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"
#include "tests/Runtime/GraphicsDevices/gles/GLESClientHost.h"
#include "tests/Runtime/GraphicsDevices/gles/GLESScenes.h"

namespace
{
typedef std::tuple<int, GLESDeviceWay> SceneDevice;

// The device of the GLES version the test is given, driven the given way.
class GLESSceneTest : public ::testing::TestWithParam<SceneDevice>
{
protected:
    void SetUp() override
    {
        saved = GetGLESCapabilities();
        const int version = std::get<0>(GetParam());
        if (!host.Start(version, GLESScene::kWidth, GLESScene::kHeight, std::get<1>(GetParam())))
            GTEST_SKIP() << "no GLES " << version << " context";
        device = &GetGfxDevice();
    }
    void TearDown() override
    {
        host.Stop();
        GetGLESCapabilities() = saved;
    }

    GLESClientHost host;
    GfxDevice* device = nullptr;
    GfxCapabilitiesGLES saved;
};

std::string SceneDeviceName(const testing::TestParamInfo<SceneDevice>& info)
{
    return "GLES" + std::to_string(std::get<0>(info.param)) + GLESDeviceWayName(std::get<1>(info.param));
}

// One scene drawn one way.
struct SceneCase
{
    const char* name;
    GLESSceneOptions options;
    std::function<void(GLESScene&)> draw;
};

std::vector<SceneCase> SceneCases()
{
    GLESSceneOptions plain;
    plain.lighting = plain.fog = false;
    GLESSceneOptions alpha = plain;
    alpha.alphaTest = 5;
    GLESSceneOptions texGen = plain;
    texGen.texGen = 3;
    return {
        {"mesh buffer", GLESSceneOptions(), [](GLESScene& s) { s.Draw(kScenePathMeshBuffer); }},
        {"dynamic buffer", GLESSceneOptions(), [](GLESScene& s) { s.Draw(kScenePathDynamicBuffer); }},
        {"immediate", GLESSceneOptions(), [](GLESScene& s) { s.Draw(kScenePathImmediate); }},
        {"render texture", GLESSceneOptions(), [](GLESScene& s) { s.DrawThroughRenderTexture(); }},
        {"alpha test", alpha, [](GLESScene& s) { s.Draw(kScenePathMeshBuffer); }},
        {"eye-linear texgen", texGen, [](GLESScene& s) { s.Draw(kScenePathDynamicBuffer); }},
    };
}

// Every case's image on a fresh device of the version driven the given way
// (empty when there is none).
std::vector<std::vector<uint8_t>> DrawEveryCase(int version, GLESDeviceWay way = GLESDeviceWay::Direct)
{
    std::vector<std::vector<uint8_t>> images;
    const GfxCapabilitiesGLES saved = GetGLESCapabilities();
    GLESClientHost host;
    if (host.Start(version, GLESScene::kWidth, GLESScene::kHeight, way))
    {
        for (const SceneCase& c : SceneCases())
        {
            GLESScene scene(GetGfxDevice(), c.options);
            c.draw(scene);
            images.push_back(scene.ReadBack());
        }
    }
    host.Stop();
    GetGLESCapabilities() = saved;
    return images;
}
}

INSTANTIATE_TEST_SUITE_P(Devices, GLESSceneTest,
                         ::testing::Combine(::testing::Values(2, 3),
                                            ::testing::Values(GLESDeviceWay::Direct, GLESDeviceWay::ThreadedClient,
                                                              GLESDeviceWay::NonThreadedClient)),
                         SceneDeviceName);

TEST_P(GLESSceneTest, EveryCaseReadsBackTheColoursComputedFromTheScene)
{
    for (const SceneCase& c : SceneCases())
    {
        SCOPED_TRACE(c.name);
        GLESScene scene(*device, c.options);
        c.draw(scene);
        ExpectSceneQuadrants(scene, scene.ReadBack(), 2);
    }
}

// Each alpha-test function, and each generated-coordinates mode.
TEST_P(GLESSceneTest, AlphaTestsAndGeneratedCoordinatesGiveTheComputedColours)
{
    struct Sweep
    {
        const char* name;
        int GLESSceneOptions::*field;
        std::vector<int> values;
    };
    const Sweep sweeps[] = {{"alpha test", &GLESSceneOptions::alphaTest, {1, 2, 5, 7, 8}},
                            {"texgen", &GLESSceneOptions::texGen, {1, 2, 3}}};
    for (const Sweep& sweep : sweeps)
    {
        for (int value : sweep.values)
        {
            SCOPED_TRACE(std::string(sweep.name) + " " + std::to_string(value));
            GLESSceneOptions options;
            options.lighting = false;
            options.fog = false;
            options.*sweep.field = value;
            GLESScene scene(*device, options);
            scene.Draw(kScenePathMeshBuffer);
            ExpectSceneQuadrants(scene, scene.ReadBack(), 2);
        }
    }
}

TEST(GLESSceneDevices, TheGLES3DeviceDrawsTheGLES2ImagesWithinOnePerChannel)
{
    const std::vector<std::vector<uint8_t>> gles2 = DrawEveryCase(2);
    const std::vector<std::vector<uint8_t>> gles3 = DrawEveryCase(3);
    if (gles2.empty() || gles3.empty())
        GTEST_SKIP() << "no GLES 2 and GLES 3 contexts";
    const std::vector<SceneCase> cases = SceneCases();
    ASSERT_EQ(gles2.size(), cases.size());
    ASSERT_EQ(gles3.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        int worst = 0;
        for (size_t b = 0; b < gles2[i].size(); ++b)
            worst = std::max(worst, std::abs(int(gles2[i][b]) - int(gles3[i][b])));
        EXPECT_LE(worst, 1) << cases[i].name;
    }
}

// The client device, with and without its render worker, gives each device's
// own images byte for byte.
TEST(GLESSceneDevices, TheClientDeviceDrawsEachDevicesImagesExactly)
{
    for (int version : {2, 3})
    {
        const std::vector<std::vector<uint8_t>> direct = DrawEveryCase(version);
        if (direct.empty())
            continue;
        for (GLESDeviceWay way : {GLESDeviceWay::ThreadedClient, GLESDeviceWay::NonThreadedClient})
        {
            SCOPED_TRACE(std::string("GLES") + std::to_string(version) + " " + GLESDeviceWayName(way));
            const std::vector<std::vector<uint8_t>> client = DrawEveryCase(version, way);
            const std::vector<SceneCase> cases = SceneCases();
            ASSERT_EQ(client.size(), cases.size());
            for (size_t i = 0; i < cases.size(); ++i)
                EXPECT_TRUE(client[i] == direct[i]) << cases[i].name;
        }
    }
}

TEST_F(GLES20Test, ThePathsDrawTheSamePixelsFromClientArrays)
{
    GLESScene scene(*device);
    scene.Draw(kScenePathMeshBuffer);
    const std::vector<uint8_t> reference = scene.ReadBack();
    for (GLESScenePath path : {kScenePathDynamicBuffer, kScenePathImmediate})
    {
        scene.Draw(path);
        EXPECT_EQ(scene.ReadBack(), reference) << path;
    }
}

TEST_F(GLES20Test, ThePathsDrawTheSamePixelsFromBufferObjects)
{
    // Before the streaming buffer exists: it is made with rings of GL buffers.
    ScopedCapability noClientArrays(&GfxCapabilitiesGLES::useClientVertexArrays, false);
    ScopedCapability noClientIndices(&GfxCapabilitiesGLES::useClientIndexArrays, false);
    ASSERT_TRUE(static_cast<DynamicGLES2VBO&>(device->GetDynamicVBO()).HasRings());
    GLESScene scene(*device);
    scene.Draw(kScenePathMeshBuffer);
    const std::vector<uint8_t> reference = scene.ReadBack();
    ExpectSceneQuadrants(scene, reference, 2);
    for (GLESScenePath path : {kScenePathDynamicBuffer, kScenePathImmediate})
    {
        scene.Draw(path);
        EXPECT_EQ(scene.ReadBack(), reference) << path;
    }
}
