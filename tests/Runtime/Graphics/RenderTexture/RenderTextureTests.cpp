// Render textures on the recording device: sizes fitted to the device, surfaces
// and their flags, memory, the setters' refusals, activation, release and grabs.
#include <functional>
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureHooks.h"
#include "Runtime/Objects/ManagerContext.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Runs render textures against a recording device and compares its recorded calls, its byte
// counters and the captured log with what each setting should lead to. A test takes a texture with
// settings but no surfaces from MakeRT, changes it, then clears the record just before the step it
// watches, so that Args and Count see that step alone. LogCapture is likewise opened late. The
// device, the capabilities and the camera hooks are shared state, so tables whose rows switch
// capabilities off set them up again for each row.
const char kSizeTooLarge[] = "RenderTexture.Create failed: requested size is too large.";

// A device whose rows run top down (no OpenGL-style coordinates).
class TopDownRecordingDevice : public RecordingGfxDevice
{
public:
    TopDownRecordingDevice() { m_UsesOpenGLTextureCoords = false; }
};

class RenderTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        EnableRenderTextureCaps(GetGraphicsCaps());
    }
    void TearDown() override
    {
        // The back buffer is bound while the device still stands, so no test's texture is the
        // active target when the base class tears down.
        RenderTexture::SetActive(nullptr);
        RenderTextureCameraHooksSlot().Clear();
        TextureTest::TearDown();
    }

    // Every setting goes in before AwakeFromLoad, which brings values into range, and nothing is
    // created on the device. A test that wants an invalid value to reach Create has to set it on
    // the returned texture.
    RenderTexture* MakeRT(int width, int height, int colorFormat = kRTFormatARGB32, int depthFormat = kDepthFormat24)
    {
        RenderTexture* rt = MakeTexture<RenderTexture>();
        made.push_back(rt);
        rt->SetWidth(width);
        rt->SetHeight(height);
        rt->SetColorFormat(colorFormat);
        rt->SetDepthFormat(depthFormat);
        rt->AwakeFromLoad(kDefaultAwakeFromLoad);
        return rt;
    }

    // The recorded arguments of the first call of that name since the calls were cleared.
    std::vector<double> Args(const std::string& name, int occurrence = 0) const
    {
        // The count goes down only on calls whose name matches, as && stops at a different name.
        // With occurrence 1 the first match lowers it to 0 and the second match is returned.
        for (const RecordedCall& call : device->calls)
            if (call.name == name && occurrence-- == 0)
                return call.args;
        return {};
    }

    ScopedGraphicsCaps caps;
};

// The one error a failed Create left, or "" when it left none.
std::string OnlyError(const LogCapture& log)
{
    const std::vector<CapturedLogEntry> entries = log.Entries();
    // Several messages turn into a text that matches no expected error, so an extra message fails
    // the test instead of hiding behind the first.
    return entries.size() == 1 ? entries[0].message : entries.empty() ? "" : "several messages";
}
}

