// Camera textures inside the engine: scripts drive WebCamTexture through
// NorvaEngine.dll while the capture stand-in's devices come from the setting and
// the shell's capture controllers make GL textures through the video texture
// cache on headless EGL; the capture clock is stepped by the scenarios.
#include <gtest/gtest.h>
#include <GLES3/gl3.h>
#include <mono/metadata/appdomain.h>
#include <png.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/CameraCapture.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/Norva/GlesHelper.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/CoreVideo/VideoCapture.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/Services/SystemServices.h"
#include "Runtime/Audio/CameraCaptureHooks.h"
#include "Runtime/Audio/WebCamTexture.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Runs camera scenarios in which both the devices and the time are under the test's control. The
// environment puts a counting function in front of the engine's frame read and replaces the
// capture clock; the fixture then builds a small display with a current GL context for each test.
// A scenario's frame call moves the clock, delivers camera frames and updates the video textures,
// and the result is read back through GL or the managed API. The last two tests skip the scenarios
// and call the capture session and the controller directly.
std::optional<LogCapture> gLog;
double gClock = 0.0;
// Frames copied to memory since the last TakeFrameCopies call or the start of the test.
int gFrameCopies = 0;
// The hook that was installed before the test's own. CountingReadToMemory calls it without a
// check, so it has to be saved before the replacement is put in.
void (*gReadToMemory)(CameraCaptureController*, void*, int, int) = nullptr;

double TestClock() { return gClock; }

void CountingReadToMemory(CameraCaptureController* controller, void* destination, int width, int height)
{
    ++gFrameCopies;
    gReadToMemory(controller, destination, width, height);
}

void WebCamTestNative_SetDevices(ICallString setting)
{
    // A null string removes the variable, which is different from setting it to an empty one.
    if (setting.str == nullptr)
        unsetenv("NORVA_CAMERA_DEVICES");
    else
        setenv("NORVA_CAMERA_DEVICES", setting.ToUTF8().c_str(), 1);
}

void WebCamTestNative_Frame(double seconds)
{
    // The order matters: the clock must have moved before frames are delivered for the new time,
    // and the frames must have arrived before the textures are updated from them.
    gClock += seconds;
    DeliverCameraFrames();
    GetIAudio()->UpdateVideoTextures();
}

ScriptingArrayPtr WebCamTestNative_ReadBoundTexture(ScriptingObjectPtr texture, int width, int height)
{
    Texture* native = ScriptingObjectToObjectOrRaise<Texture>(texture);
    // Without a native texture the name is 0; the read is then skipped and the script gets an
    // array of zeros.
    const GLuint name = GLuint(GetGfxDevice().GetNativeTextureID(native->GetTextureID()));
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    if (name != 0)
    {
        // OpenGL ES has no call that reads a texture directly, so the texture is attached to a
        // temporary framebuffer and read from there. Framebuffer 0 is bound again before the
        // temporary one is deleted.
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_byte_class(), 1, int(rgba.size()));
    std::memcpy(GetScriptingArrayElementAddressSized(array, 0, 1), rgba.data(), rgba.size());
    return array;
}

int WebCamTestNative_TakeFrameCopies()
{
    // Reading also resets the counter, so a scenario measures one step at a time and calls it once
    // beforehand to discard older copies.
    const int copies = gFrameCopies;
    gFrameCopies = 0;
    return copies;
}

int WebCamTestNative_LiveControllers() { return LiveCameraCaptureControllers(); }

void WebCamTestNative_DestroyNow(ScriptingObjectPtr target)
{
    GetComponentServices().destroyObjectHighLevel(ScriptingObjectToObject(target, kClassObject), true);
}

