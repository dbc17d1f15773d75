// The platform layer's services to scripts: readings turned into the content
// orientation, the gyroscope's interval and rates, the on-screen keyboard's
// state, user-authorization requests, game controllers and the shell's frame rate.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "Classes/AppLayerHooks.h"
#include "Classes/EngineHooks.h"
#include "Classes/GameControllers.h"
#include "Classes/ScriptCallbacks.h"
#include "Classes/Sensors.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UserAuthorization.h"
#include "Platform/Sensors/LocationManager.h"
#include "Platform/Sensors/MotionManager.h"
#include "Platform/Services/SystemServices.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/PlayerState.h"

namespace
{
// Sensor state is reached through free functions and outlives a test, so the fixture puts both the
// engine's side and the simulated hardware back before and after each one. Resetting on both ends
// keeps a test independent of what ran earlier in the process.
class Sensors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSensors();
        ResetInputSensors();
        MotionHardware::Reset();
        LocationHardware::Reset();
    }
    void TearDown() override
    {
        // Motion updates are stopped first because a test may have left the gyroscope enabled; the
        // resets then act on a service that is no longer running.
        CoreMotionStop();
        ResetSensors();
        ResetInputSensors();
        MotionHardware::Reset();
        LocationHardware::Reset();
    }
};

// Each row delivers the same reading, heading 300 and field (0.5, 0.2, -0.9), and expects it
// turned by the orientation. Orientation 3 adds 90 degrees and wraps, 300 + 90 - 360 = 30, while
// the field (x, y) becomes (-y, x). Orientation 2 adds 180, giving 120 with both signs flipped,
// and 4 takes 90 off, giving 210 and (y, -x). Orientation 1 leaves the reading alone, as does
// switching compensation off; z is the same throughout.
TEST_F(Sensors, HeadingAndRawFieldTurnWithTheContentOrientation)
{
    const struct
    {
        int orientation;
        bool compensate;
        float trueHeading;
        Vector3f raw;
    } cases[] = {
        {3, true, 30.0f, Vector3f(-0.2f, 0.5f, -0.9f)}, // landscape left
        {1, true, 300.0f, Vector3f(0.5f, 0.2f, -0.9f)},  {2, true, 120.0f, Vector3f(-0.5f, -0.2f, -0.9f)},
        {4, true, 210.0f, Vector3f(0.2f, -0.5f, -0.9f)}, {3, false, 300.0f, Vector3f(0.5f, 0.2f, -0.9f)},
    };
    for (const auto& c : cases)
    {
        // Orientation and compensation are set in every round because both persist from the round
        // before; the last row needs compensation off with an orientation that would otherwise
        // turn the reading.
        SetSensorContentOrientation(c.orientation);
        SetCompensatingSensors(c.compensate);
        SetCompassEnabled(true);
        Heading heading;
        // Both headings get the same value so that one expected column serves for the two of them.
        heading.magneticHeading = heading.trueHeading = 300.0;
        heading.x = 0.5;
        heading.y = 0.2;
        heading.z = -0.9;
        LocationHardware::DeliverHeading(heading);
        ASSERT_TRUE(IsCompassEnabled());
        const CompassRecord compass = GetLastHeading();
        EXPECT_FLOAT_EQ(compass.trueHeading, c.trueHeading) << c.orientation;
        EXPECT_FLOAT_EQ(compass.magneticHeading, c.trueHeading) << c.orientation;
        EXPECT_FLOAT_EQ(compass.rawVector.x, c.raw.x) << c.orientation;
        EXPECT_FLOAT_EQ(compass.rawVector.y, c.raw.y) << c.orientation;
        EXPECT_FLOAT_EQ(compass.rawVector.z, c.raw.z) << c.orientation;
    }
}