TEST_F(RenderTextureTest, CreateFitsTheSizeToTheDeviceLimit)
{
    struct Case
    {
        int limit, width, height;
        bool created;
        int expectedWidth, expectedHeight;
        const char* error;
    };
    // 4096 x 2048 at limit 2048 is halved once on both sides, to 2048 x 1024, which keeps its
    // shape. 3000 x 3000, not a power of two, is refused at its full size although half of it
    // would fit. A limit of 3 has an error of its own, and a side equal to the limit passes.
    const Case cases[] = {
        {2048, 4096, 2048, true, 2048, 1024, ""},
        {2048, 3000, 3000, false, 3000, 3000, kSizeTooLarge},
        {8, 16, 16, true, 8, 8, ""},
        {3, 16, 16, false, 16, 16, "RenderTexture.Create failed: maxRenderTextureSize is too small"},
        {2048, 2048, 2048, true, 2048, 2048, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at limit " << c.limit);
        GetGraphicsCaps().maxRenderTextureSize = c.limit;
        RenderTexture* rt = MakeRT(c.width, c.height);
        LogCapture log;
        EXPECT_EQ(rt->Create(), c.created);
        EXPECT_EQ(rt->IsCreated(), c.created);
        EXPECT_EQ(rt->GetWidth(), c.expectedWidth);
        EXPECT_EQ(rt->GetHeight(), c.expectedHeight);
        EXPECT_EQ(OnlyError(log), c.error);
    }
    // A device that refuses every size stops halving at 4 instead of looping.
    device->refuseAllTargets = true;
    // The last row left the limit at 2048, so 64 x 64 fits and the failure comes from the device's
    // refusals alone.
    RenderTexture* rt = MakeRT(64, 64);
    LogCapture log;
    EXPECT_FALSE(rt->Create());
    EXPECT_EQ(OnlyError(log), kSizeTooLarge);
}

TEST_F(RenderTextureTest, CreateRefusesWhatTheDeviceCannotMake)
{
    struct Case
    {
        const char* what;
        std::function<void(RenderTexture&)> setUp;
        const char* error;
    };
    // Each row starts from a valid 64 x 64 colour texture with depth and breaks one rule. setUp
    // runs after MakeRT, so AwakeFromLoad cannot repair the bad value before Create sees it.
    const Case cases[] = {
        {"zero width", [](RenderTexture& rt) { rt.SetWidth(0); },
         "RenderTexture.Create failed: width & height must be larger than 0"},
        {"cube not square",
         [](RenderTexture& rt) {
             rt.SetDimension(kTexDimCube);
             rt.SetHeight(32);
         },
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"cube not a power of two",
         [](RenderTexture& rt) {
             rt.SetDimension(kTexDimCube);
             rt.SetWidth(48);
             rt.SetHeight(48);
         },
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"format",
         [](RenderTexture& rt) {
             GetGraphicsCaps().renderTextureFormatSupported[11] = false;
             rt.SetColorFormat(11);
         },
         "RenderTexture.Create failed: format unsupported."},
        {"npot",
         [](RenderTexture& rt) {
             GetGraphicsCaps().hasNPOTRenderTextures = false;
             rt.SetWidth(100);
         },
         "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        {"cube support",
         [](RenderTexture& rt) {
             GetGraphicsCaps().hasRenderToCubemap = false;
             rt.SetDimension(kTexDimCube);
         },
         "RenderTexture.Create failed: cubemap not supported."},
        {"depth cube",
         [](RenderTexture& rt) {
             // Cube support is on here; the depth format alone causes the refusal, which shares
             // its message with missing support.
             rt.SetDimension(kTexDimCube);
             rt.SetColorFormat(kRTFormatDepth);
         },
         "RenderTexture.Create failed: cubemap not supported."},
        {"volume support",
         [](RenderTexture& rt) {
             GetGraphicsCaps().hasRenderTo3D = false;
             rt.SetDimension(kTexDim3D);
         },
         "RenderTexture.Create failed: volume texture not supported."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Rows switch capabilities off, so they are set up again before each one; otherwise a row
        // could fail for the previous row's reason.
        EnableRenderTextureCaps(GetGraphicsCaps());
        RenderTexture* rt = MakeRT(64, 64);
        c.setUp(*rt);
        device->calls.clear();
        LogCapture log;
        EXPECT_FALSE(rt->Create());
        EXPECT_EQ(OnlyError(log), c.error);
        EXPECT_FALSE(rt->IsCreated());
        // The refusal has to come before the first surface is made, as a failed Create could
        // otherwise leave one behind.
        EXPECT_EQ(device->Count("CreateRenderColorSurface"), 0);
    }
    // A device without render textures refuses silently.
    GetGraphicsCaps().hasRenderToTexture = false;
    RenderTexture* rt = MakeRT(64, 64);
    LogCapture log;
    EXPECT_FALSE(rt->Create());
    // No message here, unlike the rows above: the caller learns of it only from the false result.
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(RenderTextureTest, MemoryIsCountedWhileCreated)
{
    struct Case
    {
        const char* what;
        int size, dimension, colorFormat, depthFormat, antiAliasing;
        bool mipMap;
        int expected;
    };
    // Bytes are colour plus depth: 256 x 256 x 4 = 262144 each, 524288 together, and four samples
    // make it 2097152 with no extra for a resolve surface. The cube is 64 x 64 x 4 x 6 = 98304 and
    // its mips add a third, 32768. The volume is 16 x 16 pixels of 8 bytes in 4 slices, 8192.
    const Case cases[] = {
        {"256 ARGB32, 24-bit depth", 256, kTexDim2D, kRTFormatARGB32, kDepthFormat24, 1, false, 524288},
        {"the same, 4 samples", 256, kTexDim2D, kRTFormatARGB32, kDepthFormat24, 4, false, 2097152},
        {"16-bit depth, RGB565", 64, kTexDim2D, kRTFormatRGB565, kDepthFormat16, 1, false, 64 * 64 * 2 + 64 * 64 * 2},
        {"native depth has no colour bytes", 64, kTexDim2D, kRTFormatDepth, kDepthFormat24, 1, false, 64 * 64 * 4},
        {"cube with mips, no depth", 64, kTexDimCube, kRTFormatARGB32, kDepthFormatNone, 1, true, 98304 + 98304 / 3},
        {"half-float volume", 16, kTexDim3D, kRTFormatARGBHalf, kDepthFormatNone, 1, false, 16 * 16 * 8 * 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTexture* rt = MakeRT(c.size, c.size, c.colorFormat, c.depthFormat);
        // The dimension comes before the mip maps, because SetMipMap checks whether the device has
        // them for the current dimension.
        rt->SetDimension(c.dimension);
        // Given to every row, but only the volume's expected size has the factor 4, so the other
        // dimensions must ignore it.
        rt->SetVolumeDepth(4);
        rt->SetMipMap(c.mipMap);
        rt->SetAntiAliasing(c.antiAliasing);
        // The size is worked out from the settings alone, so it is known before Create and must
        // equal what the device counts later.
        EXPECT_EQ(rt->GetRuntimeMemorySize(), c.expected);
        const int64_t before = device->GetFrameStats().GetRenderTextureBytes();
        ASSERT_TRUE(rt->Create());
        EXPECT_EQ(device->GetFrameStats().GetRenderTextureBytes() - before, c.expected);
        rt->Release();
        EXPECT_EQ(device->GetFrameStats().GetRenderTextureBytes(), before);
        EXPECT_EQ(rt->GetRegisteredMemorySize(), 0);
    }
}

TEST_F(RenderTextureTest, SettersAreRefusedOnceCreated)
{
    struct Case
    {
        const char* message;
        std::function<void(RenderTexture&)> set;
        std::function<bool(const RenderTexture&)> unchanged;
    };
    // The texture under test is 64 x 32, ARGB32, with 24-bit depth. The first row sets the width
    // it already has and is refused all the same, so there the message is the real check. The row
    // with 3 samples gets the message about the value, not the one about a created texture, so the
    // value is checked first.
    const Case cases[] = {
        {"Resizing of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetWidth(64); },
         [](const RenderTexture& rt) { return rt.GetWidth() == 64; }},
        {"Resizing of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetHeight(8); },
         [](const RenderTexture& rt) { return rt.GetHeight() == 32; }},
        {"Setting depth of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetDepthFormat(0); },
         [](const RenderTexture& rt) { return rt.GetDepthFormat() == kDepthFormat24; }},
        {"Changing format of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetColorFormat(4); },
         [](const RenderTexture& rt) { return rt.GetColorFormat() == 0; }},
        {"Setting dimension of already created render texture is not supported!", [](RenderTexture& rt) { rt.SetDimension(3); },
         [](const RenderTexture& rt) { return rt.GetDimension() == kTexDim2D; }},
        {"Setting volume depth of already created render texture is not supported!",
         [](RenderTexture& rt) { rt.SetVolumeDepth(4); }, [](const RenderTexture& rt) { return rt.GetVolumeDepth() == 1; }},
        {"Setting anti-aliasing of already created render texture is not supported!",
         [](RenderTexture& rt) { rt.SetAntiAliasing(2); }, [](const RenderTexture& rt) { return rt.GetAntiAliasing() == 1; }},
        {"Invalid antiAliasing value (must be 1, 2, 4 or 8)", [](RenderTexture& rt) { rt.SetAntiAliasing(3); },
         [](const RenderTexture& rt) { return rt.GetAntiAliasing() == 1; }},
        {"Setting mipmap mode of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetMipMap(true); },
         [](const RenderTexture& rt) { return !rt.HasMipMap(); }},
        {"Can't change mipmap generation of already created RenderTexture", [](RenderTexture& rt) { rt.SetGenerateMips(false); },
         [](const RenderTexture& rt) { return rt.GetGenerateMips(); }},
        {"Changing srgb mode of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetSRGB(true); },
         [](const RenderTexture& rt) { return !rt.GetSRGB(); }},
        {"Can't change random write mode of already created render texture!",
         [](RenderTexture& rt) { rt.SetEnableRandomWrite(true); },
         [](const RenderTexture& rt) { return !rt.GetEnableRandomWrite(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        RenderTexture* rt = MakeRT(64, 32);
        ASSERT_TRUE(rt->Create());
        LogCapture log;
        c.set(*rt);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].message, c.message);
        EXPECT_EQ(log.Entries()[0].context, rt->GetInstanceID());
        EXPECT_TRUE(c.unchanged(*rt));
    }

    // Setting what is already set is no change, so nothing is refused ...
    RenderTexture* rt = MakeRT(64, 32);
    ASSERT_TRUE(rt->Create());
    LogCapture log;
    // These setters compare with the present value before they look at whether the texture is
    // created.
    rt->SetDimension(kTexDim2D);
    rt->SetAntiAliasing(1);
    rt->SetGenerateMips(true);
    EXPECT_EQ(log.Count(), 0u);
    // ... but an invalid sample count is refused before the texture is created too.
    RenderTexture* fresh = MakeRT(64, 32);
    fresh->SetAntiAliasing(16);
    EXPECT_TRUE(log.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
    EXPECT_EQ(fresh->GetAntiAliasing(), 1);
}

TEST_F(RenderTextureTest, SettersFollowTheDeviceAndTheColourSpace)
{
    RenderTexture* rt = MakeRT(64, 64);
    // Manual mip generation cannot go with a depth buffer.
    rt->SetMipMap(true);
    LogCapture log;
    // MakeRT gave the texture 24-bit depth, so the call is refused and the setting stays on; with
    // the depth buffer removed further down, the same call goes through.
    rt->SetGenerateMips(false);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Mipmapped RenderTextures with manual mip generation can't have depth buffer");
    EXPECT_EQ(log.Entries()[0].context, rt->GetInstanceID());
    EXPECT_TRUE(rt->GetGenerateMips());
    rt->SetDepthFormat(kDepthFormatNone);
    rt->SetGenerateMips(false);
    EXPECT_FALSE(rt->GetGenerateMips());

    // Mip maps only where the device has them for the dimension.
    RenderTexture* cube = MakeRT(64, 64);
    // Set before the mip maps, since the capability below concerns cubes only and SetMipMap goes
    // by the dimension of the moment. The request is then dropped without effect.
    cube->SetDimension(kTexDimCube);
    GetGraphicsCaps().noMipMapsOnCubeRenderTextures = true;
    cube->SetMipMap(true);
    EXPECT_FALSE(cube->HasMipMap());

    // The default format is the device's; depth formats take no anisotropy.
    rt->SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(rt->GetColorFormat(), device->GetDefaultRTFormat());
    // Written straight into the settings, so that the zero checked afterwards can only come from
    // changing the format.
    rt->GetSettings().m_Aniso = 3;
    rt->SetColorFormat(kRTFormatDepth);
    EXPECT_EQ(rt->GetAnisoLevel(), 0);

    // sRGB only in linear colour space, and never for the default HDR format.
    rt->SetColorFormat(kRTFormatARGB32);
    rt->SetSRGB(true);
    EXPECT_FALSE(rt->GetSRGB());
    PlayerSettings* settings =
        static_cast<PlayerSettings*>(ProduceObject(kClassPlayerSettings, 0, kMemDefault, kCreateObjectDefault));
    settings->m_ActiveColorSpace = 1;
    SetManagerInContext(kPlayerSettings, settings);
    GetGraphicsCaps().hasSRGBReadWrite = true;
    rt->SetSRGB(true);
    EXPECT_TRUE(rt->GetSRGB());
    rt->SetColorFormat(device->GetDefaultHDRRTFormat());
    rt->SetSRGB(true);
    EXPECT_FALSE(rt->GetSRGB());
    // Taken out of the context before it is destroyed, so the context never points at a dead
    // object and later tests start without it.
    SetManagerInContext(kPlayerSettings, nullptr);
    DestroyObject(settings);
}

TEST_F(RenderTextureTest, AwakeFromLoadBringsSettingsIntoRange)
{
    struct Case
    {
        const char* what;
        std::function<void(RenderTexture&)> set;
        std::function<bool(const RenderTexture&)> check;
    };
    // Rows use values that the setters accept before creation, or write the wrap mode straight
    // into the settings, and expect awakening to correct them. For a cube the width wins: 64 x 16
    // becomes 64 x 64. A wrap mode of 0 is repeat, which survives only in the power-of-two row.
    const Case cases[] = {
        {"sizes below 2",
         [](RenderTexture& rt) {
             rt.SetWidth(-5);
             rt.SetHeight(0);
             rt.SetVolumeDepth(-1);
         },
         [](const RenderTexture& rt) { return rt.GetWidth() == 1 && rt.GetHeight() == 1 && rt.GetVolumeDepth() == 1; }},
        {"cube",
         [](RenderTexture& rt) {
             rt.SetDimension(kTexDimCube);
             rt.SetHeight(16);
         },
         [](const RenderTexture& rt) { return rt.GetHeight() == 64; }},
        {"depth format",
         [](RenderTexture& rt) {
             rt.SetMipMap(true);
             rt.SetColorFormat(kRTFormatShadowMap);
             rt.GetSettings().m_WrapMode = 0;
         },
         [](const RenderTexture& rt) { return !rt.HasMipMap() && rt.GetWrapMode() == kTexWrapClamp; }},
        {"npot repeats no more",
         [](RenderTexture& rt) {
             // One side that is not a power of two, as in 100 x 64, is enough to lose repeat.
             rt.SetWidth(100);
             rt.GetSettings().m_WrapMode = 0;
         },
         [](const RenderTexture& rt) { return rt.GetWrapMode() == kTexWrapClamp; }},
        {"power of two may repeat", [](RenderTexture& rt) { rt.GetSettings().m_WrapMode = 0; },
         [](const RenderTexture& rt) { return rt.GetWrapMode() == kTexWrapRepeat; }},
        {"half float unfiltered",
         [](RenderTexture& rt) {
             GetGraphicsCaps().hasHalfFloatFiltering = false;
             rt.SetColorFormat(kRTFormatARGBHalf);
         },
         [](const RenderTexture& rt) { return rt.GetFilterMode() == kTexFilterNearest; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EnableRenderTextureCaps(GetGraphicsCaps());
        RenderTexture* rt = MakeRT(64, 64);
        c.set(*rt);
        // MakeRT has already awakened the texture once; the values set since then are corrected by
        // this second call.
        rt->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(c.check(*rt));
    }
}

TEST_F(RenderTextureTest, SurfacesFollowSamplesFormatsAndFlags)
{
    // Colour surface: w, h, texture, samples, volume depth, dimension, format, flags.
    // Depth surface: w, h, texture, samples, dimension, format, flags.
    {
        SCOPED_TRACE("single-sampled with mips and generated mips");
        RenderTexture* rt = MakeRT(64, 32);
        rt->SetMipMap(true);
        device->calls.clear();
        ASSERT_TRUE(rt->Create());
        // The texture ID in third place means that rendering goes straight into the texture; the
        // depth surface has 0 there, as no texture belongs to it.
        EXPECT_EQ(Args("CreateRenderColorSurface"),
                  (std::vector<double>{64, 32, double(rt->GetTextureID()), 1, 1, 2, 0, 128 + 2}));
        EXPECT_EQ(Args("CreateRenderDepthSurface"), (std::vector<double>{64, 32, 0, 1, 2, 2, 0}));
        EXPECT_EQ(device->Count("CreateRenderColorSurface"), 1);
    }
    {
        SCOPED_TRACE("multisampled without direct use: a resolve surface takes the texture");
        RenderTexture* rt = MakeRT(64, 64);
        rt->SetAntiAliasing(4);
        rt->SetMipMap(true);
        device->calls.clear();
        ASSERT_TRUE(rt->Create());
        // Rendering goes to a four-sample surface with no texture behind it, and a second,
        // single-sample surface carries the texture ID. Depth has four samples as well, to match
        // the colour surface it is bound with.
        EXPECT_EQ(Args("CreateRenderColorSurface"), (std::vector<double>{64, 64, 0, 4, 1, 2, 0, 128}));
        EXPECT_EQ(Args("CreateRenderColorSurface", 1),
                  (std::vector<double>{64, 64, double(rt->GetTextureID()), 1, 1, 2, 0, 128}));
        EXPECT_EQ(Args("CreateRenderDepthSurface"), (std::vector<double>{64, 64, 0, 4, 2, 2, 0}));
        ASSERT_NE(rt->GetResolvedColorSurface(), nullptr);
        // Leaving it as the target resolves it.
        RenderTexture::SetActive(rt);
        // Cleared after the activation, so the resolve counted below comes from leaving the
        // target.
        device->calls.clear();
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ(device->Count("ResolveColorSurface"), 1);
        rt->Release();
        EXPECT_EQ(rt->GetResolvedColorSurface(), nullptr);
    }
    {
        SCOPED_TRACE("multisampled textures sampled directly");
        GetGraphicsCaps().hasMultiSampleAutoResolve = true;
        RenderTexture* rt = MakeRT(64, 64);
        rt->SetAntiAliasing(2);
        device->calls.clear();
        ASSERT_TRUE(rt->Create());
        EXPECT_EQ(device->Count("CreateRenderColorSurface"), 1);
        EXPECT_EQ(Args("CreateRenderColorSurface")[2], rt->GetTextureID());
        EXPECT_EQ(Args("CreateRenderColorSurface")[3], 2);
        GetGraphicsCaps().hasMultiSampleAutoResolve = false;
    }
    {
        SCOPED_TRACE("no multisampling on the device");
        GetGraphicsCaps().hasMultiSample = false;
        RenderTexture* rt = MakeRT(64, 64);
        rt->SetAntiAliasing(8);
        device->calls.clear();
        ASSERT_TRUE(rt->Create());
        EXPECT_EQ(Args("CreateRenderColorSurface")[3], 1);
        EXPECT_EQ(rt->GetResolvedColorSurface(), nullptr);
        GetGraphicsCaps().hasMultiSample = true;
    }
    {
        SCOPED_TRACE("depth texture without a depth buffer");
        RenderTexture* rt = MakeRT(32, 32, kRTFormatDepth, kDepthFormatNone);
        device->calls.clear();
        LogCapture log;
        // Create still succeeds: it changes the texture's own depth setting to 16 bits and reports
        // that once.
        ASSERT_TRUE(rt->Create());
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].message,
                  "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth "
                  "buffer. Changing to a 16 bit depth buffer.");
        EXPECT_EQ(log.Entries()[0].context, rt->GetInstanceID());
        EXPECT_EQ(rt->GetDepthFormat(), kDepthFormat16);
        // For a depth texture the roles are swapped: the colour surface gets 0 for its texture and
        // the depth surface gets the texture ID.
        EXPECT_EQ(Args("CreateRenderColorSurface"), (std::vector<double>{32, 32, 0, 1, 1, 2, 1, 128 + 64}));
        EXPECT_EQ(Args("CreateRenderDepthSurface"), (std::vector<double>{32, 32, double(rt->GetTextureID()), 1, 2, 1, 0}));
    }
    {
        SCOPED_TRACE("shadow map, depth option and no depth buffer");
        RenderTexture* shadow = MakeRT(32, 32, kRTFormatShadowMap);
        shadow->SetDepthSurfaceOption(true);
        device->calls.clear();
        ASSERT_TRUE(shadow->Create());
        // Both settings put their own term into the flags, 32 + 8 = 40, so neither may overwrite
        // the other.
        EXPECT_EQ(Args("CreateRenderDepthSurface")[6], 32 + 8);
        RenderTexture* flat = MakeRT(32, 32, kRTFormatARGB32, kDepthFormatNone);
        device->calls.clear();
        ASSERT_TRUE(flat->Create());
        // Even without a depth buffer a depth surface is requested, marked by its flags, so the
        // texture has a colour and depth pair to bind.
        EXPECT_EQ(Args("CreateRenderDepthSurface")[6], 64);
    }
    {
        SCOPED_TRACE("separate depth texture");
        GetGraphicsCaps().hasSeparateDepthTexture = true;
        RenderTexture* rt = MakeRT(32, 32);
        device->calls.clear();
        ASSERT_TRUE(rt->Create());
        EXPECT_TRUE(rt->HasSeparateDepthTexture());
        EXPECT_EQ(Args("CreateRenderDepthSurface")[2], rt->GetSecondaryTextureID());
        // Both IDs get the sampler settings, without anisotropy.
        EXPECT_EQ(rt->GetAnisoLevel(), 0);
        // Each matching call adds one, as a true comparison counts as 1; the main and the
        // secondary ID are expected to bring one call each.
        int params = 0;
        for (const RecordedCall& call : device->calls)
            params += call.name == "SetTextureParams" &&
                      (call.args[0] == rt->GetTextureID() || call.args[0] == rt->GetSecondaryTextureID());
        EXPECT_EQ(params, 2);
        GetGraphicsCaps().forbidSeparateDepthTexture = true;
        RenderTexture* forbidden = MakeRT(32, 32);
        ASSERT_TRUE(forbidden->Create());
        EXPECT_FALSE(forbidden->HasSeparateDepthTexture());
    }
    {
        SCOPED_TRACE("sRGB, random writes and contents that need not be kept");
        RenderTexture* rt = MakeRT(16, 16);
        rt->SetEnableRandomWrite(true);
        rt->SetDiscardOnCreate(true);
        device->calls.clear();
        ASSERT_TRUE(rt->Create());
        EXPECT_EQ(Args("CreateRenderColorSurface")[7], 128 + 16);
        EXPECT_EQ(device->Count("SetSurfaceFlags"), 2);
        EXPECT_EQ(Args("SetSurfaceFlags"), (std::vector<double>{2, double(~3u)}));
    }
}

TEST_F(RenderTextureTest, SetActiveBindsTheSurfacesOrTheBackBuffer)
{
    RenderTexture* rt = MakeRT(64, 32);
    rt->SetMipMap(true);
    device->calls.clear();
    // The first activation creates the texture.
    EXPECT_TRUE(RenderTexture::SetActive(rt, 1));
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), rt);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), rt->GetColorSurface());
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), rt->GetDepthSurface());
    EXPECT_EQ(Args("SetRenderTargets"), (std::vector<double>{1, 1, -1}));
    // The viewport is that of the mip level: 64 x 32 halved once.
    EXPECT_EQ(device->GetViewport(), (GfxRect{0, 0, 32, 16}));
    EXPECT_FALSE(device->GetInvertProjectionMatrix());

    // The same surfaces again: nothing else changes.
    device->SetViewport(1, 2, 3, 4);
    device->calls.clear();
    // False means that nothing had to be bound, and then a viewport set by the caller in the
    // meantime is left alone.
    EXPECT_FALSE(RenderTexture::SetActive(rt, 1));
    EXPECT_EQ(device->Count("SetViewport"), 0);
    EXPECT_EQ(device->GetViewport(), (GfxRect{1, 2, 3, 4}));

    // The back buffer takes the window rectangle, here the cameras' module's.
    RenderTextureCameraHooks hooks;
    hooks.getWindowRect = [] { return ScreenRect{10.4f, 20.6f, 300.5f, 200.4f}; };
    RenderTextureCameraHooksSlot().Fill(hooks);
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    // The size comes from the rounded edges: 10.4 + 300.5 = 310.9 gives 311 - 10 = 301, and 20.6 +
    // 200.4 = 221 gives 221 - 21 = 200.
    EXPECT_EQ(device->GetViewport(), (GfxRect{10, 21, 301, 200}));
    // Without that module the back buffer's own size stands for the window.
    RenderTextureCameraHooksSlot().Clear();
    // The texture is bound in between because the back buffer is already active, and binding it
    // again would leave the viewport as it was.
    RenderTexture::SetActive(rt);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(device->GetViewport(), (GfxRect{0, 0, 64, 64}));
    // Keeping the viewport leaves it alone; the previous contents may be asked to stay.
    device->SetViewport(5, 5, 5, 5);
    // Without the keep option the viewport would become 64 x 32. The shifted 2 is 8, one of the
    // terms expected in the flags the device received.
    EXPECT_TRUE(RenderTexture::SetActive(rt, 0, -1, kRTActivateKeepViewport | kRTActivateResolvePrevious | (2 << 2)));
    EXPECT_EQ(device->GetViewport(), (GfxRect{5, 5, 5, 5}));
    EXPECT_EQ(device->lastTargetFlags, 8u + 2u);
}