const InternalCallEntry kTestCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.WebCamTestNative::SetDevices", WebCamTestNative_SetDevices),
    NORVA_BINDING("NorvaEngine.Tests.WebCamTestNative::Frame", WebCamTestNative_Frame),
    NORVA_BINDING("NorvaEngine.Tests.WebCamTestNative::ReadBoundTexture", WebCamTestNative_ReadBoundTexture),
    NORVA_BINDING("NorvaEngine.Tests.WebCamTestNative::TakeFrameCopies", WebCamTestNative_TakeFrameCopies),
    NORVA_BINDING("NorvaEngine.Tests.WebCamTestNative::LiveControllers", WebCamTestNative_LiveControllers),
    NORVA_BINDING("NorvaEngine.Tests.WebCamTestNative::DestroyNow", WebCamTestNative_DestroyNow),
};
const char* const kDependencies[] = {"audio"};
const ModuleDescription kTestCallsModule = {
    .name = "webcam-tests",
    .dependencies = kDependencies,
    .internalCalls = kTestCalls,
};

class WebCamEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gLog.emplace();
        // Removes a setting inherited from the shell, so that the host starts without configured
        // devices.
        unsetenv("NORVA_CAMERA_DEVICES");
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_WEBCAM_MANAGED_DIR, "WebCamScenarios", error)) << error;
        // The table can be wrapped only once the engine has filled it, which is why this follows
        // the start of the host.
        ASSERT_TRUE(CameraCaptureHooksSlot().IsFilled());
        // Changes a copy of the table and fills the slot again, leaving the other hooks as they
        // were.
        CameraCaptureHooks hooks = CameraCaptureHooksSlot().Table();
        gReadToMemory = hooks.readToMemory;
        hooks.readToMemory = &CountingReadToMemory;
        CameraCaptureHooksSlot().Fill(hooks);
        SetCameraCaptureClock(&TestClock);
    }
    void TearDown() override
    {
        // The test clock is taken out first, while the host is still there.
        SetCameraCaptureClock(nullptr);
        StopObjectModelHost();
        gLog.reset();
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new WebCamEnvironment);

// The shell's main display on headless EGL, whose context the video texture cache uses.
class WebCamTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each step builds on the one before: the display is opened, the API chosen, the screen
        // registered, then the view and its surface are made, and only then is there a context to
        // make current.
        ASSERT_TRUE(GLESContext::OpenDisplay(nullptr)) << GLESContext::LastError();
        InitializeAppEnvironment("8.2", "");
        NorvaRenderingView::InitializeForAPI(apiOpenGLES3);
        screen.width = 16;
        screen.height = 16;
        DisplayManager::Initialize({&screen}, &screen);
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        main->createView(true, false);
        main->recreateSurface(RenderingSurfaceParams{0, -1, -1, true, true, false});
        GLESContext::SetCurrent(main->surfaceGLES()->context);
        // The device is a member of the fixture, so TearDown has to unset it before the fixture is
        // destroyed.
        SetGfxDevice(&device);
        gLog->Clear();
        gFrameCopies = 0;
        // Each test starts at the same time, whatever the tests before it added to the clock.
        gClock = 100.0;
        // A baseline for leak checks: tests compare the later count with this one instead of with
        // zero.
        liveVideoObjects = VideoObject::LiveObjects();
    }
    void TearDown() override
    {
        unsetenv("NORVA_CAMERA_DEVICES");
        // Undone from the top down: the device first, then the display with its surface, then the
        // context, and the EGL connection last.
        SetGfxDevice(nullptr);
        DisplayManager::Destroy();
        GLESContext::SetCurrent(nullptr);
        GLESContext::CloseDisplay();
        if (HasFailure())
            for (const CapturedLogEntry& entry : gLog->Entries())
                std::printf("log: %s\n", entry.message.c_str());
    }

    // Runs the scenario inside RunCollectorUnsafe and brings its text out through the captured
    // local, since the lambda's own result is not used.
    std::string Run(const char* method)
    {
        std::string result;
        RunCollectorUnsafe([&] { result = RunScenario("WebCamScenarios", method); });
        return result;
    }
    // Compares whole messages, so the expected text must be complete, including its punctuation.
    size_t Count(const std::string& text) const
    {
        size_t count = 0;
        for (const CapturedLogEntry& entry : gLog->Entries())
            count += entry.message == text ? 1 : 0;
        return count;
    }

    // DisplayManager is given this member's address, so it has to stay alive until Destroy in
    // TearDown.
    NorvaScreen screen;
    RecordingGfxDevice device;
    int liveVideoObjects = 0;
};