// Before the gyroscope is first enabled an interval is dropped and reads back as 0. Afterwards a
// request is kept within 1/60 of a second and 1 second, and the rates are turned with the content
// orientation.
TEST_F(Sensors, GyroscopeIntervalIsClampedAndAnEnabledOneReadsTheDevice)
{
    // No motion manager yet: nothing changes.
    SetGyroUpdateInterval(0.5f);
    EXPECT_EQ(GetGyroUpdateInterval(), 0.0f);
    EXPECT_FALSE(IsGyroEnabled());

    SetGyroEnabled(true);
    EXPECT_TRUE(IsGyroStartFlagSet());
    EXPECT_TRUE(IsGyroAvailable());
    EXPECT_TRUE(IsGyroEnabled());
    // Pairs of requested and kept interval: 0.001 is raised to 1/60, 5 is lowered to 1, and 0.25
    // lies inside the range and passes unchanged.
    const float cases[][2] = {{0.001f, 1.0f / 60.0f}, {5.0f, 1.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases)
    {
        SetGyroUpdateInterval(c[0]);
        EXPECT_FLOAT_EQ(GetGyroUpdateInterval(), c[1]) << c[0];
    }

    GyroData gyro;
    gyro.rotationRate = {0.5, 0.2, -0.9};
    MotionHardware::SetGyroData(&gyro);
    SetSensorContentOrientation(3);
    // The update comes after both the device reading and the orientation are in place, and the
    // rate is asked for only then. With orientation 3 the rate (0.5, 0.2, -0.9) becomes (-0.2,
    // 0.5, -0.9), the same turn the compass field takes.
    UpdateMotionData();
    const Vector3f rate = GetGyroRotationRate();
    EXPECT_FLOAT_EQ(rate.x, -0.2f);
    EXPECT_FLOAT_EQ(rate.y, 0.5f);
    EXPECT_FLOAT_EQ(rate.z, -0.9f);

    SetGyroEnabled(false);
    EXPECT_FALSE(IsGyroEnabled());
}

// The status walks from stopped to initializing on a start, to running on the first fix, and back
// to stopped on a stop. A failure reported after a new start ends in the failed state instead.
TEST_F(Sensors, LocationStartsOnceAndOnlyARunningServiceStops)
{
    EXPECT_EQ(GetLocationStatus(), kSensorServiceStopped);
    StartLocationUpdates();
    EXPECT_EQ(GetLocationStatus(), kSensorServiceInitializing);
    // A stop that arrives before the first fix changes nothing: the status stays at initializing,
    // and only the delivered location moves it on.
    StopLocationUpdates();
    EXPECT_EQ(GetLocationStatus(), kSensorServiceInitializing);
    Location fix;
    fix.timestamp = 12.5;
    // 48.5 can be held exactly as a float, so the comparison below does not depend on how a double
    // is narrowed.
    fix.latitude = 48.5;
    fix.longitude = -3.25;
    LocationHardware::DeliverLocation(fix);
    EXPECT_EQ(GetLocationStatus(), kSensorServiceRunning);
    EXPECT_FLOAT_EQ(GetLastLocation().latitude, 48.5f);
    StopLocationUpdates();
    EXPECT_EQ(GetLocationStatus(), kSensorServiceStopped);
    StartLocationUpdates();
    LocationHardware::Fail(1);
    EXPECT_EQ(GetLocationStatus(), kSensorServiceFailed);
}

class Keyboard : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetKeyboardInputHidden(false);
        // Taking the shared delegate away leaves the next test with no keyboard at all, which the
        // test of the neutral answers relies on when it expects that none exists.
        KeyboardDelegate::Destroy();
    }
};

// A cancel counts as done as well as canceled, so a script that polls only the done state still
// sees the end. The text query then falls back from "typed" to the "start" given when the keyboard
// was shown.
TEST_F(Keyboard, CancelAnswersTheInitialText)
{
    ShowKeyboard(0, true, false, false, false, "start", "type here");
    EXPECT_TRUE(IsKeyboardActive());
    SetKeyboardText("typed");
    std::string text;
    GetKeyboardText(text);
    EXPECT_EQ(text, "typed");
    KeyboardDelegate::Instance()->textInputCancel();
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_TRUE(WasKeyboardCanceled());
    GetKeyboardText(text);
    EXPECT_EQ(text, "start");
}