TEST_F(RenderTextureTest, TopDownDevicesFlipProjectionAndWindow)
{
    // The old device is taken out before it is deleted, and the new one goes in before this test
    // makes a texture, so none of its surfaces belong to a deleted device. The fixture's device
    // pointer follows, for the checks below and the tear-down.
    SetGfxDevice(nullptr);
    delete device;
    device = new TopDownRecordingDevice();
    SetGfxDevice(device);
    device->targetHeight = 100;
    RenderTextureCameraHooks hooks;
    hooks.getWindowRect = [] { return ScreenRect{0.0f, 10.0f, 50.0f, 30.0f}; };
    RenderTextureCameraHooksSlot().Fill(hooks);

    RenderTexture* rt = MakeRT(16, 16);
    RenderTexture::SetActive(rt);
    EXPECT_TRUE(device->GetInvertProjectionMatrix());
    rt->SetFlipWhenActive(false);
    // A second texture is needed, as activating the bound one again would change nothing.
    RenderTexture* other = MakeRT(16, 16);
    other->SetFlipWhenActive(false);
    RenderTexture::SetActive(other);
    EXPECT_FALSE(device->GetInvertProjectionMatrix());
    RenderTexture::SetActive(nullptr);
    EXPECT_FALSE(device->GetInvertProjectionMatrix());
    // The window covers 10 to 40 counted from the bottom; counted from the top of 100 rows it
    // starts at 100 - 40 = 60.
    EXPECT_EQ(device->GetViewport(), (GfxRect{0, 100 - 40, 50, 30}));

    // Texel heights turn negative and back only on such devices.
    RenderTexture::SetTexelHeightSign(rt, false);
    EXPECT_EQ(rt->GetTexelSizeY(), -1.0f / 16.0f);
    RenderTexture::SetTexelHeightSign(rt, true);
    EXPECT_EQ(rt->GetTexelSizeY(), 1.0f / 16.0f);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureMakesTheBackBufferActive)
{
    RenderTexture* rt = MakeRT(32, 32);
    RenderTexture::SetActive(rt);
    LogCapture log;
    // The texture is released in spite of the message, and the back buffer takes over so that no
    // destroyed surface stays bound.
    rt->ReleaseChecked();
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Releasing render texture that is set to be RenderTexture.active!");
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(rt->IsCreated());

    // A texture that is not created releases nothing.
    device->calls.clear();
    rt->Release();
    EXPECT_EQ(device->Count("DestroyRenderSurface"), 0);
}