TEST_F(WebCamTextureTest, WithoutCamerasNothingCapturesAndReadsGiveZeros)
{
    EXPECT_EQ(Run("WithoutCamerasNothingCaptures"), "");
    EXPECT_EQ(Count("Cannot find webcam device no camera available.."), 1u);
    // GetPixel, the 2 x 3 block and GetPixels32; the empty block asks nothing.
    EXPECT_EQ(Count("Cannot get pixels when webcam is not running"), 3u);
}

TEST_F(WebCamTextureTest, DevicesGetUniqueNamesAndTheirFacing)
{
    EXPECT_EQ(Run("DevicesGetUniqueNamesAndTheirFacing"), "");
    // The managed record's fields in their order, at the offsets Mono gives them.
    ScriptingClassPtr record = GetScriptingManager().GetCommonClasses().webCamDevice;
    ASSERT_NE(record, nullptr);
    // Only the difference of the two offsets is compared, so a header counted in both cancels out.
    const int name = GetScriptingFieldOffset(GetScriptingClassField(record, "m_Name"));
    const int flags = GetScriptingFieldOffset(GetScriptingClassField(record, "m_Flags"));
    EXPECT_LT(name, flags);
    // The flags have to follow the string reference directly, one pointer further on, which is 8
    // bytes on a 64-bit platform. Native code that fills the record depends on this layout.
    EXPECT_EQ(flags - name, int(sizeof(void*)));
}

TEST_F(WebCamTextureTest, ConstructorsPassTheirRequests)
{
    EXPECT_EQ(Run("ConstructorsPassTheirRequests"), "");
    EXPECT_EQ(Count("Cannot find webcam device Other."), 1u);
}

TEST_F(WebCamTextureTest, PatternFramesArriveInRGBAAndAsTheBoundTexture)
{
    EXPECT_EQ(Run("PatternFramesArriveInRGBA"), "");
    // The scenario has to release everything it opened: no controller is left and the number of
    // video objects is back at its baseline.
    EXPECT_EQ(LiveCameraCaptureControllers(), 0);
    EXPECT_EQ(VideoObject::LiveObjects(), liveVideoObjects);
}

TEST_F(WebCamTextureTest, ReadsAreCheckedAgainstTheFrame)
{
    EXPECT_EQ(Run("ReadsAreCheckedAgainstTheFrame"), "");
    // An array of 10 is offered for a 4 x 4 frame, which needs 16.
    EXPECT_EQ(Count("Input color array length needs to match width * height, but 10 != 4 * 4"), 1u);
    // A block starting at 3 and 2 long ends at 5, past the frame's edge at 4.
    EXPECT_EQ(Count("Texture rectangle is out of bounds (3 + 2 > 4)"), 1u);
    EXPECT_EQ(Count("Can't change readable state while already playing."), 1u);
}

void WritePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    png_image image;
    // libpng's simplified API requires the structure to be zeroed and its version set before use.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are tightly packed. The function returns 0 on
    // failure and leaves the reason in image.message.
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr), 0) << image.message;
}

TEST_F(WebCamTextureTest, FolderFramesFollowTheFiles)
{
    const std::string folder = ::testing::TempDir() + "webcam-frames-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    // Every pixel encodes its position, so swapped axes or a flipped image would show: (2, 1) is
    // {20, 20, 30, 42}. The low alpha values also show whether alpha survives.
    std::vector<uint8_t> first;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            first.insert(first.end(), {uint8_t(10 * x), uint8_t(20 * y), 30, uint8_t(40 + x)});
    WritePNG(folder + "/a.png", 3, 2, first);
    // The second picture differs from the first in size as well as colour, 4 x 4 after 3 x 2, so
    // the frame size changes with the file.
    std::vector<uint8_t> second;
    for (int i = 0; i < 16; ++i)
        second.insert(second.end(), {200, 100, 50, 255});
    WritePNG(folder + "/b.png", 4, 4, second);
    ScriptingInvocation invocation(ScenarioClass("WebCamScenarios"), "FolderFramesFollowTheFiles");
    invocation.arguments.AddString(folder.c_str());
    ScriptingExceptionPtr exception = nullptr;
    RunCollectorUnsafe([&] { invocation.Invoke(&exception); });
    // An EXPECT, so the folder is removed even when the scenario throws.
    EXPECT_EQ(exception, nullptr);
    std::filesystem::remove_all(folder);
}