TEST_F(Keyboard, DoneKeepsTheTypedTextAndANewShowStartsAfresh)
{
    ShowKeyboard(0, true, false, false, false, "one", nullptr);
    SetKeyboardText("ab");
    KeyboardDelegate::Instance()->textInputDone();
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_FALSE(WasKeyboardCanceled());
    std::string text;
    GetKeyboardText(text);
    EXPECT_EQ(text, "ab");

    // Showing again while one is open hides the first and starts with the new text.
    ShowKeyboard(0, true, true, false, false, "first", nullptr);
    ShowKeyboard(0, true, false, false, false, "second", nullptr);
    EXPECT_TRUE(IsKeyboardActive());
    // The first half of the test left the keyboard done. A new show has to clear that, or a script
    // polling for the end would take the new keyboard as finished at once.
    EXPECT_FALSE(IsKeyboardDone());
    GetKeyboardText(text);
    EXPECT_EQ(text, "second");
}

// The hidden flag reads back as true for every type, but the toolbar above the field follows it
// only for types 0, 3 and 7; types 4 and 5 keep their bar on screen.
TEST_F(Keyboard, HiddenInputKeepsTheBarOnlyForKeyboardsThatNeedIt)
{
    const struct
    {
        int keyboardType;
        bool barHidden;
    } cases[] = {{0, true}, {3, true}, {7, true}, {4, false}, {5, false}};
    for (const auto& c : cases)
    {
        ShowKeyboard(c.keyboardType, true, false, false, false, "", nullptr);
        // Hiding is requested while the keyboard is already up, so the bar has to react to the
        // change itself. The flag is cleared again before the next type is shown, which makes each
        // round start with visible input.
        SetKeyboardInputHidden(true);
        EXPECT_TRUE(IsKeyboardInputHidden());
        EXPECT_EQ(KeyboardDelegate::Instance()->fieldToolbar()->hidden(), c.barHidden) << c.keyboardType;
        SetKeyboardInputHidden(false);
        HideKeyboard();
    }
}

TEST_F(Keyboard, QueriesWithoutAKeyboardAnswerNeutrally)
{
    EXPECT_FALSE(IsKeyboardActive());
    EXPECT_FALSE(IsKeyboardDone());
    EXPECT_FALSE(WasKeyboardCanceled());
    // Starting from ones shows that the query writes zeros itself; variables left untouched would
    // add up to 4.
    float x = 1, y = 1, width = 1, height = 1;
    GetKeyboardArea(x, y, width, height);
    EXPECT_EQ(x + y + width + height, 0.0f);
    HideKeyboard();
    // Checked last, so it covers the queries above as well as the hide: none of them may bring a
    // delegate into being.
    EXPECT_FALSE(KeyboardDelegate::Exists());
}

// Kind 1 is the camera and kind 2 the microphone. Both start at status 0, undetermined, and
// answers are made to wait, so a test decides when each one arrives through AnswerCaptureAccess.
class Authorization : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCaptureAccessStatus(1, 0);
        SetCaptureAccessStatus(2, 0);
        SetCaptureAccessAnswersWait(true);
    }
    void TearDown() override
    {
        SetCaptureAccessAnswersWait(false);
        // Callbacks still queued are run here, so that a late answer does not reach the next
        // test's request.
        DispatchPendingScriptCallbacks();
        // Back to never asked.
        SetCaptureAccessStatus(1, -1);
        SetCaptureAccessStatus(2, -1);
    }
};