TEST_F(RenderTextureTest, TurningRenderTexturesOffReleasesThemAll)
{
    RenderTexture* a = MakeRT(32, 32);
    RenderTexture* b = MakeRT(16, 16);
    ASSERT_TRUE(a->Create());
    RenderTexture::SetActive(b);
    LogCapture log;
    RenderTexture::SetEnabled(false);
    // Unlike ReleaseChecked on an active texture, switching off logs no error, although b was the
    // active one.
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(RenderTexture::IsEnabled());
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    // While off nothing is created and activation binds the back buffer.
    EXPECT_FALSE(a->Create());
    RenderTexture::SetActive(a);
    EXPECT_FALSE(a->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // The switch is shared by all render textures, so it has to be on again for later tests; the
    // same object can then be created anew.
    RenderTexture::SetEnabled(true);
    EXPECT_TRUE(a->Create());

    // The device's reload step releases render textures too.
    ReloadGraphicsResources(kReloadRenderTextures);
    EXPECT_FALSE(a->IsCreated());
}

TEST_F(RenderTextureTest, GrabPixelsClampsTheRectangleToTheTexture)
{
    RenderTexture* rt = MakeRT(64, 32);
    device->calls.clear();
    RenderTexture::GrabPixels(rt, -5, -3, 100, 100);
    EXPECT_TRUE(rt->IsCreated());
    // The ranges -5 to 95 and -3 to 97 are cut to 0 to 64 and 0 to 32. The grab also created the
    // texture, which had no surfaces before.
    EXPECT_EQ(Args("GrabIntoRenderTexture"), (std::vector<double>{0, 0, 64, 32}));
    RenderTexture::GrabPixels(rt, 4, 2, 10, 6);
    EXPECT_EQ(Args("GrabIntoRenderTexture", 1), (std::vector<double>{4, 2, 10, 6}));
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kRenderTextureGrabs), 2);
}

