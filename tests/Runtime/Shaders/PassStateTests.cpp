// Pass states on the recording device: device state descriptions from resolved
// values, the per-draw key of states that read global properties, the order of
// a pass's device calls; grab passes and the vertex channels a pass needs.
#include <gtest/gtest.h>

#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
class PassStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = new RecordingGfxDevice();
        SetGfxDevice(device);
        // The global properties and keywords last for the whole process. Values left by another
        // test would change how states resolve, so they are emptied before each test.
        Tintscript::GetGlobalPropertySheet().Clear();
        GetGlobalShaderKeywords().Reset();
    }
    void TearDown() override
    {
        Tintscript::GetGlobalPropertySheet().Clear();
        // The global pointer is cleared before the device is deleted, or it would be left
        // dangling.
        SetGfxDevice(nullptr);
        delete device;
    }
    RecordingGfxDevice* device = nullptr;
};

Tintscript::FloatValue Constant(float value)
{
    Tintscript::FloatValue v;
    v.constant = value;
    return v;
}

// A value with a name is looked up when the device states are made, in contrast to Constant, which
// carries its number with it.
Tintscript::FloatValue Property(const char* name)
{
    Tintscript::FloatValue v;
    v.nameID = PropertyID(name);
    return v;
}

// Render textures as numbers; what the grab asked for, in order.
class RecordingGrabServices : public Tintscript::GrabPassServices
{
public:
    bool AreRenderTexturesEnabled() override { return true; }
    bool HasCurrentCamera() override { return camera; }
    bool GetActiveRenderTextureSize(int& width, int& height) override
    {
        width = activeWidth;
        height = activeHeight;
        // With no active target the size is refused, and the grab falls back to the camera's pixel
        // size.
        return activeWidth > 0;
    }
    void GetCameraPixelSize(float& width, float& height) override
    {
        // Fractions that tell rounding from truncation: 99.6 has to become 100, where cutting it
        // off would give 99.
        width = 99.6f;
        height = 50.2f;
    }
    void GetCameraRenderRectangle(int& x, int& y, int& width, int& height) override
    {
        x = 1;
        y = 2;
        width = 100;
        height = 50;
    }
    bool IsCameraHDR() override { return false; }
    Matrix4x4f GetCameraProjectionMatrix() override { return Matrix4x4f(); }
    RenderTexture* GetTempBuffer(int width, int height, int depth, int format, int, int, int) override
    {
        sizes.push_back({width, height});
        formats.push_back(format);
        // The pointer is a running number in disguise and must never be dereferenced; the other
        // methods turn it back into that number. Counting starts at 1, so no texture looks like
        // null.
        return reinterpret_cast<RenderTexture*>(uintptr_t(++made));
    }
    void ReleaseTempBuffer(RenderTexture* texture) override { released.push_back(int(reinterpret_cast<uintptr_t>(texture))); }
    void GrabPixels(RenderTexture* texture, int, int, int, int) override
    {
        grabbed.push_back(int(reinterpret_cast<uintptr_t>(texture)));
    }
    bool KeepsRenderTexturesUpright() override { return false; }
    void SetFlipped(RenderTexture*, bool) override {}
    void SetFilterMode(RenderTexture*, int) override {}
    Tintscript::TexEnv* SetGlobalProperty(RenderTexture* texture, int nameID) override
    {
        published.push_back({nameID, int(reinterpret_cast<uintptr_t>(texture))});
        // The caller gets the environment itself and writes to it, which is how the test can read
        // the texture generation mode afterwards.
        return &env;
    }

    bool camera = true;
    int activeWidth = 0, activeHeight = 0;
    int made = 0;
    std::vector<std::pair<int, int>> sizes, published;
    std::vector<int> formats, released, grabbed;
    Tintscript::TexEnv env;
};
}