// The capture stand-in's own rules, without the engine.
TEST(VideoCaptureStandIn, PresetsAndSettingEntries)
{
    // Of the ten entries only A, E and F survive. Spaces around names and values are trimmed. The
    // others each break one rule: an empty name, a zero width, a folder without a path, an unknown
    // kind, a rate range that runs backwards, a maximum of 0 and an unknown option.
    setenv("NORVA_CAMERA_DEVICES",
           " A = pattern:2x2 ; =pattern;B=pattern:0x3;C=folder:;D=movie;E=folder:/x,front;F=pattern,fps=1-5/2-60,max=640;"
           "G=pattern,fps=5-2;H=pattern,max=0;I=pattern,side",
           1);
    const std::vector<VideoCaptureDeviceInfo> devices = GetVideoCaptureDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, "A");
    EXPECT_FALSE(devices[0].frontFacing);
    // A names no rates and gets two default ranges, while F below replaces them with its own.
    ASSERT_EQ(devices[0].frameRateRanges.size(), 2u);
    EXPECT_EQ(devices[0].frameRateRanges[1].maxFrameRate, 60.0);
    EXPECT_TRUE(devices[0].CanSetSessionPreset(kCaptureSessionPresets[3]));
    EXPECT_EQ(devices[1].name, "E");
    EXPECT_TRUE(devices[1].frontFacing);
    EXPECT_EQ(devices[2].name, "F");
    ASSERT_EQ(devices[2].frameRateRanges.size(), 2u);
    EXPECT_EQ(devices[2].frameRateRanges[0].minFrameRate, 1.0);
    EXPECT_EQ(devices[2].frameRateRanges[0].maxFrameRate, 5.0);
    // max=640 limits F: it takes the second preset and refuses the third.
    EXPECT_TRUE(devices[2].CanSetSessionPreset(kCaptureSessionPresets[1]));
    EXPECT_FALSE(devices[2].CanSetSessionPreset(kCaptureSessionPresets[2]));
    VideoCaptureSession* session = nullptr;
    // F is a pattern without a size of its own, so its frames take the preset's size, 352 x 288.
    ASSERT_EQ(VideoCaptureSession::Create(2, kCaptureSessionPresets[0], 10, &session), kVideoReturnSuccess);
    session->StartRunning(0.0);
    VideoSampleBuffer* sized = session->CopyNextSampleBuffer(0.0);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->imageBuffer()->width(), 352);
    EXPECT_EQ(sized->imageBuffer()->height(), 288);
    sized->Release();
    session->Release();
    // Three devices have the indices 0 to 2, so 3 is the first invalid one.
    EXPECT_EQ(VideoCaptureSession::Create(3, kCaptureSessionPresets[0], 10, &session), kVideoReturnInvalidArgument);
    // A has a fixed size of 2 x 2, which wins over the preset. At a rate of 10 its frames are 0.1
    // s apart.
    ASSERT_EQ(VideoCaptureSession::Create(0, kCaptureSessionPresets[1], 10, &session), kVideoReturnSuccess);
    EXPECT_EQ(session->CopyNextSampleBuffer(0.0), nullptr) << "not running";
    session->StartRunning(1.0);
    VideoSampleBuffer* frame = session->CopyNextSampleBuffer(1.0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->imageBuffer()->width(), 2);
    // Only 0.05 s have passed since the frame at 1.0, half a period, so there is nothing to copy
    // yet.
    EXPECT_EQ(session->CopyNextSampleBuffer(1.05), nullptr);
    frame->Release();
    // Late frames are dropped: one frame for a long gap, the next a period later.
    frame = session->CopyNextSampleBuffer(5.0);
    ASSERT_NE(frame, nullptr);
    frame->Release();
    EXPECT_EQ(session->CopyNextSampleBuffer(5.05), nullptr);
    frame = session->CopyNextSampleBuffer(5.1);
    ASSERT_NE(frame, nullptr);
    // Row 1 of a picture 2 wide, pixel 1, at 4 bytes each: (1 * 2 + 1) * 4 = byte 12. The bytes
    // are in BGRA order, so red is at index 2.
    const uint8_t* texel = frame->imageBuffer()->Lock() + (1 * 2 + 1) * 4;
    // Frames were delivered at 1.0, 5.0 and 5.1, so this is number 2 and its red is 4 + 8 * 2 =
    // 20. The frames dropped in the gap do not advance the number.
    EXPECT_EQ(texel[2], uint8_t(4 + 8 * 2)) << "red of frame 2 at (1, 1)";
    EXPECT_EQ(texel[1], 4);
    EXPECT_EQ(texel[0], 4);
    frame->imageBuffer()->Unlock();
    frame->Release();
    session->Release();
    unsetenv("NORVA_CAMERA_DEVICES");
}

