// The UI kit's events and motion in the real engine: touches written into the
// engine's touch table reach the event camera; the on-screen keyboard types
// into a text field; tweens, the byte reader, localization and the text log
// give the values worked out by hand from the rules.
#include <cstdio>
#include <string>
#include "Classes/UI/KeyboardDelegate.h"
#include "Platform/App/RunLoop.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

namespace
{
std::string Case(const char* name, const char* argument = nullptr)
{
    return RunCase("UIKitEventCases", name,
                   argument != nullptr ? reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(argument)) : nullptr);
}

// Screen pixels from the bottom left of the event camera: A is 40 px left of
// its centre, B 40 px right; B is 80 px from A, past the 40 px of a touch drag.
Vector2f kOnA, kOnB;
// The engine view is the screen: its points are the camera's pixels.
Vector2f gScreen(1.0f, 1.0f);

// Two fingers as the view hands them over: the system touch each follows,
// whether it is down, and where its last event was (view points, top left).
struct Finger
{
    char identity = 0;
    bool down = false;
    Vector2f last;
};
Finger gFingers[2];

// One event of one finger into the engine's touch table; tapCount is the
// platform's count of quick taps.
void TouchEvent(int finger, int phase, const Vector2f& at, int tapCount = 1)
{
    Finger& f = gFingers[finger];
    PlatformTouch touch;
    touch.identity = &f.identity;
    touch.phase = phase;
    touch.tapCount = tapCount;
    touch.timestamp = CurrentTime();
    const Vector2f point(at.x, gScreen.y - at.y);
    touch.location = touch.mainLocation = point;
    touch.previousLocation = touch.mainPreviousLocation = phase == kTouchBegan ? point : f.last;
    touch.viewSize = touch.mainViewSize = gScreen;
    f.down = true;
    const void* all[2];
    int count = 0;
    for (const Finger& other : gFingers)
        if (other.down)
            all[count++] = &other.identity;
    HandleTouches(&touch, 1, all, count, gScreen);
    f.last = point;
    f.down = phase != kTouchEnded && phase != kTouchCanceled;
}

// A fresh touch table, every finger up.
void ResetTouches()
{
    ResetTouchInput();
    for (Finger& f : gFingers)
        f.down = false;
}

// One finger's event, then one frame that reads it.
void Touch(int finger, int phase, const Vector2f& at, int tapCount = 1)
{
    TouchEvent(finger, phase, at, tapCount);
    StepInputFrame();
}

// The pointer scene, and where its widgets are on the camera's pixels.
void BuildPointerScene()
{
    const std::string size = Case("BuildPointerScene");
    float w = 0.0f, h = 0.0f;
    ASSERT_EQ(std::sscanf(size.c_str(), "%f %f", &w, &h), 2) << size;
    gScreen = Vector2f(w, h);
    kOnA = Vector2f(w / 2.0f - 40.0f, h / 2.0f);
    kOnB = Vector2f(w / 2.0f + 40.0f, h / 2.0f);
}

// The keyboard the field opened, with its one-line editor focused as the
// shell's next run-loop turn focuses it on a device: the fixture world has no
// engine view to put the editor on, so the test focuses it itself. Typing,
// Return and the bar's Cancel then go through the system keyboard.
KeyboardDelegate* FocusOpenedKeyboard()
{
    if (!KeyboardDelegate::Exists() || !IsKeyboardActive())
        return nullptr;
    RunLoop::Main().Clear();
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    keyboard->textField()->becomeFirstResponder();
    return keyboard;
}

class UIKitEvents : public UIKit
{
protected:
    void SetUp() override
    {
        UIKit::SetUp();
        ResetInputSensors();
        ResetTouches();
    }
    void TearDown() override
    {
        Case("Finish");
        ResetInputSensors();
        ResetTouches();
        KeyboardDelegate::Destroy();
        RunLoop::Main().Clear();
        UIKit::TearDown();
    }
};

TEST_F(UIKitEvents, TapWithinToleranceClicksAndSelects)
{
    BuildPointerScene();
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    // 10 px is within the 40 px of a touch.
    Touch(0, kTouchEnded, Vector2f(kOnA.x + 10.0f, kOnA.y));
    EXPECT_EQ(Case("Events"), "A:press(True) A:select(True) A:press(False) A:click") << LogText();
}

TEST_F(UIKitEvents, SecondReleaseWithinTheIntervalAddsADoubleClick)
{
    BuildPointerScene();
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchEnded, kOnA);
    Case("Events");
    // The platform counts the second quick tap as tap 2.
    Touch(0, kTouchBegan, kOnA, 2);
    Touch(0, kTouchEnded, kOnA, 2);
    EXPECT_EQ(Case("Events"), "A:press(True) A:press(False) A:click A:double") << LogText();
    // Far later, a single click again.
    Steps(4);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchEnded, kOnA);
    EXPECT_EQ(Case("Events"), "A:press(True) A:press(False) A:click");
}