TEST_F(PassStateTest, DeviceStatesClampResolvedValues)
{
    Tintscript::PassState state;
    Tintscript::PropertySheet sheet;
    sheet.SetFloat(PropertyID("_SrcBlend"), 12.0f);
    sheet.SetFloat(PropertyID("_DstBlend"), -3.0f);
    state.blend[Tintscript::kBlendSrcColor] = Property("_SrcBlend");
    state.blend[Tintscript::kBlendDstColor] = Property("_DstBlend");
    state.blend[Tintscript::kBlendColorOp] = Constant(25.7f);
    state.blend[Tintscript::kBlendWriteMask] = Constant(99.0f);
    state.blend[Tintscript::kBlendAlphaToCoverage] = Constant(0.25f);
    state.depth[Tintscript::kDepthFunc] = Constant(-1.0f);
    state.raster[Tintscript::kRasterDepthBias] = Constant(-2.9f);
    state.raster[Tintscript::kRasterSlopeDepthBias] = Constant(1.5f);
    state.stencilMasks[Tintscript::kStencilReadMask] = Constant(511.0f);
    // The result is the index of the entry for this key. Asking again with key 0 finds that entry
    // and does not make a second one.
    ASSERT_EQ(state.CreateDeviceStates(0, &sheet), 0);
    EXPECT_EQ(state.CreateDeviceStates(0, &sheet), 0); // cached
    const Tintscript::PassDeviceStates& s = state.GetDeviceStates()[0];
    // Values outside the range of a field go to its nearest end: 12 to 10, -3 to 0, 25.7 to 20 and
    // 99 to 15.
    EXPECT_EQ(s.blend->sourceState.srcBlend, 10);
    EXPECT_EQ(s.blend->sourceState.dstBlend, 0);
    EXPECT_EQ(s.blend->sourceState.blendOp, 20);
    EXPECT_EQ(s.blend->sourceState.renderTargetWriteMask, 15);
    // Here anything but zero counts as on: 0.25 gives 1, where a cast to an integer would switch
    // it off.
    EXPECT_EQ(s.blend->sourceState.alphaToMask, 1);
    EXPECT_EQ(s.depth->sourceState.depthFunc, 0);
    // The depth bias is cut off towards zero, so -2.9 gives -2 and not -3. The slope bias stays a
    // float.
    EXPECT_EQ(s.raster->sourceState.depthBias, -2);
    EXPECT_EQ(s.raster->sourceState.slopeScaledDepthBias, 1.5f);
    EXPECT_EQ(s.stencil->sourceState.readMask, 255);
    EXPECT_EQ(s.stencil->sourceState.stencilEnable, 0); // no stencil block set
}

TEST_F(PassStateTest, BothFacesStencilFollowsTheCulledSide)
{
    struct Case
    {
        float cull;
        bool front, back;
    };
    // Cull 0 draws both sides, 1 culls the front and 2 culls the back.
    for (const Case c : {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}})
    {
        Tintscript::PassState state;
        state.raster[Tintscript::kRasterCull] = Constant(c.cull);
        state.stencil[Tintscript::kStencilBothFaces][Tintscript::kStencilCompare] = Constant(3);
        state.stencil[Tintscript::kStencilBothFaces][Tintscript::kStencilPass] = Constant(9); // clamped to 7
        state.CreateDeviceStates(0, nullptr);
        const GfxStencilState& d = state.GetDeviceStates()[0].stencil->sourceState;
        EXPECT_EQ(d.stencilEnable, 1);
        // Settings for both faces reach the sides that are drawn. A culled side keeps compare 8
        // and operation 0: with cull 1 the front has 8 and 0, while the back has 3.
        EXPECT_EQ(d.stencilFuncFront, c.front ? 3 : 8) << c.cull;
        EXPECT_EQ(d.stencilPassOpFront, c.front ? 7 : 0) << c.cull;
        EXPECT_EQ(d.stencilFuncBack, c.back ? 3 : 8) << c.cull;
    }
}