// One request is open at a time, and it completes only when both kinds are answered and the queued
// callbacks have been dispatched. The operation therefore stays open after the first answer even
// with a dispatch, and after the second until the dispatch.
TEST_F(Authorization, BothUndeterminedCompletesTheFrameAfterTheSecondAnswer)
{
    AsyncOperation* operation = RequestUserAuthorizationOperation(kAuthorizationCamera | kAuthorizationMicrophone);
    ASSERT_NE(operation, nullptr);
    EXPECT_FALSE(operation->IsDone());
    // A second request while the first is open gets null rather than a shared or queued operation,
    // so callers must check for it.
    EXPECT_EQ(RequestUserAuthorizationOperation(kAuthorizationCamera), nullptr);

    ASSERT_TRUE(AnswerCaptureAccess(1, true));
    DispatchPendingScriptCallbacks();
    EXPECT_FALSE(operation->IsDone());
    ASSERT_TRUE(AnswerCaptureAccess(2, true));
    EXPECT_FALSE(operation->IsDone());
    DispatchPendingScriptCallbacks();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(UserAuthorizationStatus(kAuthorizationCamera | kAuthorizationMicrophone), 1);
    // The requester holds a reference to the operation and gives it back once it has finished
    // reading it.
    operation->Release();

    // The slot is free again; answered kinds complete at once.
    AsyncOperation* again = RequestUserAuthorizationOperation(kAuthorizationCamera);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsDone());
    again->Release();
}

// Only the kinds in the mode count, and among them 2 outweighs 0, which outweighs 1. Camera 2 with
// microphone 0 under mode 3 gives 2; camera 0 with microphone 2 under mode 1 gives 0, because the
// microphone was not asked about. An empty mode gives 1, as nothing stands against it.
TEST_F(Authorization, StatusOfTheRequestedKinds)
{
    const struct
    {
        int camera, microphone, mode, status;
    } cases[] = {
        {1, 1, 3, 1}, {1, 0, 3, 0}, {2, 0, 3, 2}, {0, 2, 1, 0}, {0, 0, 0, 1}, {1, 2, 1, 1},
    };
    for (const auto& c : cases)
    {
        SetCaptureAccessStatus(1, c.camera);
        SetCaptureAccessStatus(2, c.microphone);
        // The message runs the three inputs together: "103" is camera 1, microphone 0, mode 3.
        EXPECT_EQ(UserAuthorizationStatus(c.mode), c.status) << c.camera << c.microphone << c.mode;
    }
}

// Virtual pads attached through SDL2, read once per frame as the engine's
// joysticks: names, sticks as joystick axes (y pointing down), buttons as keys.
class GameControllers : public ::testing::Test
{
protected:
    struct Pad
    {
        int device = -1;
        SDL_Joystick* joystick = nullptr;
    };