TEST_F(UIKitEvents, DragReleasedElsewhereEndsThenDrops)
{
    BuildPointerScene();
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchMoved, kOnB);
    const std::string moving = Case("Events");
    EXPECT_NE(moving.find("A:dragstart"), std::string::npos) << moving;
    EXPECT_NE(moving.find("B:over(A)"), std::string::npos) << moving;
    EXPECT_NE(moving.find("A:drag"), std::string::npos) << moving;
    Touch(0, kTouchEnded, kOnB);
    EXPECT_EQ(Case("Events"), "B:out(A) A:dragend A:press(False) B:drop(A)") << LogText();
}

TEST_F(UIKitEvents, ReceiverCallbacksRunAfterTheObjectsOwnHandlers)
{
    BuildPointerScene();
    Case("AddReceiver");
    Steps(1);
    Touch(0, kTouchBegan, kOnB);
    Touch(0, kTouchEnded, kOnB);
    EXPECT_EQ(Case("Events"), "B:press(True) R:B press(True) B:select(True) B:press(False) R:B press(False) B:click R:B click")
        << LogText();
}

TEST_F(UIKitEvents, WithoutMultiTouchOnlyTheFirstTouchCountsAsOne)
{
    BuildPointerScene();
    Case("SingleTouch");
    Steps(1);
    TouchEvent(0, kTouchBegan, kOnA);
    TouchEvent(1, kTouchBegan, kOnB);
    StepInputFrame();
    const std::string events = Case("Events");
    EXPECT_EQ(events.find("B:"), std::string::npos) << events;
    EXPECT_NE(events.find("A:press(True)"), std::string::npos) << events;
}

TEST_F(UIKitEvents, EdgePointHitsAndAHiddenFrontLetsTheOneBehindBeHit)
{
    BuildPointerScene();
    Case("BuildFronts");
    Steps(2);
    EXPECT_EQ(Case("Fronts"), "F E");
    Case("FadeFront");
    Steps(1);
    EXPECT_EQ(Case("Fronts"), "A E");
    Case("HideFront");
    Steps(1);
    EXPECT_EQ(Case("Fronts"), "A E");
}

TEST_F(UIKitEvents, FrontWidgetsClippedAtThePointLetTheOneBehindBeHit)
{
    BuildPointerScene();
    Case("BuildClippedFronts");
    Steps(2);
    EXPECT_EQ(Case("ClippedFronts"), "A 6");
}

TEST_F(UIKitEvents, TwoSelectionsInAFrameSelectTheSecondOnce)
{
    BuildPointerScene();
    Steps(1);
    Case("SelectTwice");
    Steps(2);
    EXPECT_EQ(Case("Events"), "B:select(True)") << LogText();
}

TEST_F(UIKitEvents, EitherBackKeyReachesTheSelectionAsEscape)
{
    BuildPointerScene();
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchEnded, kOnA);
    Case("Events");
    // Escape and the joystick's back button (331).
    for (const char* key : {"27", "331"})
    {
        Case("PressKey", key);
        StepInputFrame();
        Case("ReleaseKeys");
        StepInputFrame();
        EXPECT_EQ(Case("Events"), "A:key(27)") << key;
    }
}

TEST_F(UIKitEvents, StickPastTheThresholdRepeatsAKeyEveryQuarterSecond)
{
    BuildPointerScene();
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchEnded, kOnA);
    Case("Events");
    // 0.7 stays below 0.75; 0.8 over ten frames of 0.1 s gives a key at 0,
    // 0.3, 0.6 and 0.9 s: the first frame more than 0.25 s after the last.
    const struct
    {
        const char* value;
        const char* keys;
    } rows[] = {{"0.7", ""}, {"0.8", "A:key(273) A:key(273) A:key(273) A:key(273)"}};
    for (const auto& row : rows)
    {
        Case("HoldStick", row.value);
        for (int i = 0; i < 10; ++i)
            StepInputFrame(0.1f);
        Case("HoldStick", "0");
        Steps(4);
        EXPECT_EQ(Case("Events"), row.keys) << row.value;
    }
}

TEST_F(UIKitEvents, FieldValidationAndLimit)
{
    // -1- keeps one leading minus; -1.5.2- one point; the name rules as typed.
    EXPECT_EQ(Case("Validation"), "-1|-1.52|aB9|ab9|John O'neil|abcde");
}

TEST_F(UIKitEvents, FieldSavesUnlessPasswordAndDeletesAnEmptyValue)
{
    // Saved once, the same value again changes nothing, "" deletes the key;
    // a password is neither saved by a change nor by a submit.
    EXPECT_EQ(Case("Persistence"), "saved 1 2 False False");
}