TEST_F(PassStateTest, StatesReadingGlobalPropertiesResolvePerDraw)
{
    Tintscript::PropertySheet defaults;
    defaults.SetFloat(PropertyID("_Declared"), 1.0f);
    Tintscript::PassState declaredOnly, global;
    declaredOnly.blend[Tintscript::kBlendSrcColor] = Property("_Declared");
    global.blend[Tintscript::kBlendSrcColor] = Property("_GlobalBlend");
    std::vector<int> shaderIDs;
    // Appends the property names the state reads to the shared list, and decides against the
    // defaults whether the state resolves per draw. _Declared has a default and _GlobalBlend has
    // none, so it has to run before ResolvesPerDraw is asked.
    declaredOnly.CollectPropertyUse(&defaults, shaderIDs);
    global.CollectPropertyUse(&defaults, shaderIDs);
    EXPECT_FALSE(declaredOnly.ResolvesPerDraw());
    EXPECT_TRUE(global.ResolvesPerDraw());
    EXPECT_EQ(shaderIDs, (std::vector<int>{PropertyID("_Declared"), PropertyID("_GlobalBlend")}));

    // The material's key picks its entry; a global value makes a key at each draw.
    declaredOnly.CreateDeviceStates(0, &defaults);
    declaredOnly.CreateDeviceStates(77, &defaults);
    global.CreateDeviceStates(0, &defaults);
    Tintscript::GetGlobalPropertySheet().SetFloat(PropertyID("_GlobalBlend"), 5.0f);
    global.Apply(0, &defaults, nullptr);
    // Entry 0 was made up front, before the global value existed; entry 1 was added by Apply for
    // the value 5.
    ASSERT_EQ(global.GetDeviceStates().size(), 2u);
    EXPECT_EQ(global.GetDeviceStates()[1].blend->sourceState.srcBlend, 5);
    // The key follows from the resolved value, so an unchanged 5 finds its entry again, and the
    // list grows only when the value becomes 6.
    global.Apply(0, &defaults, nullptr);
    EXPECT_EQ(global.GetDeviceStates().size(), 2u);
    Tintscript::GetGlobalPropertySheet().SetFloat(PropertyID("_GlobalBlend"), 6.0f);
    global.Apply(0, &defaults, nullptr);
    EXPECT_EQ(global.GetDeviceStates().size(), 3u);
    // The entry for key 77 was made beforehand, so applying it adds nothing. A state that reads
    // declared properties alone takes the material's key as it is.
    declaredOnly.Apply(77, &defaults, nullptr);
    EXPECT_EQ(declaredOnly.GetDeviceStates().size(), 2u);
}

TEST_F(PassStateTest, ApplySetsFogProgramsFixedFunctionAndStatesInOrder)
{
    Tintscript::PassState state;
    state.fogMode = kFogLinear;
    state.fogEnd = Constant(10.0f);
    state.stencilReference = Constant(3.9f);
    state.CreateDeviceStates(0, nullptr);
    // Emptied after the states are made, so the record holds the calls of Apply alone.
    device->calls.clear();
    EXPECT_EQ(state.Apply(0, nullptr, nullptr), nullptr);
    EXPECT_EQ(device->Names(),
              (std::vector<std::string>{"EnableFog", "SetShadersMainThread", "SetFixedFunctionLighting", "SetColor",
                                        "SetBlendState", "SetDepthState", "SetRasterState", "SetStencilState"}));
    EXPECT_EQ(device->calls.back().args[0], 3.0); // the reference as an integer

    Tintscript::SetPassStencilStatesSuspended(true);
    // With -1 the pass has no fog mode of its own and takes the global one, which is disabled on
    // the next line.
    state.fogMode = -1;
    Tintscript::SetGlobalFogMode(kFogDisabled);
    device->calls.clear();
    state.Apply(0, nullptr, nullptr);
    // The suspension is global, so it ends right after the call it is meant for and before any
    // expectation is checked.
    Tintscript::SetPassStencilStatesSuspended(false);
    EXPECT_EQ(device->calls.front().name, "DisableFog");
    EXPECT_EQ(device->Count("SetStencilState"), 0);
}