// The controller picks the preset by width and the frame-rate range by rate among
// what the device takes, and a denied camera permission opens nothing.
TEST(CameraCaptureController, PresetsAndRangesAsTheDeviceAllows)
{
    setenv("NORVA_CAMERA_DEVICES", "Back=pattern,fps=2-30/2-60;Small=pattern,max=1280", 1);
    // The access status is global to the process, so it is set explicitly here and put back to
    // this value at the end.
    SetCaptureAccessStatus(1, 1);
    CameraCaptureController* controller = InitCameraCapture(0, 800, 600, 60, nullptr);
    ASSERT_NE(controller, nullptr);
    // (requested width, preset width): 800 is 160 from 640 and 480 from 1280; the first of equals wins.
    const int presets[][2] = {{800, 640}, {1000, 1280}, {0, 352}, {496, 352}, {5000, 1920}, {1600, 1280}, {1601, 1920}};
    // The nearest width wins. 496 is 144 away from both 352 and 640, and 1600 is 320 away from
    // both 1280 and 1920, so each goes to the first; at 1601 the balance tips to 1920.
    for (const auto& p : presets)
        EXPECT_EQ(PickCapturePresetFromWidth(controller, p[0], 0).width, p[1]) << p[0];
    // (requested rate, picked range's maximum): 60 fits only [2, 60]; 24 fits both, the first wins.
    const int ranges[][2] = {{60, 60}, {24, 30}, {1, 30}, {100, 60}};
    // A rate outside both ranges still gets one: 1 lies below both and takes the first, while 100
    // lies above both and takes the one that reaches 60.
    for (const auto& r : ranges)
        EXPECT_EQ(PickCaptureFrameRateRange(controller, r[0]).maxFrameRate, double(r[1])) << r[0];
    // The range chosen when the controller was opened with a rate of 60 has to agree with the
    // direct pick.
    EXPECT_EQ(GetCameraCaptureFrameRateRange(controller).maxFrameRate, 60.0);
    // Starting at -1 shows that the call really writes a 0 when there is no frame.
    int width = -1, height = -1;
    GetCameraCaptureExtents(controller, &width, &height);
    EXPECT_EQ(width, 0) << "no frame yet";
    StopCameraCapture(controller);

    controller = InitCameraCapture(1, 1900, 1080, 24, nullptr);
    ASSERT_NE(controller, nullptr);
    // By distance alone 1900 would go to 1920, but max=1280 removes that preset from the choice.
    EXPECT_EQ(PickCapturePresetFromWidth(controller, 1900, 1080).width, 1280) << "the device takes no wider";
    // This device names no rates, so 24 is matched against the default ranges, and the first that
    // fits ends at 30.
    EXPECT_EQ(GetCameraCaptureFrameRateRange(controller).maxFrameRate, 30.0);
    StopCameraCapture(controller);

    SetCaptureAccessStatus(1, 2);
    // With the second status a valid device and a valid request still give no controller.
    EXPECT_EQ(InitCameraCapture(0, 640, 480, 30, nullptr), nullptr);
    // Shows that both stopped controllers are gone and that the refused one left nothing behind.
    EXPECT_EQ(LiveCameraCaptureControllers(), 0);
    SetCaptureAccessStatus(1, 1);
    unsetenv("NORVA_CAMERA_DEVICES");
}
}

NORVA_REGISTER_MODULE(NorvaWebCamTests, kTestCallsModule)