TEST_F(UIKitEvents, KeyboardOpensTheFrameAfterSelectionAndSubmitsOnReturn)
{
    Case("BuildKeyboardField", "plain");
    Steps(1);
    Case("SelectField");
    EXPECT_EQ(Case("KeyboardState"), "closed value= label=Name submitted=");
    Steps(1);
    KeyboardDelegate* keyboard = FocusOpenedKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_FALSE(keyboard->textField()->secureTextEntry);
    EXPECT_EQ(keyboard->textField()->placeholder(), "Name");
    EXPECT_TRUE(SystemKeyboard::Type("Bob"));
    Steps(1);
    EXPECT_EQ(Case("KeyboardState"), "open value=Bob label=Bob submitted=");
    EXPECT_TRUE(SystemKeyboard::PressReturn());
    Steps(1);
    EXPECT_EQ(Case("KeyboardState"), "closed value=Bob label=Bob submitted=Bob;");
}

TEST_F(UIKitEvents, CancelledKeyboardDoesNotSubmit)
{
    Case("BuildKeyboardField", "plain");
    Steps(1);
    Case("SelectField");
    Steps(1);
    ASSERT_NE(FocusOpenedKeyboard(), nullptr);
    // Cancelled before the field saw it active: the field stops waiting for it.
    EXPECT_TRUE(SystemKeyboard::Type("x"));
    EXPECT_TRUE(SystemKeyboard::PressBarItem(kBarButtonCancel));
    Steps(1);
    EXPECT_EQ(Case("KeyboardState"), "closed value= label= submitted=");
}

TEST_F(UIKitEvents, PasswordShowsOneMaskPerCharacterOnASecureKeyboard)
{
    Case("BuildKeyboardField", "password");
    Steps(1);
    EXPECT_EQ(Case("Masked"), "*****");
    Case("SelectField");
    Steps(1);
    KeyboardDelegate* keyboard = FocusOpenedKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->textField()->secureTextEntry);
}

TEST_F(UIKitEvents, OneSecondTweenSteppedByQuartersEndsOnTheFifthUpdate)
{
    Case("BuildSteppedTween");
    // The first frame updates twice: once from Start, once from Update.
    const char* expected[] = {"True 0.5", "True 0.75", "True 1", "False 1"};
    for (const char* state : expected)
    {
        StepInputFrame(0.25f);
        EXPECT_EQ(Case("SteppedTween"), state);
    }
}

TEST_F(UIKitEvents, LoopingTweensReflectOrWrapPastTheEnd)
{
    struct Row
    {
        const char* style;
        float step;
        const char* expected;
    };
    // From 1: Alternate turns 1.2 into 0.8 going back; Repeat 2.3 into 0.3.
    for (const Row& row : {Row{"Alternate", 0.2f, "0.8 -1"}, Row{"Repeat", 1.3f, "0.3 1"}})
    {
        Case("BuildLoopingTween", row.style);
        Steps(1);
        Case("LoopingAtEnd");
        StepInputFrame(row.step);
        EXPECT_EQ(Case("Looping"), row.expected) << row.style;
    }
}

TEST_F(UIKitEvents, EasingsAndWidthTween)
{
    // 100 -> 200: 125 at 0.25 and 220 at 1.2; 1 - sin(pi / 4) and 7.5625 x 0.2².
    EXPECT_EQ(Case("TweenMath"), "125 220 0.2929 0.3025");
}

TEST_F(UIKitEvents, ByteReaderAgreesWithPythonsCsv)
{
    // The rows Python's csv.reader gives for the same text read with universal
    // newlines (a quoted CR LF is one line feed).
    const char* data =
        "KEY,English,French\r\n"
        "hello,\"Hello, you\",\"Bonjour\"\r\n"
        "quote,\"say \"\"hi\"\"\",dis\r\n"
        "multi,\"line one\r\nline two\",x\r\n"
        "plain,a,b\r\n";
    EXPECT_EQ(Case("CsvRows", data),
              "KEY|English|French/hello|Hello, you|Bonjour/quote|say \"hi\"|dis/multi|line one\nline two|x/plain|a|b");
}

TEST_F(UIKitEvents, LanguageSwitchBroadcastsOnceAndUnknownKeysReadAsThemselves)
{
    // An unknown language keeps the table: its keys read as themselves, and
    // English translates again afterwards.
    EXPECT_EQ(Case("Localization"), "Hello Bonjour L:language Bonjour hello Hello no.such.key") << LogText();
}

TEST_F(UIKitEvents, TextLogHalfwayShowsTheMiddleLines)
{
    // 12 lines, 80 px of 16 px lines: 5 shown, 7 hidden, 0.5 skips 4 (3.5 to even).
    Case("BuildTextLog");
    Steps(2);
    EXPECT_EQ(Case("TextLog"), "line 5,line 6,line 7,line 8,line 9");
}
}