    void SetUp() override
    {
        // The engine has to be up before an object can be produced, and the input manager has to
        // sit in the context before the controllers are polled into it.
        ASSERT_TRUE(InitializeEngine());
        Object* object = ProduceObject(InputManager::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInContext(kInputManager, object);
        ASSERT_TRUE(InitGameControllers()) << SDL_GetError();
    }
    void TearDown() override
    {
        for (Pad& pad : m_Pads)
        {
            SDL_JoystickClose(pad.joystick);
            SDL_JoystickDetachVirtual(pad.device);
        }
        ShutdownGameControllers();
        // The context slot is cleared after the destroy, since the destroy still looks the manager
        // up; a slot left set would point at a dead object.
        DestroyObject(&GetInputManager());
        SetManagerInContext(kInputManager, nullptr);
    }

    // Extended pads have both sticks and the triggers; basic ones only the left stick.
    SDL_Joystick* Attach(const char* name, bool extended)
    {
        SDL_VirtualJoystickDesc desc;
        // Fields not set below must be zero: SDL reads the descriptor's optional callbacks and
        // masks, and stack garbage there would be taken for real values.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = extended ? SDL_CONTROLLER_AXIS_MAX : 2;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        Pad pad;
        pad.device = SDL_JoystickAttachVirtualEx(&desc);
        // EXPECT is used here because gtest's ASSERT macros return without a value and so cannot
        // stand in a function that returns one.
        EXPECT_GE(pad.device, 0) << SDL_GetError();
        pad.joystick = SDL_JoystickOpen(pad.device);
        EXPECT_NE(pad.joystick, nullptr) << SDL_GetError();
        m_Pads.push_back(pad);
        return pad.joystick;
    }

    // One frame: the poll, then the end of the frame's key bits after reading them.
    void Frame(const std::function<void(InputManager&)>& read)
    {
        UpdateJoysticks();
        read(GetInputManager());
        GetInputManager().InputEndFrame();
    }

    static bool Key(InputManager& input, const char* name) { return input.GetKey(StringToKey(name)); }
    static bool Down(InputManager& input, const char* name) { return input.GetKeyDown(StringToKey(name)); }

    // Pads that are still attached. TearDown closes and detaches each of them, so a test that
    // removes a pad itself must also erase its entry.
    std::vector<Pad> m_Pads;
};

TEST_F(GameControllers, AVirtualPadsNameAxesAndButtons)
{
    SDL_Joystick* joystick = Attach("Test Pad", true);
    UpdateJoysticks();
    ASSERT_EQ(GetJoystickCount(), 1);
    char name[128];
    // Names are looked up by an index from 0, while the name text, the axis calls and the key
    // names count joysticks from 1. An index past the last pad answers "unknown".
    GetJoystickName(0, name, int(sizeof(name)));
    EXPECT_NE(std::string(name).find("[extended,"), std::string::npos) << name;
    EXPECT_NE(std::string(name).find("joystick 1 by Test Pad"), std::string::npos) << name;
    GetJoystickName(1, name, int(sizeof(name)));
    EXPECT_STREQ(name, "unknown");

    // 32767 and -32768 are the two ends of SDL's axis range, and their sizes differ by one, so the
    // axis checks allow a small tolerance.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    Frame([](InputManager& input) {
        EXPECT_NEAR(input.GetJoystickAxis(1, 0), 1.0f, 1e-3f);
        // Down on the stick reads as a negative y, turned to the engine's downward axis.
        EXPECT_NEAR(input.GetJoystickAxis(1, 1), 1.0f, 1e-3f);
        EXPECT_NEAR(input.GetJoystickAxis(1, 2), -1.0f, 1e-3f);
        EXPECT_NEAR(input.GetJoystickAxis(1, 3), -1.0f, 1e-3f);
        // (button, pressed): A 14, d-pad left 7, right shoulder 9, right trigger 11; B 13, left trigger 10.
        const std::pair<const char*, bool> keys[] = {{"joystick 1 button 14", true},  {"joystick button 14", true},
                                                     {"joystick 1 button 7", true},   {"joystick 1 button 9", true},
                                                     {"joystick 1 button 11", true},  {"joystick 1 button 13", false},
                                                     {"joystick 1 button 10", false}, {"joystick 1 button 0", false}};
        // The key without a joystick number stands for any pad. The false rows guard against a
        // neighbouring control being read in place of the pressed one.
        for (const auto& k : keys)
            EXPECT_EQ(Key(input, k.first), k.second) << k.first;
    });
}

// A pause press is button 0 for the one frame that sees it, however long the
// button is held; two presses within one frame toggle the flag back.
TEST_F(GameControllers, PauseIsButtonZeroForOneFramePerPress)
{
    SDL_Joystick* joystick = Attach("Test Pad", true);
    UpdateJoysticks();
    auto pause = [&](bool pressed) {
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, pressed ? 1 : 0);
        // SDL is updated after every change so that it sees each edge. Without this, a press and
        // release between two frames would collapse into the final state and the tap would be
        // lost.
        SDL_JoystickUpdate();
    };
    auto expectPause = [&](bool held, int frame) {
        Frame([&](InputManager& input) {
            EXPECT_EQ(Key(input, "joystick 1 button 0"), held) << frame;
            EXPECT_EQ(Key(input, "joystick button 0"), held) << frame;
        });
    };
    pause(true);
    expectPause(true, 0);
    expectPause(false, 1); // still held down
    pause(false);
    for (int frame = 2; frame < 5; ++frame)
        expectPause(false, frame);
    pause(true);
    pause(false);
    expectPause(true, 5); // a tap between two frames
    expectPause(false, 6);
    // Press, release, press makes two presses before the poll: the first turns the flag on and the
    // second turns it off, so frame 7 reads nothing. The release that follows is no press and
    // leaves frame 8 clear too.
    pause(true);
    pause(false);
    pause(true);
    expectPause(false, 7);
    pause(false);
    expectPause(false, 8);
}