TEST_F(PassStateTest, NamedGrabsGrabOnceAndTakeTheActiveTargetSize)
{
    RecordingGrabServices services;
    // The slot points at a local object, so it has to be cleared before this function ends.
    Tintscript::GrabPassServicesSlot().Fill(&services);
    PassHandle namedPass = MakeHeldPass(Tintscript::kPassGrab);
    PassHandle unnamedPass = MakeHeldPass(Tintscript::kPassGrab);
    Tintscript::RuntimePass& named = *namedPass;
    Tintscript::RuntimePass& unnamed = *unnamedPass;
    named.grabTextureID = PropertyID("_Backdrop");
    EXPECT_TRUE(named.IsSupported(nullptr));

    EXPECT_EQ(named.ApplyPass(0, nullptr, nullptr), nullptr);
    named.ApplyPass(0, nullptr, nullptr);
    // The second pass finds texture 1 already grabbed under its name and just publishes it again.
    EXPECT_EQ(services.grabbed, (std::vector<int>{1}));
    EXPECT_EQ(services.published.size(), 2u);              // published at each pass, grabbed once
    EXPECT_EQ(services.sizes[0], std::make_pair(100, 50)); // the camera's pixel size, rounded
    EXPECT_EQ(services.formats[0], 7);
    EXPECT_EQ(services.env.GetTexGen(), 3);

    unnamed.ApplyPass(0, nullptr, nullptr);
    unnamed.ApplyPass(0, nullptr, nullptr);
    // A grab without a name takes the screen anew at each pass, giving textures 2 and 3, and
    // publishes under _GrabTexture.
    EXPECT_EQ(services.grabbed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(services.released, (std::vector<int>{2})); // the second unnamed grab replaced the first
    EXPECT_EQ(services.published.back(), std::make_pair(PropertyID("_GrabTexture"), 3));

    Tintscript::ReleaseGrabTextures();
    // Lets go of the unnamed texture still held, 3, and then the named one, 1. The name counts as
    // not grabbed after this, which the next pass needs in order to pick up the new size.
    EXPECT_EQ(services.released, (std::vector<int>{2, 3, 1}));
    services.activeWidth = 512;
    services.activeHeight = 256;
    named.ApplyPass(0, nullptr, nullptr);
    // An active target goes before the camera, whose size would again have given 100 by 50.
    EXPECT_EQ(services.sizes.back(), std::make_pair(512, 256));
    Tintscript::ReleaseGrabTextures();

    // Without a camera nothing is grabbed; without services grab passes cannot run.
    services.camera = false;
    // The textures were released just before, so a missing grab is due to the missing camera and
    // not to one still held under the name.
    const size_t grabs = services.grabbed.size();
    named.ApplyPass(0, nullptr, nullptr);
    EXPECT_EQ(services.grabbed.size(), grabs);
    Tintscript::GrabPassServicesSlot().Clear();
    EXPECT_FALSE(named.IsSupported(nullptr));
}

TEST_F(PassStateTest, FixedFunctionPassesNeedTheChannelsOfTheirStages)
{
    Tintscript::PropertySheet sheet;
    Tintscript::TextureDefault cube;
    cube.dimension = kTexDimCube;
    cube.texGen = 4; // reflection: needs normals
    sheet.AddTexEnv(PropertyID("_Reflect"), new Tintscript::TexEnv(cube));
    sheet.AddTexEnv(PropertyID("_Plain"), new Tintscript::TexEnv());

    PassHandle litPass = MakeHeldPass(Tintscript::kPassNormal);
    Tintscript::RuntimePass& lit = *litPass;
    lit.state.lightingOn = true;
    lit.stages.resize(1);
    lit.stages[0].textureNameID = PropertyID("_Reflect");
    // No texture coordinates are asked for, because the reflection stage generates its own from
    // the normal.
    EXPECT_EQ(lit.UpdateChannelMask(&sheet), (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal));

    PassHandle plainPass = MakeHeldPass(Tintscript::kPassNormal);
    Tintscript::RuntimePass& plain = *plainPass;
    plain.stages.resize(2);
    plain.stages[0].textureNameID = PropertyID("_Plain");
    plain.stages[1].textureNameID = PropertyID("_Plain");
    // Channels asked for beyond those of the stages are added to the mask as they are.
    plain.extraChannelFlags = 1u << kShaderChannelTangent;
    EXPECT_EQ(plain.UpdateChannelMask(&sheet),
              (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTangent));
    // Both stages read the same coordinates, so the mesh has to supply one set, and target 6 is
    // fed from it too.
    EXPECT_EQ(plain.channels.GetSourceForTarget(6), kShaderChannelTexCoord0);
}