TEST_F(RenderTextureTest, DiscardsAndStencil)
{
    RenderTexture* rt = MakeRT(32, 32);
    device->calls.clear();
    rt->DiscardContents();
    // A texture with no surfaces has nothing to discard, so the device is not called.
    EXPECT_EQ(device->Count("DiscardContents"), 0);
    ASSERT_TRUE(rt->Create());
    RenderTexture::DiscardContents(rt, true, false);
    EXPECT_EQ(device->Count("DiscardContents"), 1);
    RenderTexture::DiscardContents(rt, false, true);
    RenderTexture::DiscardContents(nullptr, true, true);
    // The record is not cleared in between: 1 and 1 for the single surfaces of rt, then 2 for
    // null, which stands for the back buffer.
    EXPECT_EQ(device->Count("DiscardContents"), 4);

    EXPECT_TRUE(RenderTexture::SupportsStencil(rt));
    EXPECT_TRUE(RenderTexture::SupportsStencil(nullptr));
    RenderTexture* shallow = MakeRT(32, 32, kRTFormatARGB32, kDepthFormat16);
    EXPECT_FALSE(RenderTexture::SupportsStencil(shallow));
    GetGraphicsCaps().hasStencil = false;
    // The device's capability overrides the format, as this same texture had a stencil a moment
    // ago.
    EXPECT_FALSE(RenderTexture::SupportsStencil(rt));
}