// A second pad is joystick 2 with its own axes and keys; "joystick button B"
// stays held while either pad holds B, whatever the other reads.
TEST_F(GameControllers, TwoPadsKeepTheirOwnAxesAndShareTheAnyPadKeys)
{
    SDL_Joystick* first = Attach("Test Pad", true);
    SDL_Joystick* second = Attach("Forwarded Pad", false);
    UpdateJoysticks();
    ASSERT_EQ(GetJoystickCount(), 2);
    char name[128];
    GetJoystickName(1, name, int(sizeof(name)));
    EXPECT_STREQ(name, "[basic,unknown] joystick 2 by Forwarded Pad");

    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    // A basic pad's stick is not read: its d-pad is the axes.
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame([](InputManager& input) {
        // D-pad left gives -1 on axis 0 and d-pad up gives -1 on axis 1, whose y points down. Had
        // the stick been read, axis 0 would be pushed towards +1.
        EXPECT_FLOAT_EQ(input.GetJoystickAxis(2, 0), -1.0f);
        EXPECT_FLOAT_EQ(input.GetJoystickAxis(2, 1), -1.0f);
        EXPECT_FLOAT_EQ(input.GetJoystickAxis(1, 0), 0.0f);
        EXPECT_TRUE(Key(input, "joystick 1 button 14"));
        EXPECT_FALSE(Key(input, "joystick 2 button 14"));
        EXPECT_TRUE(Key(input, "joystick 2 button 4"));
        EXPECT_TRUE(Down(input, "joystick button 14"));
        EXPECT_TRUE(Down(input, "joystick button 4"));
    });
    // The second pad does not hold button 14. If its reading overwrote the shared key, the key
    // would drop or report a fresh press in these frames.
    for (int frame = 0; frame < 3; ++frame)
        Frame([&](InputManager& input) {
            EXPECT_TRUE(Key(input, "joystick button 14")) << frame;
            EXPECT_FALSE(Down(input, "joystick button 14")) << frame;
        });
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, 0);
    Frame([](InputManager& input) {
        EXPECT_FALSE(Key(input, "joystick button 14"));
        EXPECT_TRUE(input.GetKeyUp(StringToKey("joystick button 14")));
        EXPECT_TRUE(Key(input, "joystick button 4"));
    });

    // A pad that goes is gone at the next poll; the one left is joystick 1.
    SDL_JoystickClose(first);
    // The joystick is closed before its device is detached, and its entry is then erased so that
    // TearDown does not close it a second time.
    SDL_JoystickDetachVirtual(m_Pads[0].device);
    m_Pads.erase(m_Pads.begin());
    UpdateJoysticks();
    ASSERT_EQ(GetJoystickCount(), 1);
    GetJoystickName(0, name, int(sizeof(name)));
    EXPECT_STREQ(name, "[basic,unknown] joystick 1 by Forwarded Pad");
}

TEST(EngineHooks, TargetFrameRateIsKeptBetweenThirtyAndSixty)
{
    // The target rate outlives the test, so the value found here is put back at the end.
    const int saved = GetTargetFrameRate();
    // Pairs of requested rate and the rate the shell uses: 0 and -1 give 30, 120 gives 60, and 45
    // passes through.
    const int cases[][2] = {{0, 30}, {-1, 30}, {120, 60}, {45, 45}, {60, 60}};
    for (const auto& c : cases)
    {
        SetTargetFrameRate(c[0]);
        EXPECT_EQ(GetShellTargetFrameRate(), c[1]) << c[0];
    }
    SetTargetFrameRate(saved);
}
}
